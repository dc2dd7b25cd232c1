// The two motion tasks every other part of the scene starts.
#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/scene/SceneObject.h"
#include "platform/task/Motion.h"
#include "puzzle/GameScene.h"

using namespace eng;

Task GameScene::MoveTo(Handle piece, Vec3 position, float duration) { return MovePosition(piece, position, duration); }

Task GameScene::ScaleTo(Handle piece, float endScale, float duration) {
    if (!piece) co_return;
    const double startTime = Clock::Time();
    const float startScale = piece->LocalScale().x;
    while (piece) {
        if (piece->LocalScale().x == endScale) co_return;
        const double elapsed = Clock::Time() - startTime;
        const float f = duration > 0 ? std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f) : 1.0f;
        const float s = f >= 1.0f ? endScale : startScale + (endScale - startScale) * f;
        piece->SetLocalScale(Vec3(s));
        co_await WaitForEndOfFrame{};
    }
}
