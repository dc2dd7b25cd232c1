/*
 * Exercises the sound layer against OpenAL: decoding files into clips, playing them through pooled
 * voices, and opening, closing and replacing the output device. The fixture opens a device before
 * each test, and tests that need another output or none shut it down first. Clips are decoded even
 * without a device, but a clip's buffer belongs to the device it was loaded under. Damaged and
 * misleading files are built in memory and written to disk, so the loader meets them as ordinary
 * files.
 */
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "support/AudioDeviceTest.h"
#include "support/TestSounds.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// The resource path is a string literal set at compile time, so it joins with the folder name
// without a plus sign.
std::string ShippedSound(const std::string& name) {
    return std::string(JIGSAW_TEST_SOURCE_RESOURCES "/Sounds/") + name;
}

std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    // The start value must not be zero: xorshift turns zero into zero again and would fill the
    // file with null bytes.
    uint32_t x = 2463534242u;  // xorshift: the same noise every run
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // One byte is taken from each 32-bit state, the lowest.
        b = static_cast<char>(x & 0xff);
    }
    return bytes;
}

// A WAV whose little-endian header field at `offset` (`width` bytes) says `value` instead.
std::string WithHeaderField(std::string wav, size_t offset, int width, uint32_t value) {
    // Writes the lowest byte first: 1000000 is 0x000F4240, so a 4-byte field becomes 40 42 0F 00.
    // The field must lie inside the string, as the index is not checked. `wav` is a copy, so the
    // caller's file stays intact.
    for (int i = 0; i < width; ++i) wav[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
    return wav;
}
// These offsets hold for a WAV with a 16-byte format chunk followed directly by the data chunk,
// samples starting at byte 44. `PcmWav` has to keep that layout, or the patches below would hit
// other fields.
constexpr size_t WAV_CHANNELS = 22;  // 16 bits
constexpr size_t WAV_RATE = 24;      // 32 bits
constexpr size_t WAV_DATA_SIZE = 40;  // 32 bits

class AudioTest : public AudioDeviceTest {
protected:
    // The base set-up runs first. If no device opens, the assertion fails here and the test body
    // is not run.
    void SetUp() override {
        AudioDeviceTest::SetUp();
        ASSERT_TRUE(AudioDevice::Init());
    }

    // The longest clip used here, at least 40 seconds, so voices playing it are still running when
    // a test counts them. It uses `EXPECT` because `ASSERT` cannot be used in a function that
    // returns a value; after a failure the caller gets null.
    std::shared_ptr<AudioClip> Music() {
        auto clip = AudioClip::LoadFile(ShippedSound("music.ogg"));
        EXPECT_NE(clip, nullptr);
        return clip;
    }

};

// The ranges are loose so that a sound can be re-encoded, yet narrow enough to notice a swapped or
// cut file.
TEST_F(AudioTest, ShippedClipsLoadWithSensibleLengths) {
    struct Case {
        const char* file;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"touch.ogg", 0.03f, 0.4f}, {"cursor.ogg", 0.03f, 0.5f}, {"drop4.ogg", 0.05f, 0.6f},
        {"win.ogg", 0.5f, 3.0f},    {"music.ogg", 40.0f, 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto clip = AudioClip::LoadFile(ShippedSound(c.file));
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_TRUE(clip->Channels() == 1 || clip->Channels() == 2);
    }
}

TEST_F(AudioTest, WavFormatAndLengthComeFromTheFile) {
    struct Case {
        int channels, rate, frames;
    };
    // Length is frames divided by rate, regardless of channels: 12000 stereo frames at 48000 are
    // 0.25 s, not 0.5. The single frame at 8000 gives 0.000125 s and must not be rounded down to
    // nothing.
    for (const Case c : {Case{1, 22050, 11025}, Case{2, 48000, 12000}, Case{1, 8000, 1}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.rate));
        const auto clip = AudioClip::LoadFile(WriteFile("clip.wav", PcmWav(c.channels, c.rate, c.frames)));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->SampleRate(), c.rate);
        EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
    }
}

TEST_F(AudioTest, BadFilesGiveNullAndSaySo) {
    struct Case {
        const char* what;
        std::string bytes;  // written to the file unless `missing`
        bool missing = false;
    };
    // A valid header with no sound behind it counts as a failure, not as a clip of length zero.
    std::string headerOnly = PcmWav(1, 44100, 0);
    // Thirty bytes end inside the 44-byte header, before the data chunk begins.
    std::string truncated = PcmWav(1, 44100, 1000).substr(0, 30);
    const Case cases[] = {
        {"missing", "", true},
        {"empty", ""},
        {"garbage", Garbage(4096)},
        {"text", "hello, this is just text\n"},
        {"no frames", headerOnly},
        {"truncated header", truncated},
        {"six channels", PcmWav(6, 44100, 100)},
        {"65535 channels in the header", WithHeaderField(PcmWav(1, 44100, 1000), WAV_CHANNELS, 2, 65535)},
        {"a rate of 4 GHz in the header", WithHeaderField(PcmWav(1, 44100, 1000), WAV_RATE, 4, 0xFFFFFFF0u)},
        {"a rate of 1 MHz in the header", WithHeaderField(PcmWav(1, 44100, 1000), WAV_RATE, 4, 1000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.missing ? (dir / "nope.ogg").string() : WriteFile("bad.ogg", c.bytes);
        // A new capture for each case: most cases share one path, so a line left from the previous
        // case would satisfy the check.
        LogCapture log;
        EXPECT_EQ(AudioClip::LoadFile(path), nullptr);
        EXPECT_TRUE(log.ContainsSubstring("cannot load '" + path + "'"));
    }
    LogCapture log;
    // A directory exists but holds no sound data, so a test for existence alone would not catch
    // it.
    EXPECT_EQ(AudioClip::LoadFile(dir.string()), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("cannot load"));
}

// A header's length is no promise: a data chunk said to be 4 GB long sizes nothing.
TEST_F(AudioTest, AHeaderPromisingGigabytesLoadsOnlyWhatIsThere) {
    // 800 frames at 8000 are 0.1 s of real sound, whatever the patched size field claims.
    const std::string wav = WithHeaderField(PcmWav(1, 8000, 800), WAV_DATA_SIZE, 4, 0xFFFFFFF0u);
    LogCapture log;
    const auto clip = AudioClip::LoadFile(WriteFile("liar.wav", wav));
    // Both outcomes are allowed: the loader may refuse the file or keep what is there. The tiny
    // margin absorbs float rounding.
    if (clip) {
        EXPECT_LE(clip->Length(), 0.1f + 1e-6f);
    } else {
        EXPECT_TRUE(log.ContainsSubstring("cannot load"));
    }
}

// Damaged but recognisable files: whatever decodes may load, nothing may crash.
TEST_F(AudioTest, DamagedOggLoadsAtMostWhatIsThere) {
    std::ifstream in(ShippedSound("music.ogg"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the file could not be read, and guarantees that the cuts and the overwritten
    // range below lie within it.
    ASSERT_GT(whole.size(), 100000u);
    std::string scribbled = whole;
    // Overwrites every seventh byte in a stretch of 5000, 715 bytes in all, starting a third of
    // the way in. The headers stay intact, so decoding starts normally and meets the damage later.
    for (size_t i = whole.size() / 3; i < whole.size() / 3 + 5000; i += 7) scribbled[i] = '\x5a';
    const std::pair<const char*, std::string> cases[] = {
        {"cut short", whole.substr(0, whole.size() / 4)},
        {"scribbled over", scribbled},
        {"only the headers", whole.substr(0, 4000)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto clip = AudioClip::LoadFile(WriteFile("damaged.ogg", bytes));
        // Null is acceptable here. If a clip comes back, it may not be longer than the upper limit
        // used for the undamaged music.
        if (clip) {
            EXPECT_LE(clip->Length(), 60.0f);
        }
    }
}

TEST_F(AudioTest, OneShotsOverlapUpToThePoolSize) {
    const auto music = Music();
    // With room for 3 voices, four one-shots give counts of 2 after the second and 3 after both
    // the third and the fourth.
    AudioSource source(3);
    EXPECT_FALSE(source.IsPlaying());
    source.PlayOneShot(music);
    source.PlayOneShot(music);
    EXPECT_EQ(source.PlayingVoices(), 2);
    EXPECT_TRUE(source.IsPlaying());
    source.PlayOneShot(music);
    source.PlayOneShot(music);  // pool full: cuts the oldest instead of adding
    EXPECT_EQ(source.PlayingVoices(), 3);
    source.Stop();
    EXPECT_EQ(source.PlayingVoices(), 0);
    EXPECT_FALSE(source.IsPlaying());
}

// The looping music and the one-shot are separate voices, so the total stays at 2 when the main
// clip changes. The main voice comes first in `Voices()`, even though the one-shot started
// earlier, and its looping flag shows which clip it carries.
TEST_F(AudioTest, PlayReplacesTheMainVoiceOnly) {
    const auto music = Music();
    const auto win = AudioClip::LoadFile(ShippedSound("win.ogg"));
    ASSERT_NE(win, nullptr);
    AudioSource source;
    source.PlayOneShot(music);
    source.Play(music, true);
    ASSERT_EQ(source.PlayingVoices(), 2);
    ASSERT_FALSE(source.Voices().empty());
    EXPECT_TRUE(source.Voices().front().looping);

    source.Play(win, false);
    EXPECT_EQ(source.PlayingVoices(), 2);
    EXPECT_FALSE(source.Voices().front().looping);

    // A null clip stops the main voice without starting another.
    source.Play(nullptr, true);
    EXPECT_EQ(source.PlayingVoices(), 1);  // the one-shot plays on
}

TEST_F(AudioTest, VolumePitchAndMuteReachEveryVoiceIncludingPlayingOnes) {
    const auto music = Music();
    AudioSource source;
    // Asks for the voices on each call, so one started in between is checked too. The empty check
    // matters: a loop over no voices would pass without testing anything. A failed assertion
    // leaves just the lambda.
    auto expectAll = [&](float gain, float pitch) {
        const auto voices = source.Voices();
        ASSERT_FALSE(voices.empty());
        for (const auto& v : voices) {
            EXPECT_FLOAT_EQ(v.gain, gain);
            EXPECT_FLOAT_EQ(v.pitch, pitch);
        }
    };
    source.Play(music, true);
    source.PlayOneShot(music);

    source.SetVolume(0.5f);
    source.SetPitch(1.5f);
    expectAll(0.5f, 1.5f);

    source.SetMute(true);
    EXPECT_TRUE(source.Mute());
    EXPECT_FLOAT_EQ(source.Volume(), 0.5f);  // mute keeps the volume
    // Mute acts on the gain sent to the voices and leaves the pitch alone.
    expectAll(0.0f, 1.5f);

    source.SetVolume(0.25f);  // while muted: remembered, still silent
    EXPECT_TRUE(source.Mute());
    EXPECT_FLOAT_EQ(source.Volume(), 0.25f);
    source.PlayOneShot(music);  // a voice started while muted is muted too
    EXPECT_EQ(source.Voices().size(), 3u);
    expectAll(0.0f, 1.5f);

    source.SetMute(false);
    // The volume set during the mute takes effect now, also on the voice that was started in
    // silence.
    expectAll(0.25f, 1.5f);
}

// Each input goes to both setters, whose limits differ: 2.0 is cut to 1 as a volume but is a valid
// pitch. NaN needs its own rule, since comparisons with it are false and a plain clamp would let
// it through; it becomes silence and normal pitch.
TEST_F(AudioTest, SettingsAreClamped) {
    AudioSource source;
    struct Case {
        float in, volume, pitch;
    };
    const Case cases[] = {
        {0.3f, 0.3f, 0.3f},
        {-1.0f, 0.0f, AudioSource::kMinPitch},
        {0.0f, 0.0f, AudioSource::kMinPitch},
        {2.0f, 1.0f, 2.0f},
        {100.0f, 1.0f, AudioSource::kMaxPitch},
        {std::nanf(""), 0.0f, 1.0f},
        {INFINITY, 1.0f, AudioSource::kMaxPitch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        source.SetVolume(c.in);
        source.SetPitch(c.in);
        EXPECT_FLOAT_EQ(source.Volume(), c.volume);
        EXPECT_FLOAT_EQ(source.Pitch(), c.pitch);
    }
}

TEST_F(AudioTest, AVoiceKeepsItsClipAliveUntilStopped) {
    AudioSource source;
    auto clip = Music();
    // Observes the clip without owning it, so `expired()` tells when the last real owner lets go.
    const std::weak_ptr<AudioClip> watch = clip;
    source.PlayOneShot(clip);
    // Drops the test's own reference; from here the playing voice keeps the clip alive.
    clip.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(source.PlayingVoices(), 1);
    source.Stop();
    EXPECT_TRUE(watch.expired());
}

// Games run on machines without sound, so each call has to work with no device open. Settings are
// still remembered, while no voice comes into being.
TEST_F(AudioTest, WithoutADeviceEverythingIsASilentNoOp) {
    AudioDevice::Shutdown();
    ASSERT_FALSE(AudioDevice::IsOpen());
    // Zero stands for no open device.
    EXPECT_EQ(AudioDevice::Generation(), 0u);

    const auto clip = AudioClip::LoadFile(ShippedSound("touch.ogg"));
    ASSERT_NE(clip, nullptr);  // still decoded, so its length is known
    EXPECT_GT(clip->Length(), 0.0f);
    AudioSource source;
    source.PlayOneShot(clip);
    source.Play(clip, true);
    source.SetVolume(0.5f);
    source.SetPitch(2.0f);
    source.SetMute(true);
    source.Stop();
    EXPECT_EQ(source.PlayingVoices(), 0);
    EXPECT_TRUE(source.Voices().empty());
    EXPECT_FLOAT_EQ(source.Volume(), 0.5f);
    AudioDevice::Shutdown();  // twice is harmless
}

// The generation number lets a source or clip notice that its OpenAL objects belong to a device
// that is gone.
TEST_F(AudioTest, SourcesAndClipsSurviveTheDeviceGoingAway) {
    const uint64_t before = AudioDevice::Generation();
    auto oldClip = Music();
    auto source = std::make_unique<AudioSource>();
    source->Play(oldClip, true);
    source->PlayOneShot(oldClip);
    ASSERT_EQ(source->PlayingVoices(), 2);

    AudioDevice::Shutdown();
    // The voices ended with the device, though nobody called `Stop()`.
    EXPECT_EQ(source->PlayingVoices(), 0);
    ASSERT_TRUE(AudioDevice::Init());
    EXPECT_NE(AudioDevice::Generation(), before);

    source->Play(oldClip, true);  // its buffer died with the old device
    // An old clip stays silent on the new device and must be loaded again to be heard.
    EXPECT_EQ(source->PlayingVoices(), 0);
    source->Play(Music(), true);  // the same source works on the new one
    EXPECT_EQ(source->PlayingVoices(), 1);
    // Both are released while the new device is open, which covers cleaning up a clip whose buffer
    // belonged to the old one.
    source.reset();
    oldClip.reset();
}

// Every output mixes the same way: no limiter pass over the output, and voices that play a
// stereo clip straight to the two speakers.
TEST_F(AudioTest, EveryOutputMixesWithoutLimiterAndUnpannedVoices) {
    // The three ways to open an output share one signature, so the same checks run for each
    // through a function pointer.
    const struct {
        const char* name;
        bool (*open)();
    } outputs[] = {{"device", &AudioDevice::Init}, {"silent", &AudioDevice::InitSilent}, {"stepped", &AudioDevice::InitStepped}};
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        // Needed before each round: opening while a device is open keeps the present one, and the
        // next output would not be tested.
        AudioDevice::Shutdown();
        ASSERT_TRUE(output.open());
        // The wrapper's device is reached through the current OpenAL context, so the query sees
        // what was really opened.
        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        ASSERT_NE(device, nullptr);
        // Starts at -1, which is neither true nor false, so a query that writes nothing fails the
        // check.
        ALCint limiter = -1;
        alcGetIntegerv(device, ALC_OUTPUT_LIMITER_SOFT, 1, &limiter);
        EXPECT_EQ(limiter, ALC_FALSE);

        AudioSource source;
        source.Play(Music(), true);
        // Played both ways, because the main voice and the one-shots must each be unpanned.
        source.PlayOneShot(Music());
        const auto voices = source.Voices();
        ASSERT_EQ(voices.size(), 2u);
        for (const auto& v : voices) EXPECT_TRUE(v.unpanned);
        source.Stop();
    }
    AudioDevice::Shutdown();
}

// The silent output counts as open and runs voices like a real one, so code that waits for a sound
// to end behaves the same without speakers.
TEST_F(AudioTest, SilentOutputStillPlays) {
    AudioDevice::Shutdown();
    ASSERT_TRUE(AudioDevice::InitSilent());
    EXPECT_TRUE(AudioDevice::IsOpen());
    EXPECT_TRUE(AudioDevice::Init());  // already open: kept as it is
    AudioSource source;
    source.Play(Music(), false);
    EXPECT_EQ(source.PlayingVoices(), 1);
    source.Stop();
    AudioDevice::Shutdown();
}

}  // namespace
}  // namespace eng
