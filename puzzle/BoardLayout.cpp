/*
 * Turns a piece count into board and panel scales, and the board's scale into pixel sizes. Two
 * functions predict a size from fixed scene dimensions and a screen height, while BoardPixels
 * measures the live hint under the main camera. Each multiplies world units by pixels per unit,
 * the screen height over the view height.
 */
#include "puzzle/BoardLayout.h"

#include <cmath>

#include "platform/app/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"

namespace {

// The hint's quad and the camera's half height in Scenes/GameScene, in world units.
constexpr float HINT_WIDTH = 4;
constexpr float HINT_HEIGHT = 3;
constexpr float CAMERA_ORTHOGRAPHIC_SIZE = 5;

}  // namespace

BoardScale ScalesFor(int count, float initialPanelScale) {
    switch (count) {
        case 12: return {1.5f, 0.4f};
        case 48: return {2.5f, 0.4f};
        case 108: return {2.49f, 0.5f};
        default: return {2.5f, initialPanelScale};
    }
}

std::pair<int, int> ExpectedBoardPixels(int count, float screenHeight) {
    const float scale = ScalesFor(count, 0).board;
    const float perUnit = screenHeight / (2 * CAMERA_ORTHOGRAPHIC_SIZE);
    return {static_cast<int>(std::ceil(HINT_WIDTH * scale * perUnit)),
            static_cast<int>(std::ceil(HINT_HEIGHT * scale * perUnit))};
}

// Rounds to nearest where ExpectedBoardPixels rounds up: 108 pieces at height 720 give 4 * 2.49 *
// 72 = 717.12, so 717 here and 718 there.
std::pair<int, int> ExpectedPictureSize(int count, float screenHeight) {
    const float scale = ScalesFor(count, 0).board;
    const float perUnit = screenHeight / (2 * CAMERA_ORTHOGRAPHIC_SIZE);
    return {static_cast<int>(std::lround(HINT_WIDTH * scale * perUnit)),
            static_cast<int>(std::lround(HINT_HEIGHT * scale * perUnit))};
}

std::pair<int, int> BoardPixels(const eng::SceneObject& hint) {
    const auto* r = hint.Get<eng::MeshRenderer>();
    const eng::Camera* cam = eng::Camera::Main();
    // A result of {0, 0} means the board could not be measured.
    if (!r || !cam || cam->ViewHeight() <= 0) return {0, 0};
    const eng::Vec3 size = r->WorldBounds().Size();
    const float perUnit = eng::Screen::Height() / cam->ViewHeight();
    return {static_cast<int>(std::ceil(size.x * perUnit)), static_cast<int>(std::ceil(size.y * perUnit))};
}
