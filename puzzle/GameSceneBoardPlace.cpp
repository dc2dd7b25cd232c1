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

void GameScene::PlaceBoardBelowTopBar(SceneObject& board) {
    SceneObject* bar = Find("TopBar");
    auto* frame = substrance->Get<MeshRenderer>();
    if (!bar || !frame) return;
    const Bounds b = frame->WorldBounds();
    const float over = b.max.y - (BottomInWorld(*bar) - CLEARANCE);
    const float room = b.min.y - CameraBounds().Bottom();
    // By whole pixels, so that the board's picture lies pixel for pixel on the screen's.
    const Camera* cam = Camera::Main();
    const float perPixel = cam && Screen::Height() > 0 ? cam->ViewHeight() / Screen::Height() : 0;
    float drop = std::min(over, room);
    if (perPixel > 0) drop = std::min(std::ceil(over / perPixel), std::floor(room / perPixel)) * perPixel;
    if (drop <= 0) return;
    for (SceneObject* o : {&board, hint.Get(), substrance.Get()}) {
        const Vec3 p = o->Position();
        o->SetPosition({p.x, p.y - drop, p.z});
    }
}
