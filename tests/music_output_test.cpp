// The music on an output of its own, decoded there as it plays: the game's loop never wakes for
// it, OpenAL's mixer sleeps while only music sounds, and an effect still plays on the mixer at
// once. Stepped, so what is played is followed sample by sample without waiting; the device
// itself through SDL's dummy driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/StoredKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MusicOutput.h"
#include "platform/audio/StreamQueue.h"
#include "platform/core/Jobs.h"
#include "platform/storage/Prefs.h"
#include "support/AudioDeviceTest.h"
#include "support/PuzzleFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestSounds.h"

namespace eng {
namespace {

constexpr int kRate = 8000;

class MusicOutputTest : public SteppedAudioDeviceTest {
protected:
    void SetUp() override {
        SteppedAudioDeviceTest::SetUp();
        ASSERT_TRUE(MusicOutput::Enable(MusicOutput::Mode::Stepped));
    }
    std::string Tone(const std::string& name, double seconds, int channels = 1, int rate = kRate) {
        return WriteFile(name, PcmWav(channels, rate, static_cast<int>(seconds * rate)));
    }
    // A second of music and of the effects' mixer at a time, with the frame's service between.
    static void PlayFor(double seconds) {
        for (double t = 0; t < seconds; t += 1.0) {
            MusicOutput::Advance(1.0);
            AudioDevice::Advance(1.0);
            EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true))) << "nothing for the loop to wake for";
        }
    }
};

TEST_F(MusicOutputTest, TheMusicPlaysOnItsOwnOutputAndNothingElseWakesForIt) {
    AudioSource music;
    music.Stream(Tone("music.wav", 1.3), true);
    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true))) << "decoded where it plays, never refilled by the loop";
    EXPECT_TRUE(music.Streaming().ownOutput);
    EXPECT_EQ(music.Streaming().queuedBuffers, 0) << "no OpenAL buffers";
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(music.Voices().front().looping);
    EXPECT_TRUE(MusicOutput::Playing());
    EXPECT_TRUE(AudioDevice::Idle()) << "the effects' mixer sleeps while only music sounds";

    PlayFor(10.0);
    const auto state = music.Streaming();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_GE(state.loops, 7) << "10 s of a 1.3 s file";
    EXPECT_GE(state.framesDecoded, 10 * kRate);
    EXPECT_LE(state.framesDecoded, 10 * kRate + 4096) << "decoded as it plays, a piece ahead at most";
    EXPECT_TRUE(AudioDevice::Idle());
}

// The first frame opens no output for the music that waits for it: the output wakes in the frame
// the music may start in, and not before, whatever is set on the source meanwhile.
TEST_F(MusicOutputTest, OpensForAWaitingStreamOnlyOnceItMayStart) {
    AudioSource music;
    music.Stream(Tone("music.wav", 1.3), true);
    music.SetVolume(0.8f);
    AudioSource::ServiceStreams(false);
    EXPECT_FALSE(MusicOutput::Playing()) << "opened for music that may not start yet";
    music.SetVolume(0.9f);
    EXPECT_FALSE(MusicOutput::Playing());
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(MusicOutput::Playing());
}

// A file in the output's own format is played sample for sample, at the source's volume; the
// volume changes the next samples played.
TEST_F(MusicOutputTest, WhatItPlaysIsTheFileAtTheSourcesVolume) {
    AudioSource music;
    music.Stream(Tone("music.wav", 2.0, 2, MusicOutput::kRate), false);
    AudioSource::ServiceStreams(true);
    std::vector<int16_t> heard;
    const std::vector<float> volumes = {1.0f, 0.5f, 0.25f};
    for (float volume : volumes) {
        music.SetVolume(volume);
        MusicOutput::Advance(0.5, &heard);
    }
    const size_t perVolume = heard.size() / volumes.size();
    ASSERT_EQ(perVolume, static_cast<size_t>(MusicOutput::kRate) / 2 * 2);
    for (size_t i = 0; i < heard.size(); ++i) {
        const auto sample = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.05));
        ASSERT_NEAR(heard[i], sample * volumes[i / perVolume], 1.0) << "sample " << i;
    }
}

// A file at another rate or with one channel is converted, and lasts as long as it does.
TEST_F(MusicOutputTest, AFileThatDoesNotLoopPlaysToItsEndAndLetsTheOutputClose) {
    AudioSource music;
    music.Stream(Tone("music.wav", 1.3), false);
    AudioSource::ServiceStreams(true);
    std::vector<int16_t> heard;
    MusicOutput::Advance(2.0, &heard);
    const auto loud = [&](size_t frame) { return std::abs(heard[frame * 2]) + std::abs(heard[frame * 2 + 1]) > 0; };
    const size_t end = static_cast<size_t>(1.3 * MusicOutput::kRate);
    int soundBefore = 0;
    for (size_t f = end - 2000; f < end - 100; ++f) soundBefore += loud(f) ? 1 : 0;
    for (size_t f = end + 100; f < heard.size() / 2; ++f) ASSERT_FALSE(loud(f)) << "silence after its end, frame " << f;
    EXPECT_GT(soundBefore, 1000) << "and sound up to it";
    EXPECT_EQ(heard[100], heard[101]) << "one channel on both speakers";

    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true)));
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FALSE(music.Streaming().streaming);
    EXPECT_FALSE(MusicOutput::Playing()) << "nothing left to hear on it";
}

struct HoldCase {
    const char* name;
    void (*hold)(AudioSource&);
    void (*release)(AudioSource&);
};
std::ostream& operator<<(std::ostream& out, const HoldCase& c) { return out << c.name; }

class MusicOutputHold : public MusicOutputTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(MusicOutputHold, HeldTheOutputPlaysAndDecodesNothingAndComesBackAtOnce) {
    AudioSource music;
    music.Stream(Tone("music.wav", 1.3), true);
    AudioSource::ServiceStreams(true);
    PlayFor(1.0);
    const int64_t before = music.Streaming().framesDecoded;

    GetParam().hold(music);
    AudioSource::ServiceStreams(true);
    EXPECT_FALSE(MusicOutput::Playing());
    EXPECT_FALSE(AudioDevice::Mixing()) << "and the effects' mixer sleeps too";
    PlayFor(5.0);
    EXPECT_EQ(music.Streaming().framesDecoded, before) << "nothing played, nothing decoded";

    GetParam().release(music);
    EXPECT_TRUE(MusicOutput::Playing()) << "before the next frame";
    PlayFor(1.0);
    EXPECT_GT(music.Streaming().framesDecoded, before) << "on from where it was";
}

INSTANTIATE_TEST_SUITE_P(
    Holds, MusicOutputHold,
    ::testing::Values(HoldCase{"volume0", [](AudioSource& s) { s.SetVolume(0); }, [](AudioSource& s) { s.SetVolume(0.8f); }},
                      HoldCase{"muted", [](AudioSource& s) { s.SetMute(true); }, [](AudioSource& s) { s.SetMute(false); }},
                      HoldCase{"outOfSight", [](AudioSource&) { AudioDevice::SetPaused(true); },
                               [](AudioSource&) { AudioDevice::SetPaused(false); }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MusicOutputTest, AnEffectOverTheMusicPlaysOnTheMixerAtOnceAndTheMixerSleepsAgainAfter) {
    AudioSource music;
    AudioSource effects;
    music.Stream(Tone("music.wav", 1.3), true);
    AudioSource::ServiceStreams(true);
    ASSERT_TRUE(AudioDevice::Idle());

    effects.PlayOneShot(AudioClip::LoadFile(Tone("touch.wav", 0.2)));
    EXPECT_TRUE(AudioDevice::Mixing()) << "woken before its first sample is due, on the mixer's short period";
    EXPECT_EQ(effects.PlayingVoices(), 1);
    const double within = AudioSource::ServiceStreams(true);
    EXPECT_LE(within, 0.3) << "the loop comes back for the effect's end, not for the music";
    MusicOutput::Advance(within);
    AudioDevice::Advance(within);
    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true)));
    EXPECT_TRUE(AudioDevice::Idle()) << "the effect is over";
    EXPECT_TRUE(MusicOutput::Playing()) << "the music plays on";
}

// Where the music's output has no device, the music streams through OpenAL's mixer as before.
TEST_F(MusicOutputTest, WithoutADeviceForItTheMusicStreamsThroughTheMixer) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ASSERT_TRUE(MusicOutput::Enable(MusicOutput::Mode::Device));
    AudioSource music;
    music.Stream(Tone("music.wav", 1.3), true);
    EXPECT_DOUBLE_EQ(AudioSource::ServiceStreams(true), StreamQueue::kRefillSeconds);
    EXPECT_FALSE(music.Streaming().ownOutput);
    EXPECT_EQ(music.Streaming().queuedBuffers, StreamQueue::kBuffers);
    EXPECT_TRUE(AudioDevice::Mixing());
    EXPECT_FALSE(MusicOutput::Playing());
}

// The real device, on SDL's dummy driver: open while the music is heard, closed (its thread
// gone) while it is not.
TEST_F(MusicOutputTest, OnADeviceTheOutputIsOpenOnlyWhileTheMusicIsHeard) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(MusicOutput::Enable(MusicOutput::Mode::Device));
    AudioSource music;
    music.Stream(Tone("music.wav", 1.3), true);
    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true)));
    EXPECT_TRUE(music.Streaming().ownOutput);
    EXPECT_TRUE(MusicOutput::Playing());
    music.SetVolume(0);
    AudioSource::ServiceStreams(true);
    EXPECT_FALSE(MusicOutput::Playing());
    music.SetVolume(1);
    EXPECT_TRUE(MusicOutput::Playing());
    AudioDevice::SetPaused(true);
    EXPECT_FALSE(MusicOutput::Playing());
    AudioDevice::SetPaused(false);
    EXPECT_TRUE(MusicOutput::Playing());
    music.Stop();
    AudioSource::ServiceStreams(true);
    EXPECT_FALSE(MusicOutput::Playing());
    MusicOutput::Disable();
}

// The game itself, its music on the stepped output.
class StillPuzzleMusic : public PuzzleFixture {
protected:
    StillPuzzleMusic() { MusicOutput::Enable(MusicOutput::Mode::Stepped); }
    ~StillPuzzleMusic() override { MusicOutput::Disable(); }
    void Settle() {
        Jobs::Drain();
        h.StepSeconds(1.5f);
    }
};

TEST_F(StillPuzzleMusic, WakesOnlyForItsClockAndWithTheClockHiddenNotAtAll) {
    Settle();
    ASSERT_TRUE(MusicOutput::Playing()) << "the music plays on its own output";
    EXPECT_TRUE(AudioDevice::Idle()) << "and the effects' mixer sleeps";
    EXPECT_GT(h.SecondsUntilNextFrame(), 0.0);
    EXPECT_LE(h.SecondsUntilNextFrame(), 1.0) << "the clock's next second";

    Prefs::SetInt(keys::RELAXED, 1);
    h.Load("GameScene");
    h.Step();
    Settle();
    EXPECT_TRUE(MusicOutput::Playing());
    EXPECT_TRUE(std::isinf(h.SecondsUntilNextFrame())) << "no clock on screen, and the music asks for nothing";
}

}  // namespace
}  // namespace eng
