// Where the board stands: centred in the view, lowered just enough that the top bar
// never covers its frame.
#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/GameScene.h"

using namespace eng;

namespace {

constexpr float CLEARANCE = 0.1f;  // world units between the bar and the frame

// The world y of a UI object's lower edge.
float BottomInWorld(const SceneObject& ui) {
    const auto* rect = ui.Get<RectTransform>();
    const SceneObject* root = &ui;
    while (root->Parent()) root = root->Parent();
    const auto* canvas = root->Get<Canvas>();
    if (!rect || !canvas) return 1e9f;
    Vec3 corners[4];
    rect->WorldCorners(corners);
    const Vec2 screen = canvas->ToScreen(corners[0]);
    return Camera::Main()->ScreenToWorld({screen.x, screen.y, 0}).y;
}

}  // namespace

float GameScene::BoardDrop() const {
    const SceneObject* bar = Find("TopBar");
    const auto* frame = substrance ? substrance->Get<MeshRenderer>() : nullptr;
    if (!bar || !frame) return 0;
    const Bounds b = frame->WorldBounds();
    const float over = b.max.y - (BottomInWorld(*bar) - CLEARANCE);
    const float room = b.min.y - CameraBounds().Bottom();
    // By whole pixels, so that the board's picture lies pixel for pixel on the screen's.
    const Camera* cam = Camera::Main();
    const float perPixel = cam && Screen::Height() > 0 ? cam->ViewHeight() / Screen::Height() : 0;
    float drop = std::min(over, room);
    if (perPixel > 0) drop = std::min(std::ceil(over / perPixel), std::floor(room / perPixel)) * perPixel;
    return std::max(drop, 0.0f);
}

void GameScene::PlaceBoardBelowTopBar(SceneObject& board) {
    const float drop = BoardDrop();
    if (drop > 0)
        for (SceneObject* o : {&board, hint.Get(), substrance.Get()}) {
            const Vec3 p = o->Position();
            o->SetPosition({p.x, p.y - drop, p.z});
        }
    // Where even that leaves the frame under the bar (the bar in two rows at a large print on a
    // low screen), the board is made smaller until it stands between the bar and the screen's
    // foot. Only here, before the pieces are dealt: their homes and the tray follow from it.
    SceneObject* bar = Find("TopBar");
    auto* frame = substrance ? substrance->Get<MeshRenderer>() : nullptr;
    if (!bar || !frame) return;
    const Bounds b = frame->WorldBounds();
    const float top = BottomInWorld(*bar) - CLEARANCE, bottom = CameraBounds().Bottom();
    const float high = b.max.y - b.min.y;
    if (b.max.y <= top + 1e-4f || high <= 0 || top <= bottom) return;
    const Camera* cam = Camera::Main();
    const float perPixel = cam && Screen::Height() > 0 ? cam->ViewHeight() / Screen::Height() : 0;
    // A pixel to spare, so that the board's middle can lie on a whole pixel.
    const float k = (top - bottom - 2 * perPixel) / high;
    float middle = (top + bottom) / 2;
    if (perPixel > 0) middle = std::round(middle / perPixel) * perPixel;
    for (SceneObject* o : {&board, hint.Get(), substrance.Get()}) {
        o->SetLocalScale(o->LocalScale() * k);
        const Vec3 p = o->Position();
        o->SetPosition({p.x, middle, p.z});
    }
}

GameScene::BoardPlace GameScene::FinishedBoardPlace(const SceneObject& board, float wanted) const {
    const float now = board.LocalScale().x;
    const Vec3 at = board.Position();
    const auto* shown = hint ? hint->Get<MeshRenderer>() : nullptr;
    if (!shown || now <= 0) return {wanted, at};
    // The picture's extent now; it grows about the board's position.
    const Bounds b = shown->WorldBounds();
    const ViewRect view = CameraBounds();
    const SceneObject* bar = Find("TopBar");
    const float top = bar ? std::min(view.Top(), BottomInWorld(*bar) - CLEARANCE) : view.Top();
    const float bottom = view.Bottom() + CLEARANCE;
    const float left = view.center.x - view.size.x / 2 + CLEARANCE;
    const float right = view.Right() - CLEARANCE;
    float k = wanted / now;
    const float w = b.max.x - b.min.x, h = b.max.y - b.min.y;
    if (h > 0) k = std::min(k, (top - bottom) / h);
    if (w > 0) k = std::min(k, (right - left) / w);
    // A whole number of pixels wide and high (a 4:3 picture: a width in fours), so that the
    // picture made for the grown board lies pixel for pixel on the screen's.
    const Camera* cam = Camera::Main();
    const float perPixel = cam && Screen::Height() > 0 ? cam->ViewHeight() / Screen::Height() : 0;
    if (perPixel > 0 && w > 0 && h > 0) {
        const int widest = static_cast<int>(std::floor(w * k / perPixel + 1e-3f));
        int pixels = widest;
        for (int c = widest; c > 0 && c > widest - 64; --c) {
            const float high = static_cast<float>(c) * h / w;
            if (std::abs(high - std::round(high)) < 0.01f) {
                pixels = c;
                break;
            }
        }
        if (pixels > 0) k = static_cast<float>(pixels) * perPixel / w;
    }
    // Where the picture's middle goes once grown, and where it should be.
    const Vec3 middle = (b.min + b.max) * 0.5f;
    const Vec3 grown = at + (middle - at) * k;
    Vec3 wantedMiddle{(left + right) / 2, (top + bottom) / 2, grown.z};
    if (perPixel > 0) {
        // Its corner on a whole pixel.
        const Vec2 corner = Vec2(wantedMiddle) - Vec2(w, h) * (k / 2);
        const Vec2 fromEye = (corner - Vec2(view.center)) / perPixel + Vec2(Screen::Width(), Screen::Height()) * 0.5f;
        wantedMiddle += Vec3((glm::round(fromEye) - fromEye) * perPixel, 0);
    }
    return {now * k, at + (wantedMiddle - grown)};
}
