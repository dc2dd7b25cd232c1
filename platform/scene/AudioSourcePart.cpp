/*
 * Starts the part's own sound on waking, where a stream file wins over a clip if both are set.
 */
#include "platform/scene/AudioSourcePart.h"

namespace eng {

AudioSourcePart::AudioSourcePart(int voices) : source(voices) {}

void AudioSourcePart::Wake() {
    if (!playOnAwake) return;
    if (!streamFile.empty()) {
        source.Stream(streamFile, loop);
    } else if (clip) {
        source.Play(clip, loop);
    }
}

}  // namespace eng
