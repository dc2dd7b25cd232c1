// The two motion tasks every other part of the scene starts.
#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/scene/SceneObject.h"
#include "puzzle/GameScene.h"

using namespace eng;

Task GameScene::MoveTo(Handle piece, Vec3 position, float duration) {
    if (!piece) co_return;
    const double startTime = Clock::Time();
    const Vec3 startPosition = piece->Position();
    // Far from the origin a position read back through the board's scale and turn can miss
    // the target by more than the equality test allows; the move then ends the step after
    // it arrived instead of writing the piece every frame for ever.
    bool arrived = false;
    while (piece) {
        if (arrived || SamePosition(piece->Position(), position)) co_return;
        duration -= Clock::DeltaTime() / 100.0f;
        const double elapsed = Clock::Time() - startTime;
        const float f = duration > 0 ? std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f) : 1.0f;
        piece->SetPosition(f >= 1.0f ? position : startPosition + (position - startPosition) * f);
        arrived = f >= 1.0f;
        co_await WaitForEndOfFrame{};
    }
}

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
