// The play clock: it advances with game time while nothing holds it.
#include <cmath>

#include "ads/ADSManager.h"
#include "ads/CrossPromo.h"
#include "config/TimeFormat.h"
#include "platform/app/Visibility.h"
#include "platform/core/Clock.h"
#include "platform/scene/World.h"
#include "platform/task/NextTick.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"

using namespace eng;

namespace {

constexpr float CLOCK_KEEP_SECONDS = 5.0f;

// Time spent looking at an ad is not time spent on the puzzle.
bool AdCoversPuzzle() {
    if (const ADSManager* ads = ADSManager::GetInstance(); ads && ads->InterstitialOnScreen()) return true;
    const World* world = World::Current();
    const CrossPromo* card = world ? world->FindPart<CrossPromo>() : nullptr;
    return card && card->OnScreen();
}

}  // namespace

void GameScene::RefreshClockHold() {
    clockHold.Set(ClockHoldReason::Ad, AdCoversPuzzle());
    // Out of sight (minimised, in the background) the clock holds, as with the pause control.
    clockHold.Set(ClockHoldReason::Unseen, !Visibility::Seen());
}

void GameScene::AdvanceClock() {
    if (clockHold.Held()) return;
    time += Clock::DeltaTime();
    // The kept game takes the clock along every few seconds of play, not only with the drops:
    // a kill gives back at most that much time, never enough to better a best time.
    const float storedTime = keeping.stored ? keeping.stored->time : 0.0f;
    if (time - storedTime >= CLOCK_KEEP_SECONDS) SaveProgress();
    if (relaxed) return;  // no clock on screen: nothing to wake for
    timeLabel->text = ClockText(time);
    // The label next changes at the coming whole second; nothing else needs a tick till then.
    NextTick::Within(std::floor(time) + 1.0 - time);
}
