#include "platform/audio/MixerAttributes.h"

#include <AL/al.h>
#include <AL/alext.h>

namespace eng {

std::vector<ALCint> MixerAttributes(ALCdevice* device, std::vector<ALCint> base) {
    // Without auxiliary sends OpenAL Soft sizes its voices smaller. An OpenAL without effects
    // (the browser's) refuses a context asked for an attribute it does not know.
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE) base.insert(base.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
    // The limiter runs a compressor over every output sample, about a third of what the mixer
    // costs while the music plays. The assets leave headroom: the music peaks at -7.8 dBFS, the
    // effects at -3 dBFS, so only a loud effect landing on a loud bar of music can reach full
    // scale, and then a few samples are clipped.
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE)
        base.insert(base.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    base.push_back(0);
    return base;
}

void MakeFlatVoice(unsigned int source) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    // Unpanned: a stereo clip's channels are not placed as virtual speakers, which is both
    // truer to the recording and cheaper to mix.
    if (alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE)
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
}

}  // namespace eng
