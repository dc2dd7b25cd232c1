// Scrolling the panel's column, and closing or opening a gap in it.
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "puzzle/GameScene.h"
#include "puzzle/LooseDepth.h"

using namespace eng;

namespace {

// Moves the tray's column by wheel or held arrow, and shifts part of it by one pitch when a piece
// leaves or enters. No list says which pieces are in the tray: a piece belongs to it while its x
// is right of the panel's left edge. The scroll position and length are stored with the game, and
// the length follows the column as it shrinks and grows.
constexpr float SCROLL_STEP = 0.1f;
constexpr float HELD_ALPHA = 0.4f;
constexpr float RELEASED_ALPHA = 0.7f;
constexpr float CLOSE_GAP_DURATION = 0.15f;
constexpr float OPEN_GAP_DURATION = 0.2f;
constexpr float DROP_TOLERANCE = 0.15f;
constexpr float FAR_AWAY = 1000;

}  // namespace


void GameScene::SetControlAlpha(const std::string& name, float alpha) {
    if (SceneObject* control = Find(name))
        if (auto* r = control->Get<MeshRenderer>()) r->material.color.a = alpha;
}

void GameScene::ScrollPieces() {
    if (currentPiece) return;
    if (Input::PointerDown()) {
        if (auto hit = Raycast(ScreenPointToRay(Input::PointerPosition()))) {
            SceneObject& o = hit->collider->Owner();
            if (o.Name() == "ScrollUp" || o.Name() == "ScrollDown") {
                // The sign also remembers which arrow was pressed, so the right one gets its alpha
                // back wherever the pointer is released.
                scrollTouchDelta = o.Name() == "ScrollUp" ? SCROLL_STEP : -SCROLL_STEP;
                if (auto* r = o.Get<MeshRenderer>()) r->material.color.a = HELD_ALPHA;
            }
        }
    }
    if (Input::PointerUp()) {
        if (scrollTouchDelta > 0) SetControlAlpha("ScrollUp", RELEASED_ALPHA);
        if (scrollTouchDelta < 0) SetControlAlpha("ScrollDown", RELEASED_ALPHA);
        scrollTouchDelta = 0;
    }
    const float a = Input::Wheel();
    if (a == 0 && scrollTouchDelta == 0) return;
    const Vec3 pointer = Camera::Main()->ScreenToWorld(Vec3(Input::PointerPosition(), 0));
    const float edge = PanelLeftEdge();
    if (pointer.x < edge) return;
    // A positive step lowers the column and the scroll position. The limits are tested before the
    // step, so the position can pass them by one step: from 0 an arrow still goes to -0.1, and the
    // next frame stops.
    if (a > 0 && currentScrollPosition < 0 && scrollTouchDelta == 0) return;
    if (a < 0 && currentScrollPosition > scrollLength && scrollTouchDelta == 0) return;
    if (scrollTouchDelta > 0 && currentScrollPosition < 0) return;
    if (scrollTouchDelta < 0 && currentScrollPosition > scrollLength) return;

    const float step = a + scrollTouchDelta;
    currentScrollPosition -= step;
    for (const Handle& piece : pieces) {
        Vec3 p = piece->Position();
        if (p.x <= edge) continue;
        p.y -= step;
        piece->SetPosition(p);
    }
}

// The column's own slides move by a pitch rather than to a place, so a scroll made while
// they run adds up with them and no wheel turn is undone.
void GameScene::MovePiecesUp(Vec3 m_fromPanelStartPosition) {
    scrollLength -= maxPieceHeight;
    const float edge = PanelLeftEdge();
    for (const Handle& piece : pieces) {
        // Pieces at full size lie on the board and the one in the hand has just left, so neither
        // closes the gap.
        if (piece->LocalScale().x >= 1.0f || piece == currentPiece) continue;
        const Vec3 p = piece->Position();
        if (p.x > edge && p.y < m_fromPanelStartPosition.y)
            StartCoroutine(SlideBy(piece, {0, maxPieceHeight, 0}, CLOSE_GAP_DURATION));
    }
}

// Returns the slot for the arriving piece. The nearest tray piece below it gives up its place, and
// all those below slide down one pitch. The tolerance counts a piece slightly above as below: with
// a pitch of 1 and a drop at y 2, those under 2.15 move.
Vec3 GameScene::MovePiecesDown(Vec3 m_fromPanelStartPosition) {
    const Vec3 p = m_fromPanelStartPosition;
    scrollLength += maxPieceHeight;
    Vec3 result{PanelColumnX(), CameraBounds().Top() - maxPieceHeight / 2, depth::REST};
    float best = FAR_AWAY;
    bool found = false;
    const float edge = PanelLeftEdge();
    for (const Handle& piece : pieces) {
        if (piece == currentPiece) continue;
        const Vec3 q = piece->Position();
        if (q.x <= edge || q.y >= p.y + DROP_TOLERANCE * maxPieceHeight) continue;
        const float dist = glm::distance(p, q);
        if (dist < best) {
            best = dist;
            result = q;
            found = true;
        }
        StartCoroutine(SlideBy(piece, {0, -maxPieceHeight, 0}, OPEN_GAP_DURATION));
    }
    if (found) return result;
    // Nothing lies below, so the slot is one pitch under the nearest piece above. In an empty tray
    // the default near the top of the view stands.
    for (const Handle& piece : pieces) {
        if (piece == currentPiece) continue;
        const Vec3 q = piece->Position();
        if (q.x <= edge || q.y <= p.y) continue;
        const float dist = glm::distance(p, q);
        if (dist < best) {
            best = dist;
            result = {q.x, q.y - maxPieceHeight, q.z};
        }
    }
    return result;
}
