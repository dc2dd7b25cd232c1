#pragma once
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Part.h"

namespace eng {

class AudioClip;

// An audio source in the scene: a pool of voices sharing one gain, pitch and
// mute flag, with an optional clip of its own (music) played when it wakes up.
class AudioSourcePart : public Part {
public:
    explicit AudioSourcePart(int voices = AudioSource::kDefaultVoices) : source(voices) {}
    AudioSource source;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
};

}  // namespace eng
