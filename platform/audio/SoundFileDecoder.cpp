#include "platform/audio/SoundFileDecoder.h"

#include "platform/audio/SoundFileStream.h"

namespace eng {
namespace {

// Clips are decoded whole into memory; anything longer is a mistake, not a clip.
constexpr int64_t kMaxSeconds = 600;
constexpr sf_count_t kChunkFrames = 4096;

std::string TooLong() { return "longer than " + std::to_string(kMaxSeconds) + " s"; }

// Reads to the end rather than trusting the header's frame count, which only sizes the
// first allocation when it is within the limit.
bool ReadAll(SNDFILE* file, const SF_INFO& info, DecodedSound& out, std::string& error) {
    const int64_t maxFrames = kMaxSeconds * info.samplerate;
    if (info.frames > maxFrames) {
        error = TooLong();
        return false;
    }
    if (info.frames > 0) out.samples.reserve(static_cast<size_t>(info.frames * info.channels));
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_short(file, chunk.data(), kChunkFrames);
        if (got <= 0) break;
        out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
        if (out.Frames() > maxFrames) {
            error = TooLong();
            return false;
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        error = sf_strerror(file);
        return false;
    }
    if (out.samples.empty()) {
        error = "no audio in it";
        return false;
    }
    return true;
}

}  // namespace

std::optional<DecodedSound> DecodeSoundFile(const std::string& path, std::string& error) {
    const auto file = SoundFileStream::Open(OpenResourceFile(path), error);
    if (!file) return std::nullopt;
    const SF_INFO& info = file->Info();
    DecodedSound sound;
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    if (!ReadAll(file->Handle(), info, sound, error)) return std::nullopt;
    return sound;
}

}  // namespace eng
