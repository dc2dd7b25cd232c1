// The card's motion: sliding the panel in and out, and the endless pulses.
// Each loop ends on an exact comparison: the factor clamps to 1, and std::lerp
// gives the end value itself at 1.
#include <algorithm>
#include <cmath>

#include "ads/CrossPromo.h"
#include "platform/app/Screen.h"
#include "platform/core/Clock.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

using namespace eng;

namespace {

float Factor(double startTime, float duration) {
    if (duration <= 0) return 1;
    return std::clamp(static_cast<float>((Clock::Time() - startTime) / duration), 0.0f, 1.0f);
}

// Moves both offsets to the height y, each keeping its x.
void SetOffsetY(RectTransform* rect, float y) {
    if (!rect) return;
    Vec2 low = rect->OffsetMin(), high = rect->OffsetMax();
    low.y = high.y = y;
    rect->SetOffsets(low, high);
}

}  // namespace

Task CrossPromo::MoveUp(RectTransform* rect, float duration) {
    co_await WaitForEndOfFrame{};
    double startTime = Clock::Time();
    float from = Screen::Height(), to = -4;
    bool settling = false;
    for (;;) {
        const float v = std::lerp(from, to, Factor(startTime, duration));
        SetOffsetY(rect, -v);
        co_await WaitForEndOfFrame{};
        if (v != to) continue;
        if (settling) co_return;
        // Four pixels too high: settle back onto the resting place.
        settling = true;
        startTime = Clock::Time();
        from = -4;
        to = 0;
        duration = 0.05f;
    }
}

Task CrossPromo::MoveDownThenDestroy(RectTransform* rect, float duration) {
    const double startTime = Clock::Time();
    const float h = Screen::Height();
    for (float v = 0;;) {
        if (v == h) {
            RemoveCard();
            co_return;
        }
        v = std::lerp(0.0f, h, Factor(startTime, duration));
        SetOffsetY(rect, -v);
        co_await WaitForEndOfFrame{};
    }
}

Task CrossPromo::Blink(SceneObject* target, float endScale, float duration, bool rest) {
    double startTime = Clock::Time();
    float from = target->LocalScale().x, to = endScale;
    for (;;) {
        const float s = std::lerp(from, to, Factor(startTime, duration));
        target->SetLocalScale({s, s, 1});
        if (s == to) {
            if (rest) co_await WaitForSeconds{10};
            to = from;
            from = s;
            startTime = Clock::Time();
        }
        co_await WaitForEndOfFrame{};
    }
}
