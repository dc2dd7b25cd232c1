/*
 * Builds a WAV file in memory, header first and then the samples, with each number written low
 * byte first as the format asks.
 */
#include "support/TestSounds.h"

#include <cmath>
#include <cstdint>

std::string PcmWav(int channels, int rate, int frames, WavTone tone) {
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xff));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes per sample: 100 stereo frames make 400 data bytes, and the RIFF size field then
    // holds 436.
    const uint32_t dataSize = static_cast<uint32_t>(frames) * static_cast<uint32_t>(channels) * 2;
    bytes += "RIFF";
    u32(36 + dataSize);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    bytes += "data";
    u32(dataSize);
    if (tone == WavTone::Silence) {
        bytes.append(dataSize, '\0');
        return bytes;
    }
    // Counts samples, not frames, so in stereo the two channels take alternate points of one sine.
    for (int i = 0; i < frames * channels; ++i) {
        const double v = 8000.0 * std::sin(i * 0.05);
        // Goes through int16_t because converting a negative double straight to an unsigned type
        // is undefined.
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return bytes;
}
