#pragma once

namespace eng {

// Large blocks (a decoded picture, a download's body, a resample's scratch) are taken from the
// system for themselves and handed back the moment they are freed, so that a picture decoded
// once, at loading, is not still counted against the game for as long as it runs. Call once, at
// the start, before other threads run.
void ReturnLargeBlocksToTheSystem();

// The size from which a block is mapped on its own (and so returned when freed).
inline constexpr int kOwnMappingFromBytes = 128 * 1024;

}  // namespace eng
