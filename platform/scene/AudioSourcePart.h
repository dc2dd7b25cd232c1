#pragma once
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Part.h"

namespace eng {

class AudioClip;

// An audio source in the scene: a pool of voices sharing one gain, pitch and
// mute flag, with an optional sound of its own played when it wakes up: a clip, or a
// long file streamed a piece at a time (music), which starts once the first frame is up.
class AudioSourcePart final : public Part {
public:
    explicit AudioSourcePart(int voices = AudioSource::kDefaultVoices);

    AudioSource source;
    std::shared_ptr<AudioClip> clip;
    std::string streamFile;  // streamed instead of a clip when set
    bool loop = false;
    bool playOnAwake = false;

    // The object has come to life: play its sound if it has one to play on waking.
    void Wake();
};

}  // namespace eng
