// The picture's credit, a line under the board: who made it and its licence, as
// the menu stored it with the picture. Own pictures and pictures without a record
// show none.
#include <algorithm>
#include <cmath>

#include "config/ChosenCredit.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/Placement.h"
#include "puzzle/rules/Tray.h"

using namespace eng;

namespace {

constexpr float GAP = 2;        // canvas units between the frame and the line
constexpr float ONE_LINE = 28;  // the label's height for one line of its text

// A world point in the local units of the canvas root that `ui` hangs from.
Vec2 InCanvasRoot(const SceneObject& ui, const Vec3& world) {
    const SceneObject* root = &ui;
    while (root->Parent()) root = root->Parent();
    const auto* canvas = root->Get<Canvas>();
    const Vec3 screen = Camera::Main()->WorldToScreen(world);
    const Vec3 onCanvas = canvas ? canvas->FromScreen({screen.x, screen.y}) : Vec3(0);
    return Vec2(root->WorldToLocal() * Vec4(onCanvas, 1));
}

}  // namespace

void GameScene::ShowPictureCredit() {
    SceneObject* line = Find("Picture Credit");
    if (!line) return;
    const auto credit = ChosenCredit();
    auto* label = line->Get<TextLabel>();
    auto* rect = line->Get<RectTransform>();
    auto* frame = substrance->Get<MeshRenderer>();
    creditShown = credit && label && rect && frame;
    if (!creditShown) {
        line->SetActive(false);
        return;
    }
    label->text = CreditLine(*credit);
    // Centred under the frame and as wide as it; where the frame reaches the bottom of the
    // screen the line sits on the frame's lower edge instead.
    const Bounds b = frame->WorldBounds();
    const Vec2 left = InCanvasRoot(*line, {b.min.x, b.min.y, 0});
    const Vec2 right = InCanvasRoot(*line, {b.max.x, b.min.y, 0});
    // Two lines where the room below the frame allows them (the scene's height), one at least.
    const float room = left.y - GAP;
    const float designedHeight = rect->sizeDelta.y;
    // Larger print needs more room than the frame is wide: the line may reach out on both sides
    // as far as the screen's edge and the tray allow.
    const float middle = (left.x + right.x) / 2;
    const Vec2 trayEdge = InCanvasRoot(*line, {TrayLeftEdge(), b.min.y, 0});
    const Vec2 screenEdge = InCanvasRoot(*line, {CameraBounds().center.x - CameraBounds().size.x / 2, b.min.y, 0});
    const float reach = std::min(middle - screenEdge.x, trayEdge.x - middle) - GAP * 8;
    const float width = std::max(right.x - left.x, std::min(2 * reach, (right.x - left.x) * Canvas::UiScale()));
    rect->sizeDelta = {width, std::clamp(room, ONE_LINE, designedHeight)};
    line->SetLocalPosition({middle, std::max(room, rect->sizeDelta.y), 0});
}

namespace {

// The screen rectangle of a UI object, and of a mesh.
Rect ScreenRectOf(const SceneObject& ui) {
    const SceneObject* root = &ui;
    while (root->Parent()) root = root->Parent();
    const auto* canvas = root->Get<Canvas>();
    const auto* rect = ui.Get<RectTransform>();
    if (!canvas || !rect) return {};
    Vec3 corners[4];
    rect->WorldCorners(corners);
    const Vec2 a = canvas->ToScreen(corners[0]), c = canvas->ToScreen(corners[2]);
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

Rect ScreenRectOf(const Bounds& b) {
    const Camera* cam = Camera::Main();
    const Vec3 a = cam->WorldToScreen(b.min), c = cam->WorldToScreen(b.max);
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

void GameScene::KeepCreditClear() {
    if (!creditShown || finishStarted) return;
    const World* world = World::Current();
    SceneObject* line = world ? world->FindAnyByName("Picture Credit") : nullptr;
    if (!line || !Camera::Main()) return;
    const Rect credit = ScreenRectOf(*line);
    const float edge = PanelLeftEdge();
    bool covered = false;
    for (const Handle& piece : pieces) {
        const Vec3 p = piece->Position();
        if (rules::InTray(p, edge) && piece != currentPiece) continue;
        if (rules::AtHome(p, startPosiitons.at(piece->Name()))) continue;
        if (const auto* r = piece->Get<MeshRenderer>(); r && Overlap(credit, ScreenRectOf(r->WorldBounds()))) {
            covered = true;
            break;
        }
    }
    if (line->ActiveSelf() == covered) line->SetActive(!covered);
}
