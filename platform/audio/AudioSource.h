#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/MusicOutput.h"

namespace eng {

class AudioClip;
class StreamQueue;

// A few OpenAL voices that share one volume, pitch and mute flag: a main voice
// for Play (music, loops) and a pool for PlayOneShot so effects overlap.
// Voices are made on first use, so a source can live before, without or after
// the device; with no device every call is a silent no-op.
class AudioSource {
public:
    static constexpr int kDefaultVoices = 8;
    static constexpr int kMaxVoices = 64;

    // `oneShotVoices` is the pool size for PlayOneShot, kept within 1..kMaxVoices.
    explicit AudioSource(int oneShotVoices = kDefaultVoices);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Plays on an idle pool voice; with all busy, cuts the one started first.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip);
    // Replaces what the main voice plays; a null clip just stops it.
    void Play(const std::shared_ptr<AudioClip>& clip, bool loop);
    // Replaces what the main voice plays with the sound file at `path`, decoded a piece at a
    // time as it plays (the music). It starts in the first ServiceStreams that allows it, on the
    // music's own output where that is enabled (and then at its own pitch), else through OpenAL.
    void Stream(const std::string& path, bool loop);
    // Stops every voice.
    void Stop();

    void SetVolume(float volume);  // clamped to 0..1
    float Volume() const { return volume; }
    void SetPitch(float pitch);  // clamped to kMinPitch..kMaxPitch
    float Pitch() const { return pitch; }
    // Silences without forgetting the volume.
    void SetMute(bool mute);
    bool Mute() const { return muted; }

    int PlayingVoices() const;
    bool IsPlaying() const { return PlayingVoices() > 0; }

    // What OpenAL has for each voice made so far (the main voice first once it
    // has played); for diagnostics and tests.
    struct VoiceState {
        bool playing = false;
        bool looping = false;
        float gain = 0;
        float pitch = 0;
        bool unpanned = false;  // a stereo clip's channels go straight to the speakers
    };
    std::vector<VoiceState> Voices() const;

    // What the main voice's stream holds; all zero when it streams nothing.
    struct StreamState {
        bool waiting = false;  // asked for, not started yet
        bool streaming = false;
        bool ownOutput = false;  // on the music's output, decoded there: no buffers queued here
        int queuedBuffers = 0;
        size_t heldBytes = 0;
        int64_t framesDecoded = 0;
        int loops = 0;
    };
    StreamState Streaming() const;

    // Starts the streams asked for (once `mayStart`: the first frame has been presented) and
    // refills every streaming source; once per frame on the thread that makes the OpenAL calls.
    // Returns the seconds within which it must run again so that no stream runs dry (0 while a
    // stream waits to start, infinity when none plays or the output is paused).
    static double ServiceStreams(bool mayStart);

    // Something of this source can be heard on OpenAL's mixer: a voice or a stream queued on it,
    // playing at a volume above 0 (or, when `waitingHeard`, a stream waiting to start there).
    bool HeardOnMixer(bool waitingHeard = true) const;
    // Its stream plays (or, when `waitingHeard`, waits to play) on the music's output at a volume above 0.
    bool HeardOnMusicOutput(bool waitingHeard = true) const;

    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 8.0f;

private:
    struct Voice {
        unsigned int source = 0;
        uint64_t generation = 0;
        std::shared_ptr<AudioClip> clip;
        std::unique_ptr<StreamQueue> stream;
        uint64_t startedAt = 0;  // order of starts, to find the oldest
    };
    struct WaitingStream {
        std::string path;
        bool loop = false;
    };

    bool Live(const Voice& voice) const;
    bool Ready(Voice& voice);
    void Start(Voice& voice, const std::shared_ptr<AudioClip>& clip, bool loop);
    static void Silence(Voice& voice);
    static void Release(Voice& voice);
    bool Playing(const Voice& voice) const;
    Voice& PickOneShotVoice();
    float EffectiveGain() const { return muted ? 0.0f : volume; }
    void ApplyGain();
    void ApplyPitch();
    template <class F>
    void ForEachLive(F&& f);
    double ServiceStream(bool mayStart);
    void StartStream();
    void EndStream();
    void EndTrack();
    // Seconds until the last clip playing once on a voice of this source has been played out
    // (infinity when none plays, or none is heard).
    double EffectEndsWithin() const;
    void WakeIfHeard() const;
    static double SettleOutput(bool mayStart);

    Voice main;
    std::unique_ptr<MusicOutput::Track> track;  // the main voice's stream, on the music's output
    std::unique_ptr<WaitingStream> waiting;
    std::string streamPath;  // for the log
    bool streamLoops = false;
    std::vector<Voice> pool;
    uint64_t starts = 0;
    float volume = 1;
    float pitch = 1;
    bool muted = false;
};

}  // namespace eng
