// Out of sight (minimised, hidden, sent to the background) the puzzle's clock holds, the sound
// holds and nothing is drawn; all goes on when the game comes back. Driven by the SDL events
// the window would pass on.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/app/Visibility.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Jobs.h"
#include "sound/SoundManager.h"
#include "support/PuzzleFixture.h"
#include "support/SdlEvents.h"

using namespace eng;

namespace {

// The event that takes the game out of sight and the one that must undo it.
struct UnseenCase {
    const char* name;
    SDL_Event away;
    SDL_Event back;
};
// Without this GoogleTest would print the raw bytes of the two event unions as the parameter.
void PrintTo(const UnseenCase& c, std::ostream* out) { *out << c.name; }

class Unseen : public PuzzleFixture, public ::testing::WithParamInterface<UnseenCase> {
protected:
    AudioSource& Music() { return *SoundManager::GetInstance()->audioMusic; }
};

TEST_P(Unseen, HoldsTheClockTheSoundAndTheDrawingTillTheGameIsBack) {
    Jobs::Drain();  // the music has decoded and plays
    h.StepSeconds(1.2f);
    ASSERT_TRUE(Music().IsPlaying());
    const float before = Game().PlayTime();

    h.SdlEvent(GetParam().away);
    h.Step();
    // The frame that handles the event comes before this reset and is not counted; the check for
    // zero covers just the three seconds after it.
    h.ResetDrawnFrames();
    h.StepSeconds(3.0f);
    EXPECT_FALSE(Visibility::Seen());
    // The margin is one and a half frames, 0.025 s, for the frame in which the event arrives. A
    // clock that ran on would be off by about 3 s.
    EXPECT_NEAR(Game().PlayTime(), before, 1.5f / 60) << "the clock holds";
    EXPECT_EQ(h.DrawnFrames(), 0) << "nothing is drawn";
    EXPECT_TRUE(AudioDevice::Paused()) << "music and effects hold";
    EXPECT_TRUE(Music().IsPlaying()) << "held, not stopped";
    EXPECT_FALSE(Game().Paused()) << "the player's own pause is left as it was";

    h.SdlEvent(GetParam().back);
    h.Step();
    // Asked straight after the first Step, before later frames could hide a first one that was
    // left out.
    EXPECT_TRUE(h.FrameDrawn()) << "the first frame back is drawn whole";
    EXPECT_TRUE(Visibility::Seen());
    EXPECT_FALSE(AudioDevice::Paused());
    EXPECT_TRUE(Music().IsPlaying());
    h.StepSeconds(1.0f);
    // A clock that caught up the time away would show about 4 s more than before, not 1.
    EXPECT_NEAR(Game().PlayTime(), before + 1.0f, 3.0f / 60) << "the clock goes on from where it held";
}

INSTANTIATE_TEST_SUITE_P(
    Events, Unseen,
    ::testing::Values(
        UnseenCase{"Minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED)},
        UnseenCase{"Hidden", WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_SHOWN)},
        UnseenCase{"Background", AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND)}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(UnseenEnd, AGameThatEndsOutOfSightLeavesTheSoundFree) {
    {
        GameHarness h;
        h.CachePicture(12);
        h.Load("GameScene");
        h.Step();
        h.SdlEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
        h.Step();
        // Without this the checks below would pass even if the sound had never been held. The
        // harness is then destroyed with no event to bring it back.
        ASSERT_TRUE(AudioDevice::Paused());
    }
    EXPECT_FALSE(AudioDevice::Paused()) << "the next game starts heard";
    EXPECT_TRUE(Visibility::Seen());
}

}  // namespace
