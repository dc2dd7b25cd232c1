#pragma once
#include <cstdint>
#include <functional>
#include <memory>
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

// The screen pixels a thumbnail is drawn on: its display copy needs no more.
struct DisplayBox {
    float width = THUMB_DISPLAY_WIDTH;
    float height = THUMB_DISPLAY_HEIGHT;
};

// A body that does not decode never replaces a cached picture; the cached one is shown instead.
PictureResult ProcessDownload(const std::vector<uint8_t>& body, const std::string& cachePath, DisplayBox box = {});
// The same work in steps (the decode, the encode, the cache file, the display copy), for
// Jobs::SubmitSteps: each call does the next and says whether another is left; `result` holds
// what ProcessDownload returns once none is.
std::function<bool()> ProcessDownloadInSteps(std::vector<uint8_t> body, std::string cachePath, DisplayBox box,
                                             std::shared_ptr<PictureResult> result);
// The file is there and holds a picture: what a puzzle needs to start.
bool PictureFileDecodes(const std::string& path);
// Removes a cached picture that is there but does not decode (with a log line); true when it did.
bool RemoveIfDamaged(const std::string& cachePath);
// The cached picture's display copy, if the file is there and decodes.
std::optional<eng::Image> LoadCachedDisplay(const std::string& cachePath, DisplayBox box = {});
// What a box of that size shows of the picture (cover-cropped, centred, as the renderer
// crops it), shrunk to the box or to THUMB_DISPLAY_WIDTH x THUMB_DISPLAY_HEIGHT,
// whichever is smaller; never enlarged.
eng::Image DisplayCopy(const eng::Image& picture, DisplayBox box = {});
