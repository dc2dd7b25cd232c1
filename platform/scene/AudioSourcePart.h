#pragma once
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/scene/Part.h"

namespace eng {

class AudioClip;

// An audio source in the scene: a pool of voices sharing one gain, pitch and
// mute flag, with an optional clip of its own (music) played when it wakes up.
// A long clip may decode in the background so that it never delays the first frame.
class AudioSourcePart : public Part {
public:
    explicit AudioSourcePart(int voices = AudioSource::kDefaultVoices);
    ~AudioSourcePart() override;

    AudioSource source;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;

    // Decodes `path` on the background worker; the clip plays once it is ready if the part has woken up.
    void LoadInBackground(const std::string& path);
    // The object has come to life: play now, or as soon as the clip is decoded.
    void Wake();

private:
    struct LoadTicket;
    void FinishLoading(std::shared_ptr<AudioClip> loaded);
    std::shared_ptr<LoadTicket> ticket;  // set while a background load is under way
    bool awake = false;
};

}  // namespace eng
