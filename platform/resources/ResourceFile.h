#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_RWops;

namespace eng {

struct RwopsCloser {
    void operator()(SDL_RWops* stream) const;
};
using RwopsPtr = std::unique_ptr<SDL_RWops, RwopsCloser>;

// A packaged resource file is never larger than this; anything bigger is not ours.
inline constexpr size_t kMaxResourceBytes = 64u << 20;

// Every read of a packaged resource goes through SDL's file API, so that the same
// code reads a folder on a desktop and the assets inside a phone's APK.
// Null when the file cannot be opened.
RwopsPtr OpenResourceFile(const std::string& file);
// A stream over bytes that outlive it (already read, or built into the program).
RwopsPtr MemoryStream(const void* data, size_t size);
// The whole file; nullopt when it cannot be opened or read, or is over `maxBytes`.
std::optional<std::vector<uint8_t>> ReadResourceFile(const std::string& file, size_t maxBytes = kMaxResourceBytes);

}  // namespace eng
