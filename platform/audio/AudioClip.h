#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class AudioSource;
struct DecodedSound;

// A sound decoded once into an OpenAL buffer. Loaded while no device is open,
// it still knows its format and length but plays as silence.
class AudioClip {
public:
    // WAV, OGG/Vorbis or FLAC, mono or stereo. Nullptr (and a log line) when
    // the file is missing or cannot be decoded.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path);
    // Uploads samples decoded elsewhere (on the worker); on the main thread, like every OpenAL call.
    // `name` is only for the log.
    static std::shared_ptr<AudioClip> FromSound(const DecodedSound& sound, const std::string& name);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    float Length() const { return length; }  // seconds
    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }

private:
    friend class AudioSource;
    AudioClip(float lengthSeconds, int channelCount, int rate);
    // The buffer on the device that is open now, 0 if it belongs to none.
    unsigned int Buffer() const;

    float length;
    int channels;
    int sampleRate;
    unsigned int buffer = 0;
    uint64_t generation = 0;
};

}  // namespace eng
