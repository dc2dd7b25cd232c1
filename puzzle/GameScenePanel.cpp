// The side panel at the right edge and the shuffled column of pieces in it.
#include <algorithm>

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/LooseDepth.h"
#include "puzzle/rules/Tray.h"

using namespace eng;

namespace {

// Fits the side panel to the right edge of the view, lays the pieces in it as a shuffled column
// and cuts them to the room between the scroll controls. SetupPanel must run before SetupPieces,
// because the column's x and the tray's edge are measured from the panel. SetupPieces also records
// the home places that dropping, counting and saving compare with.
float RendererHeight(const SceneObject& object) { return object.Get<MeshRenderer>()->WorldBounds().Size().y; }

// A scroll control spans the panel's width and sits against one end of the view. It keeps its
// height at every text size: a taller one would lie over the tray's first slot, and the piece
// there could not be picked.
void PlaceControl(SceneObject& control, float panelScaleX, float panelX, float edgeY, float direction) {
    const Vec3 s = control.LocalScale();
    control.SetLocalScale({panelScaleX, 1, s.z});
    // Measured after the scaling; half the height then moves the centre inwards, down from the top
    // edge with -1 and up from the bottom edge with +1.
    const float h = RendererHeight(control);
    control.SetPosition({panelX, edgeY + direction * h / 2, -2});
}

}  // namespace

void GameScene::SetupPanel() {
    panel = &Require("Panel");
    const ViewRect view = CameraBounds();
    const float right = view.Right();
    const float w0 = panel->Get<Collider>()->WorldBounds().Size().x;
    panel->SetLocalScale({1, 1, 1});
    const float h = RendererHeight(*panel);
    panel->SetLocalScale({1.3f, 1, view.size.y / h});
    panel->SetPosition({right - w0 / 2, 0, 0});

    PlaceTrayControls();
}

void GameScene::PlaceTrayControls() {
    if (!panel) return;
    const ViewRect view = CameraBounds();
    const float panelX = panel->Position().x;
    const float scaleX = panel->LocalScale().x;
    PlaceControl(Require("ScrollUp"), scaleX, panelX, view.Top(), -1);
    PlaceControl(Require("ScrollDown"), scaleX, panelX, view.Bottom(), +1);
}

void GameScene::SetupPieces() {
    pieces.clear();
    for (SceneObject* piece : FindAllWithTag("Piece")) pieces.emplace_back(piece);
    if (pieces.empty()) return;

    float tallest = pieces.front()->Get<Collider>()->WorldBounds().Size().y;
    for (const Handle& piece : pieces) tallest = std::max(tallest, piece->Get<Collider>()->WorldBounds().Size().y);
    maxPieceHeight = rules::SlotPitch(tallest, panelMinScale);

    const ViewRect view = CameraBounds();
    const float columnX = PanelColumnX();

    // Fisher-Yates: every order equally likely.
    const int n = static_cast<int>(pieces.size());
    for (int i = 0; i < n; ++i) std::swap(pieces[i], pieces[RandomRange(i, n)]);

    for (int i = 0; i < n; ++i) {
        SceneObject& piece = *pieces[i];
        Vec3 home = piece.Position();
        home.z = depth::REST;
        piece.SetPosition(home);
        startPosiitons[piece.Name()] = home;
        piece.SetLocalScale(Vec3(panelMinScale));
        piece.SetPosition(rules::SlotPosition(columnX, view.Top(), maxPieceHeight, i));
    }
    scrollLength = rules::ScrollLength(maxPieceHeight, n, view.size.y);
    ClipTrayPieces();
}

void GameScene::ClipTrayPieces() {
    // Pieces in the tray show only between its arrow bars; the piece in the hand is never cut.
    SceneObject* down = Find("ScrollDown");
    SceneObject* up = Find("ScrollUp");
    if (!down || !up) return;
    const Bounds bottom = down->Get<MeshRenderer>()->WorldBounds();
    const Bounds top = up->Get<MeshRenderer>()->WorldBounds();
    const float edge = PanelLeftEdge(), right = CameraBounds().Right();
    const Rect tray{edge, bottom.max.y, right - edge, top.min.y - bottom.max.y};
    for (const Handle& piece : pieces) {
        auto* r = piece ? piece->Get<MeshRenderer>() : nullptr;
        if (!r) continue;
        const bool inTray = piece != currentPiece && piece->Position().x > edge;
        r->clip = inTray ? tray : Rect{};
    }
}
