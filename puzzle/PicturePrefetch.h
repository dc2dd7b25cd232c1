#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/image/Image.h"

// The first puzzle's picture decoded ahead, on the start-up thread while the window is made,
// instead of in the set-up while the player waits for the first frame. One slot: filled before
// the scene loads (the start-up thread is joined first), emptied by the set-up.

// Decodes the stored puzzle's picture for its board on a screen `screenHeight` pixels high.
// Does nothing when there is no such picture or it does not decode (the set-up says so).
void PrefetchPuzzlePicture(int screenHeight);

// The picture decoded ahead when it is the one at `path`, decoded for a board of `boardPixels`;
// nothing otherwise, and the caller decodes. Either way the slot is empty afterwards.
std::optional<eng::Image> TakePrefetchedPicture(const std::string& path, std::pair<int, int> boardPixels);
