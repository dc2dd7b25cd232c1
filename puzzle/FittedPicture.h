#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/image/Image.h"

// The puzzle's picture as the board shows it: the stored photo cropped to the board's aspect and
// resampled to the board's exact pixels. Decoding and resampling a photo costs tens of ms, so
// the last picture made is kept in the data folder ("fitted-picture.rgba", one picture: the
// puzzle being played) and read back as it is when the same photo is shown at the same size
// again, as when the game is started again into its puzzle.

// Identifies what a picture was made from: the photo's bytes and the sizes asked for.
struct FitRequest {
    uint64_t sourceHash = 0;  // FNV-1a of its bytes
    uint64_t sourceSize = 0;
    std::pair<int, int> boardPixels;  // the box the photo was decoded for
    std::pair<int, int> size;         // the picture's size
};

FitRequest FitRequestFor(std::span<const uint8_t> photo, std::pair<int, int> boardPixels, std::pair<int, int> size);

// The kept picture made for exactly this request, read from `path`; nothing otherwise.
std::optional<eng::Image> ReadFittedPicture(const std::string& path, const FitRequest& request);
// Keeps the picture for later starts; false (and a log line) when it cannot be written.
bool WriteFittedPicture(const std::string& path, const FitRequest& request, const eng::Image& picture);
// "fitted-picture.rgba" in the data folder.
std::string FittedPicturePath();

// A picture for the board: the kept one when it was made for exactly this, else the photo decoded
// and fitted to `size` (DecodeImageForResample, then ResizeToCover; a size that cannot be made
// gives the decoded photo whole). Nothing when the photo does not decode.
struct Fitted {
    eng::Image picture;
    FitRequest request;
    bool madeAnew = false;  // not the kept copy
};
std::optional<Fitted> FitPicture(std::span<const uint8_t> photo, std::pair<int, int> boardPixels,
                                 std::pair<int, int> size);
// Keeps a picture made anew for the next start, in a job on the worker (a copy of its pixels).
void KeepFittedPicture(const Fitted& fitted);
