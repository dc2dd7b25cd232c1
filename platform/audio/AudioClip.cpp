/*
 * Turns decoded 16-bit samples into an OpenAL buffer and ties it to the device generation it was
 * made under. Loading from a path decodes first and then takes the same route as samples decoded
 * elsewhere. From then on the buffer is used or deleted only while that generation is still the
 * current one.
 */
#include "platform/audio/AudioClip.h"

#include <AL/al.h>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundFileDecoder.h"
#include "platform/core/Log.h"

namespace eng {
namespace {

ALenum FormatFor(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// 0 when the upload fails; the caller logs.
ALuint Upload(const DecodedSound& sound) {
    // OpenAL keeps an error until it is read, so an older one is cleared here or it would be
    // blamed on this upload.
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) return 0;
    // The size is in bytes: 2000 samples of two bytes each make 4000. OpenAL copies them, so the
    // decoded sound may go afterwards.
    alBufferData(name, FormatFor(sound.channels), sound.samples.data(),
                 static_cast<ALsizei>(sound.samples.size() * sizeof(int16_t)), sound.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

}  // namespace

AudioClip::AudioClip(float lengthSeconds, int channelCount, int rate)
    : length(lengthSeconds), channels(channelCount), sampleRate(rate) {}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path) {
    std::string error;
    const auto sound = DecodeSoundFile(path, error);
    if (!sound) {
        LogError("Audio: cannot load '" + path + "': " + error);
        return nullptr;
    }
    return FromSound(*sound, path);
}

std::shared_ptr<AudioClip> AudioClip::FromSound(const DecodedSound& sound, const std::string& name) {
    const float seconds = static_cast<float>(sound.Frames()) / static_cast<float>(sound.sampleRate);
    std::shared_ptr<AudioClip> clip(new AudioClip(seconds, sound.channels, sound.sampleRate));
    const uint64_t generation = AudioDevice::Generation();
    // Such a clip keeps generation 0, so it stays silent even if a device opens later.
    if (generation == 0) return clip;
    clip->buffer = Upload(sound);
    if (clip->buffer == 0) {
        LogError("Audio: OpenAL refused the samples of '" + name + "'");
        return nullptr;
    }
    clip->generation = generation;
    return clip;
}

AudioClip::~AudioClip() {
    // After a reopen the same number may name another clip's buffer, so a stale one is left alone.
    if (Buffer() != 0) alDeleteBuffers(1, &buffer);
}

unsigned int AudioClip::Buffer() const {
    return generation != 0 && generation == AudioDevice::Generation() ? buffer : 0;
}

}  // namespace eng
