#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A whole sound file as interleaved 16-bit samples.
struct DecodedSound {
    std::vector<int16_t> samples;
    int channels = 0;
    int sampleRate = 0;
    int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Reads WAV, OGG/Vorbis, FLAC (whatever libsndfile knows), mono or stereo, through SDL's file API.
// On failure returns nothing and says why in `error`.
std::optional<DecodedSound> DecodeSoundFile(const std::string& path, std::string& error);

}  // namespace eng
