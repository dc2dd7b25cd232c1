#pragma once
#include <future>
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

    // Decodes `path` on a worker thread; the clip plays once it is ready if the part has woken up.
    void LoadInBackground(const std::string& path);
    // The object has come to life: play now, or as soon as the clip is decoded.
    void Wake();
    // Called once per frame by the engine: starts sources whose clip has finished decoding.
    static void PollPending();

private:
    void FinishLoading();
    std::future<std::shared_ptr<AudioClip>> pending;
    bool awake = false;
};

}  // namespace eng
