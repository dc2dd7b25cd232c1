#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SoundStreamReader;

// The long sounds (the music) play on an output of their own, apart from OpenAL's mixer: its
// device buffer holds kBufferFrames, and the output's own thread decodes each buffer as the
// device asks for it. While only music sounds, that thread wakes a few times a second, OpenAL's
// mixer sleeps (nothing heard on it), and the game's loop never wakes for the music. The effects
// keep OpenAL's short period, so they are heard as soon as they are played.
//
// The output exists only once enabled; without it (the browser, no audio device) the music
// streams through OpenAL as before. Every call here is the main thread's; the device is opened
// and closed on a thread of its own, since closing may wait for the sound server.
class MusicOutput {
public:
    static constexpr int kRate = 44100;
    // 186 ms at kRate: what a change of the music's volume waits at most to be heard.
    static constexpr int kBufferFrames = 8192;

    enum class Mode {
        Device,   // the platform's audio output, through SDL (opened with the first track)
        Stepped,  // no device: plays only as far as Advance says (tests)
    };
    // Tracks played from now on go to this output; false where it cannot exist (the browser).
    static bool Enable(Mode mode);
    // Closes the device and drops every track (they read as ended).
    static void Disable();
    static bool Enabled();
    // The output plays: enabled, with a device (or stepped), something heard on it, not paused.
    // The device opens or closes to match soon after; while it should not play it gives silence.
    static bool Playing();

    // Out of sight: every track holds where it is. Set along with AudioDevice::SetPaused.
    static void SetPaused(bool paused);
    // No track is heard (all at volume 0, or none): held like paused, so the device is closed
    // and its threads gone until a track is heard again.
    static void SetIdle(bool idle);

    // Stepped only: plays `seconds` of the tracks, as a speaker would have, unless held; what
    // was played (kRate stereo) is appended to `heard` if given.
    static void Advance(double seconds, std::vector<int16_t>* heard = nullptr);

    // One stream playing on the output, until this handle goes.
    class Track {
    public:
        ~Track();
        Track(const Track&) = delete;
        Track& operator=(const Track&) = delete;
        void SetGain(float gain);
        float Gain() const;
        // Played to the end of a file that does not loop, its file failed (Error says why), or
        // the output was disabled.
        bool Ended() const;
        std::string Error() const;
        int64_t FramesDecoded() const;
        int Loops() const;
        // Samples held for it: the decoding scratch and the resampler's, and a share of the device buffer.
        size_t HeldBytes() const;

        struct State;

    private:
        friend class MusicOutput;
        explicit Track(std::shared_ptr<State> s) : state(std::move(s)) {}
        std::shared_ptr<State> state;
    };
    // Plays `reader` from where it is, taking it. Null, leaving `reader` with the caller, when the
    // output is not enabled or its device does not open: the caller streams through OpenAL then.
    static std::unique_ptr<Track> Play(std::unique_ptr<SoundStreamReader>& reader, float gain);
};

}  // namespace eng
