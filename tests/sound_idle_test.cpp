// The sound output mixes only while something can be heard: a silent game lets the mixer's
// thread sleep, and the first sound wakes it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Jobs.h"
#include "support/AudioDeviceTest.h"
#include "support/PuzzleFixture.h"
#include "support/TestSounds.h"

using namespace eng;

namespace {

// Checks when the output stops mixing and when it starts again, read from AudioDevice's Mixing and
// Idle and from the seconds ServiceStreams returns, which tell the loop how long it may wait. The
// first fixture runs a whole puzzle and taps its pause button. The second moves sound time by hand
// with AudioDevice::Advance and plays short tones written as files. A new sound has to show as
// Mixing with no service call in between, while falling asleep is looked for after a
// ServiceStreams call.
class SoundIdle : public PuzzleFixture {
protected:
    void Settle() {
        Jobs::Drain();
        h.StepSeconds(1.5f);
    }
    void PressPause() { h.Tap(h.ScreenOfUi("PauseButton")); }
};

TEST_F(SoundIdle, APausedPuzzleStopsTheMixAndResumingBringsTheMusicBack) {
    Settle();
    ASSERT_TRUE(AudioDevice::Mixing()) << "the music plays";
    PressPause();
    h.StepSeconds(1.0f);
    EXPECT_TRUE(AudioDevice::Idle()) << "both volumes are 0 while paused";
    EXPECT_FALSE(AudioDevice::Paused()) << "idle is not the out-of-sight pause";
    PressPause();
    h.Step();
    EXPECT_TRUE(AudioDevice::Mixing()) << "the music is heard again at once";
}

class SilentMix : public SteppedAudioDeviceTest {
protected:
    // The length becomes whole frames at kRate: 0.2 s gives 1600.
    std::string Tone(const std::string& name, double seconds) {
        return WriteFile(name, PcmWav(1, kRate, static_cast<int>(seconds * kRate)));
    }
    static constexpr int kRate = 8000;
};

TEST_F(SilentMix, AnEffectWakesASilentOutputAndItSleepsAgainSoonAfter) {
    AudioSource music;
    AudioSource effects;
    music.SetVolume(0);
    music.Stream(Tone("music.wav", 2.0), true);
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(AudioDevice::Idle()) << "music at 0 and no effect playing";
    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true))) << "an idle output needs no refill";

    effects.PlayOneShot(AudioClip::LoadFile(Tone("touch.wav", 0.2)));
    EXPECT_TRUE(AudioDevice::Mixing()) << "the effect is heard from its first sample";
    EXPECT_LE(AudioSource::ServiceStreams(true), 0.5) << "the loop looks again soon whether it has ended";
    // Half a second is well past the 0.2 s effect, so only the music at volume 0 is left.
    AudioDevice::Advance(0.5);
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(AudioDevice::Idle()) << "the effect is over";

    music.SetVolume(0.5f);
    EXPECT_TRUE(AudioDevice::Mixing()) << "music turned up is heard at once";
}

// The loop comes back once, when the last effect playing has been played out (at its pitch), and
// finds the output free to sleep; not every so often while the effects play.
TEST_F(SilentMix, TheLoopComesBackWhenTheLastEffectEndsAndNotBefore) {
    // lastEnds is the longest length divided by the pitch, not the sum and not the last clip
    // started: 0.6 s at pitch 1.5 ends after 0.4 s, and of 0.1, 0.4 and 0.25 the middle one
    // decides.
    struct Case {
        std::vector<double> lengths;
        float pitch;
        double lastEnds;  // seconds of sound
    };
    const std::vector<Case> cases = {
        {{0.2}, 1.0f, 0.2},
        {{0.2}, 2.0f, 0.1},
        {{0.1, 0.4, 0.25}, 1.0f, 0.4},
        {{0.6, 0.3}, 1.5f, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lengths.size() << " effects, pitch " << c.pitch);
        AudioSource effects;
        effects.SetPitch(c.pitch);
        for (size_t i = 0; i < c.lengths.size(); ++i)
            effects.PlayOneShot(AudioClip::LoadFile(Tone("effect" + std::to_string(i) + ".wav", c.lengths[i])));
        const double within = AudioSource::ServiceStreams(true);
        // Waking early would find a voice still playing and need another wake, so the end itself
        // is the lower bound.
        EXPECT_GE(within, c.lastEnds) << "not before the last one is over";
        EXPECT_LE(within, c.lastEnds + 0.1) << "soon after it";

        // Halfway through, the answer must have shrunk by just the time that passed: if 0.45 was
        // asked for and 0.2 has gone by, about 0.25 is left.
        AudioDevice::Advance(c.lastEnds / 2);
        EXPECT_NEAR(AudioSource::ServiceStreams(true), within - c.lastEnds / 2, 0.01) << "a frame meanwhile keeps the time";
        EXPECT_TRUE(AudioDevice::Mixing());
        // The two advances add up to the wait first returned, so this is the very moment the loop
        // would come back.
        AudioDevice::Advance(within - c.lastEnds / 2);
        EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true))) << "nothing left to look at";
        EXPECT_TRUE(AudioDevice::Idle());
    }
}

TEST_F(SilentMix, ALoopingClipAsksForNoWakeAndStoppingItLetsTheOutputSleep) {
    AudioSource loop;
    loop.Play(AudioClip::LoadFile(Tone("loop.wav", 0.2)), true);
    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true))) << "heard until stopped";
    // Five lengths of the clip, so a voice that played only once would be long over.
    AudioDevice::Advance(1.0);
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(AudioDevice::Mixing()) << "it goes on";
    loop.Stop();
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(AudioDevice::Idle());
}

}  // namespace
