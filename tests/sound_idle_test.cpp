// The sound output mixes only while something can be heard: a silent game lets the mixer's
// thread sleep, and the first sound wakes it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Jobs.h"
#include "support/AudioDeviceTest.h"
#include "support/PuzzleFixture.h"
#include "support/TestSounds.h"

using namespace eng;

namespace {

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
    AudioDevice::Advance(0.5);
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(AudioDevice::Idle()) << "the effect is over";

    music.SetVolume(0.5f);
    EXPECT_TRUE(AudioDevice::Mixing()) << "music turned up is heard at once";
}

}  // namespace
