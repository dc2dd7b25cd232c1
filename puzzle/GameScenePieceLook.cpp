// How the pieces are drawn: raised, lit from the top left, with a soft shadow while loose, in
// the tray or in the hand; at home only a faint seam, which fades out once the picture is whole.
#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "puzzle/GameScene.h"

using namespace eng;

namespace {

// The bevel at home: the player still sees the cut, the picture reads across it.
constexpr float HOME_RELIEF = 0.35f;
// Shadows, in world units: a piece lying loose or in the tray, and one lifted in the hand.
constexpr Vec2 LYING_SHADOW_OFFSET{0.03f, -0.04f};
constexpr float LYING_SHADOW_ALPHA = 0.3f;
constexpr Vec2 HELD_SHADOW_OFFSET{0.08f, -0.11f};
constexpr float HELD_SHADOW_ALPHA = 0.35f;

bool AtHome(const Vec3& p, const Vec3& home) {
    const Vec3 d = p - home;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace

void GameScene::ShowPieceLooks() {
    for (const Handle& piece : pieces) {
        if (!piece) continue;
        auto* r = piece->Get<MeshRenderer>();
        if (!r) continue;
        const auto home = startPosiitons.find(piece->Name());
        const bool held = currentPiece && currentPiece.Get() == piece.Get();
        const bool seated = !held && home != startPosiitons.end() && AtHome(piece->Position(), home->second);
        r->seated = seated;
        r->relief = seated ? HOME_RELIEF : 1.0f;
        // A piece at home casts none: its neighbours lie level with it.
        r->shadow = !seated;
        r->shadowOffset = held ? HELD_SHADOW_OFFSET : LYING_SHADOW_OFFSET;
        r->shadowAlpha = held ? HELD_SHADOW_ALPHA : LYING_SHADOW_ALPHA;
    }
}

Task GameScene::FadeSeams(float duration) {
    const double start = Clock::Time();
    for (;;) {
        const float f = std::clamp(static_cast<float>(Clock::Time() - start) / duration, 0.0f, 1.0f);
        // Eased out: the seams go quickly at first, then settle.
        const float left = (1 - f) * (1 - f);
        for (const Handle& piece : pieces)
            if (auto* r = piece ? piece->Get<MeshRenderer>() : nullptr) {
                r->seated = true;
                r->shadow = false;
                r->relief = HOME_RELIEF * left;
            }
        if (f >= 1) co_return;
        co_await WaitForEndOfFrame{};
    }
}
