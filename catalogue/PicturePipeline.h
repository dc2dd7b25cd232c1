#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.h"

// The heavy half of a finished picture download, run off the main thread:
// decode, re-encode into the picture cache, and a display-size copy.
struct PictureResult {
    bool decoded = false;  // the body was a picture; the cache file now holds it
    bool cached = false;   // a cache file is there afterwards (new or old)
    std::optional<eng::Image> display;
};

// Thumbnails keep copies of at most this size.
inline constexpr int THUMB_DISPLAY_WIDTH = 480;
inline constexpr int THUMB_DISPLAY_HEIGHT = 360;

// A body that does not decode never replaces a cached picture; the cached one is shown instead.
PictureResult ProcessDownload(const std::vector<uint8_t>& body, const std::string& cachePath);
// The file is there and holds a picture: what a puzzle needs to start.
bool PictureFileDecodes(const std::string& path);
// The cached picture's display copy, if the file is there and decodes.
std::optional<eng::Image> LoadCachedDisplay(const std::string& cachePath);
// Shrinks to fit the display size, keeping the aspect; never enlarges.
eng::Image DisplayCopy(const eng::Image& picture);
