#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/image/Image.h"

// The first puzzle's picture made ahead, on the start-up thread while the window is made,
// instead of in the set-up while the player waits for the first frame: read from the fitted
// copy kept by the last start, or decoded and fitted to the board. One slot: filled before the
// scene loads (the start-up thread is joined first), emptied by the set-up.

// Makes the stored puzzle's picture for its board on a screen `screenHeight` pixels high.
// Does nothing when there is no such picture or it does not decode (the set-up says so).
void PrefetchPuzzlePicture(int screenHeight);

// The picture made ahead when it is the one at `path`, decoded for a board of `boardPixels` and
// fitted to `size`; nothing otherwise, and the caller makes it. Either way the slot is empty
// afterwards. A picture that was made anew is kept for the next start by a job on the worker.
std::optional<eng::Image> TakePrefetchedPicture(const std::string& path, std::pair<int, int> boardPixels,
                                                std::pair<int, int> size);
