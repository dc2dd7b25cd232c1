#include "platform/scene/AudioSourcePart.h"

#include "platform/resources/Resources.h"

namespace eng {

// What a background load reports back to: cleared when the part goes, so a clip
// that finishes decoding after its part was destroyed is simply dropped.
struct AudioSourcePart::LoadTicket {
    AudioSourcePart* part;
};

AudioSourcePart::AudioSourcePart(int voices) : source(voices) {}

AudioSourcePart::~AudioSourcePart() {
    if (ticket) ticket->part = nullptr;
}

void AudioSourcePart::LoadInBackground(const std::string& path) {
    if (ticket) ticket->part = nullptr;
    ticket = std::make_shared<LoadTicket>(LoadTicket{this});
    Resources::LoadClipInBackground(path, [ticket = ticket](std::shared_ptr<AudioClip> loaded) {
        if (ticket->part) ticket->part->FinishLoading(std::move(loaded));
    });
}

void AudioSourcePart::Wake() {
    awake = true;
    if (!ticket && playOnAwake && clip) source.Play(clip, loop);
}

void AudioSourcePart::FinishLoading(std::shared_ptr<AudioClip> loaded) {
    ticket.reset();
    clip = std::move(loaded);
    if (awake && playOnAwake && clip) source.Play(clip, loop);
}

}  // namespace eng
