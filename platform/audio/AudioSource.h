#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class AudioClip;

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
    };
    std::vector<VoiceState> Voices() const;

    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 8.0f;

private:
    struct Voice {
        unsigned int source = 0;
        uint64_t generation = 0;
        std::shared_ptr<AudioClip> clip;
        uint64_t startedAt = 0;  // order of starts, to find the oldest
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

    Voice main;
    std::vector<Voice> pool;
    uint64_t starts = 0;
    float volume = 1;
    float pitch = 1;
    bool muted = false;
};

}  // namespace eng
