#pragma once
#include <AL/alc.h>

#include <vector>

namespace eng {

// Context attributes for how the game mixes: plain sources, no effects. Appended to `base`
// (a device's own format attributes, if any); the list ends with its 0.
std::vector<ALCint> MixerAttributes(ALCdevice* device, std::vector<ALCint> base = {});

// Sets a new source up as a flat 2D voice: no position, no falloff, and a stereo clip goes
// straight to the left and right speakers.
void MakeFlatVoice(unsigned int source);

}  // namespace eng
