/*
 * Reads whole resource files through SDL's stream API. A stream is owned by a smart pointer whose
 * deleter closes it, so every return path of the reader releases the file. The reader first checks
 * the size the stream reports, then counts the bytes it really gets against the same cap.
 */
#include "platform/resources/ResourceFile.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace eng {

void RwopsCloser::operator()(SDL_RWops* stream) const {
    if (stream) SDL_RWclose(stream);
}

RwopsPtr OpenResourceFile(const std::string& file) { return RwopsPtr(SDL_RWFromFile(file.c_str(), "rb")); }

RwopsPtr MemoryStream(const void* data, size_t size) {
    // SDL takes the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT32_MAX)) return nullptr;
    return RwopsPtr(SDL_RWFromConstMem(data, static_cast<int>(size)));
}

std::optional<std::vector<uint8_t>> ReadResourceFile(const std::string& file, size_t maxBytes) {
    const RwopsPtr stream = OpenResourceFile(file);
    if (!stream) return std::nullopt;
    // The size is only a hint (an APK's compressed asset may not know it); reading stops at the cap either way.
    const Sint64 size = SDL_RWsize(stream.get());
    if (size > static_cast<Sint64>(maxBytes)) {
        LogError("Resource " + file + " is larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    // An unknown size is negative: it passes the check above and must not reach the cast to
    // size_t.
    if (size > 0) bytes.reserve(static_cast<size_t>(size));
    uint8_t chunk[64 * 1024];
    for (;;) {
        const size_t got = SDL_RWread(stream.get(), chunk, 1, sizeof chunk);
        if (got == 0) break;
        if (bytes.size() + got > maxBytes) {
            LogError("Resource " + file + " is larger than " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

}  // namespace eng
