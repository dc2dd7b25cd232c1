// Streamed sound on OpenAL's real mixer, stepped: a silent loopback output that plays only as far
// as the test says, so the buffer queue fills, drains and refills as it would on a speaker, with
// the real decoder on real files and no waiting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/StreamQueue.h"
#include "platform/core/Log.h"
#include "support/AudioDeviceTest.h"
#include "support/TestSounds.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Frames per second of the generated tones, and the factor that turns seconds into expected frame
// counts below: Tone(1.3) holds 10400 mono frames.
constexpr int kRate = 8000;
constexpr double kStep = 0.1;  // seconds of sound between two frames' refills

// The macro has to expand to a string literal, because the path is joined to it by
// adjacent-literal concatenation.
std::string ShippedMusic() { return JIGSAW_TEST_SOURCE_RESOURCES "/Sounds/music.ogg"; }

// Opened as binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string rather than an error.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MusicStream : public SteppedAudioDeviceTest {
protected:
    // Each call uses the name tone.wav, so a test that needs two different files at once names
    // them itself.
    std::string Tone(double seconds) {
        return WriteFile("tone.wav", PcmWav(1, kRate, static_cast<int>(seconds * kRate)));
    }

    // Plays `seconds` of sound with a frame's refill every kStep, checking the queue never grows.
    void PlayFor(AudioSource& source, double seconds) {
        // Adding 0.1 repeatedly is inexact, so a call may play one step more than asked: ten
        // additions stay just below 1.0, and PlayFor(source, 1.0) runs eleven steps.
        for (double t = 0; t < seconds; t += kStep) {
            // Sound plays first and the refill follows, as after a real frame. A stream that has
            // not started yet gets its start from the first service call here, so tests may call
            // PlayFor straight after Stream.
            AudioDevice::Advance(kStep);
            AudioSource::ServiceStreams(true);
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_LE(source.Streaming().queuedBuffers, StreamQueue::kBuffers);
        }
    }

};

TEST_F(MusicStream, WaitsUntilAllowedThenLoopsAndRefillsFromAFewBuffers) {
    AudioSource source;
    source.Stream(Tone(1.3), true);
    EXPECT_EQ(AudioSource::ServiceStreams(false), 0) << "waiting for the first frame, it asks for the next one";
    EXPECT_TRUE(source.Streaming().waiting);
    EXPECT_FALSE(source.IsPlaying());

    EXPECT_DOUBLE_EQ(AudioSource::ServiceStreams(true), StreamQueue::kRefillSeconds)
        << "the loop must come back while two buffers are still queued";
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Streaming().queuedBuffers, StreamQueue::kBuffers);
    ASSERT_TRUE(source.Voices().front().looping);

    PlayFor(source, 10.0);
    const auto state = source.Streaming();
    EXPECT_TRUE(source.IsPlaying());
    // 10 / 1.3 is about 7.7, so seven whole passes must have ended.
    EXPECT_GE(state.loops, 7) << "10 s of a 1.3 s file";
    EXPECT_GE(state.framesDecoded, 10 * kRate) << "refilled as it played";
    // What was decoded is at most what was played plus one full queue that is still to be heard.
    EXPECT_LE(state.framesDecoded, static_cast<int64_t>((10.0 + StreamQueue::kBuffers * StreamQueue::kBufferSeconds) * kRate))
        << "never more than the queue ahead of the speaker";
}

// Unlike PlayFor, this advances by exactly the time the last service call returned, the latest
// moment a refill may come. Playing is checked before the next service call, since that call would
// restart a dry source and hide the gap.
TEST_F(MusicStream, RefilledOnlyAsOftenAsItAsksItNeverRunsDry) {
    AudioSource source;
    source.Stream(Tone(1.3), true);
    double within = AudioSource::ServiceStreams(true);
    for (int i = 0; i < 20; ++i) {
        AudioDevice::Advance(within);
        EXPECT_TRUE(source.IsPlaying()) << "after " << i << " refills";
        within = AudioSource::ServiceStreams(true);
        EXPECT_GE(source.Streaming().queuedBuffers, StreamQueue::kBuffers - 1);
    }
}

TEST_F(MusicStream, AFileThatDoesNotLoopPlaysToItsEndAndStops) {
    AudioSource source;
    source.Stream(Tone(1.3), false);
    // Well past the 1.3 s of the file, so the queue has played out and later service calls have
    // seen the end.
    PlayFor(source, 3.0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(source.Streaming().streaming);
    EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true))) << "nothing left to wake for";
}

TEST_F(MusicStream, StopAndAnotherSoundEndTheStream) {
    AudioSource source;
    source.Stream(Tone(1.3), true);
    PlayFor(source, 0.5);
    source.Stop();
    EXPECT_FALSE(source.Streaming().streaming);
    PlayFor(source, 1.0);
    EXPECT_FALSE(source.IsPlaying()) << "no refill starts it again";

    source.Stream(Tone(1.3), true);
    // Stopped while still waiting for its first service call. PlayFor then passes true, which
    // would start the stream if Stop had left it pending.
    source.Stop();
    PlayFor(source, 1.0);
    EXPECT_FALSE(source.IsPlaying()) << "a stream stopped before it started never starts";
}

TEST_F(MusicStream, APausedOutputHoldsTheStreamAndNeedsNoRefill) {
    AudioSource source;
    source.Stream(Tone(1.3), true);
    PlayFor(source, 1.0);
    const int64_t before = source.Streaming().framesDecoded;

    AudioDevice::SetPaused(true);
    // Fifty steps make 5 s, the same span that runs an unserviced source dry in the stall test
    // below. Infinity means the loop has no refill to wake for.
    for (int i = 0; i < 50; ++i) {
        AudioDevice::Advance(kStep);
        EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true)));
    }
    EXPECT_EQ(source.Streaming().framesDecoded, before) << "nothing played, nothing decoded";
    // A paused output is not a stopped source: it still counts as playing, so it can go on without
    // a new Stream call.
    EXPECT_TRUE(source.IsPlaying());

    AudioDevice::SetPaused(false);
    PlayFor(source, 1.0);
    EXPECT_GT(source.Streaming().framesDecoded, before);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(MusicStream, ASourceThatRanDryWhileNobodyRefilledStartsAgain) {
    AudioSource source;
    source.Stream(Tone(1.3), true);
    AudioSource::ServiceStreams(true);
    AudioDevice::Advance(5.0);  // a long stall of the main thread: every buffer played out
    EXPECT_FALSE(source.IsPlaying());
    // One service call both fills the queue again and restarts the source.
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Streaming().queuedBuffers, StreamQueue::kBuffers);
}

TEST_F(MusicStream, MemoryHeldIsTheBuffersWhateverTheFileLength) {
    AudioSource shortOne;
    AudioSource longOne;
    shortOne.Stream(WriteFile("short.wav", PcmWav(1, kRate, 3 * kRate)), true);
    longOne.Stream(WriteFile("long.wav", PcmWav(1, kRate, 300 * kRate)), true);
    AudioSource::ServiceStreams(true);
    // One mono 16-bit buffer: its seconds times 8000 frames times 2 bytes.
    const size_t perBuffer = static_cast<size_t>(StreamQueue::kBufferSeconds * kRate) * sizeof(int16_t);
    EXPECT_EQ(shortOne.Streaming().heldBytes, longOne.Streaming().heldBytes);
    EXPECT_EQ(longOne.Streaming().heldBytes, (StreamQueue::kBuffers + 1) * perBuffer) << "the buffers and one scratch";

    // The shipped track, 48 s of 44.1 kHz stereo (8 MiB decoded whole), played past its end.
    AudioSource music;
    music.Stream(ShippedMusic(), true);
    AudioSource::ServiceStreams(true);
    const size_t held = music.Streaming().heldBytes;
    EXPECT_LE(held, 450'000u);
    // 50 s of a 48 s track crosses its end once, hence exactly one loop, and going back to the
    // start must not change the memory held.
    PlayFor(music, 50.0);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.Streaming().loops, 1);
    EXPECT_EQ(music.Streaming().heldBytes, held);
}

TEST_F(MusicStream, FilesThatAreNoSoundSayWhyAndPlayNothing) {
    const std::string whole = ReadWhole(ShippedMusic());
    // Makes sure the track was really read, so that its first 4000 bytes are a true fragment.
    ASSERT_GT(whole.size(), 100000u);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "hello, this is just text\n"},
        {"only the headers", whole.substr(0, 4000)},
        {"no frames", PcmWav(1, kRate, 0)},
        {"six channels", PcmWav(6, kRate, kRate)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const std::string path = WriteFile("bad.ogg", bytes);
        // A fresh capture for each case: they all share the path bad.ogg, so an earlier case's
        // message would otherwise satisfy this one's check.
        LogCapture log;
        AudioSource source;
        source.Stream(path, true);
        EXPECT_TRUE(std::isinf(AudioSource::ServiceStreams(true)));
        EXPECT_TRUE(log.ContainsSubstring("cannot stream '" + path + "'"));
        EXPECT_FALSE(source.IsPlaying());
    }
    LogCapture log;
    AudioSource source;
    source.Stream((dir / "missing.ogg").string(), true);
    AudioSource::ServiceStreams(true);
    EXPECT_TRUE(log.ContainsSubstring("cannot stream"));
}

// Damaged but recognisable tracks: what decodes plays and loops; a fault stops the music with a
// line that says why; nothing crashes.
TEST_F(MusicStream, DamagedTracksPlayWhatIsThereOrStopAndSaySo) {
    const std::string whole = ReadWhole(ShippedMusic());
    std::string scribbled = whole;
    // Overwrites every seventh byte over a 5000-byte span, 715 bytes in all, starting a third of
    // the way in. The start of the file stays intact, so the track still opens and the damage is
    // met during playback.
    for (size_t i = whole.size() / 3; i < whole.size() / 3 + 5000; i += 7) scribbled[i] = '\x5a';
    struct Case {
        const char* what;
        std::string bytes;
        int loopsIn25s;
    };
    // An eighth of the 48 s track is roughly 6 s, so 25 s must loop it at least once. The
    // scribbled track keeps its full length and need not reach its end in that time, so zero loops
    // are enough.
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() / 8), 1},
        {"scribbled over", scribbled, 0},
    };
    for (const auto& [what, bytes, loops] : cases) {
        SCOPED_TRACE(what);
        LogCapture log;
        AudioSource source;
        source.Stream(WriteFile("damaged.ogg", bytes), true);
        PlayFor(source, 25.0);
        // Both outcomes are accepted, because how far a decoder gets through damage is not fixed.
        // Only a silent stop fails.
        if (source.IsPlaying()) {
            EXPECT_GE(source.Streaming().loops, loops) << "a short piece plays again from its start";
        } else {
            EXPECT_TRUE(log.ContainsSubstring("stops streaming")) << "a stop says why";
        }
    }
}

}  // namespace
}  // namespace eng
