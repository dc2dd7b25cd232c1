#pragma once
#include <string>

// A canonical 16-bit PCM WAV, so the decoder meets files we know exactly: a
// soft sine, or silence (for effects that outlast any test, so "still playing"
// never depends on how fast the machine is).
enum class WavTone { Sine, Silence };
std::string PcmWav(int channels, int rate, int frames, WavTone tone = WavTone::Sine);
