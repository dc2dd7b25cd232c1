// Scrolling the panel's column, and closing or opening a gap in it.
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/LooseDepth.h"
#include "puzzle/rules/Tray.h"

using namespace eng;

namespace {

constexpr float HELD_ALPHA = 0.4f;
constexpr float RELEASED_ALPHA = 0.7f;

}  // namespace

// Entries stand in the order of pieces, with none left out, because the indices that CloseGap and
// OpenGap return are used directly on pieces. The last field marks the piece in the hand.
std::vector<rules::TrayPiece> GameScene::TrayView() const {
    std::vector<rules::TrayPiece> view;
    view.reserve(pieces.size());
    for (const Handle& piece : pieces) view.push_back({piece->Position(), piece->LocalScale().x, piece == currentPiece});
    return view;
}


void GameScene::SetControlAlpha(const std::string& name, float alpha) {
    if (SceneObject* control = Find(name))
        if (auto* r = control->Get<MeshRenderer>()) r->material.color.a = alpha;
}

// A press on an arrow stores a signed step in scrollTouchDelta, which stays set until the pointer
// is released, so holding the arrow scrolls again on each call. The wheel needs no press and is
// read afresh every time.
void GameScene::ScrollPieces() {
    if (currentPiece) return;
    if (Input::PointerDown()) {
        if (auto hit = Raycast(ScreenPointToRay(Input::PointerPosition()))) {
            SceneObject& o = hit->collider->Owner();
            if (o.Name() == "ScrollUp" || o.Name() == "ScrollDown") {
                scrollTouchDelta = o.Name() == "ScrollUp" ? rules::SCROLL_STEP : -rules::SCROLL_STEP;
                if (auto* r = o.Get<MeshRenderer>()) r->material.color.a = HELD_ALPHA;
            }
        }
    }
    if (Input::PointerUp()) {
        // The sign tells which arrow was held, so it has to be read before the delta is cleared.
        if (scrollTouchDelta > 0) SetControlAlpha("ScrollUp", RELEASED_ALPHA);
        if (scrollTouchDelta < 0) SetControlAlpha("ScrollDown", RELEASED_ALPHA);
        scrollTouchDelta = 0;
    }
    const float a = Input::Wheel();
    if (a == 0 && scrollTouchDelta == 0) return;
    // The wheel and the arrows act only while the pointer is over the tray's column.
    const Vec3 pointer = Camera::Main()->ScreenToWorld(Vec3(Input::PointerPosition(), 0));
    const float edge = PanelLeftEdge();
    if (pointer.x < edge) return;
    const float step = rules::ScrollStep(a, scrollTouchDelta, currentScrollPosition, scrollLength);
    if (step == 0) return;

    // The scroll position and the tray pieces shift by the same amount: a step of 0.5 lowers both
    // by 0.5. RevealInTray relies on this match when it works out its own step.
    currentScrollPosition -= step;
    for (const Handle& piece : pieces) {
        Vec3 p = piece->Position();
        // Pieces on the board keep their places while the column moves.
        if (!rules::InTray(p, edge)) continue;
        p.y -= step;
        piece->SetPosition(p);
    }
}

// The column's own slides move by a pitch rather than to a place, so a scroll made while
// they run adds up with them and no wheel turn is undone.
void GameScene::MovePiecesUp(Vec3 m_fromPanelStartPosition) {
    // One slot fewer shortens the scroll range by one pitch; MovePiecesDown adds the same pitch
    // back.
    scrollLength -= maxPieceHeight;
    for (size_t i : rules::CloseGap(TrayView(), PanelLeftEdge(), m_fromPanelStartPosition.y))
        StartCoroutine(SlideBy(pieces[i], {0, maxPieceHeight, 0}, rules::CLOSE_GAP_DURATION));
}

Vec3 GameScene::MovePiecesDown(Vec3 m_fromPanelStartPosition) {
    scrollLength += maxPieceHeight;
    // Centred half a piece height below the view's top: with the top at 5 and a height of 1, y is
    // 4.5.
    const Vec3 emptySlot{PanelColumnX(), CameraBounds().Top() - maxPieceHeight / 2, depth::REST};
    const rules::Opening opening =
        rules::OpenGap(TrayView(), PanelLeftEdge(), m_fromPanelStartPosition, maxPieceHeight, emptySlot);
    for (size_t i : opening.moveDown) StartCoroutine(SlideBy(pieces[i], {0, -maxPieceHeight, 0}, rules::OPEN_GAP_DURATION));
    // The slot is returned without waiting for the slides to finish.
    return opening.slot;
}
