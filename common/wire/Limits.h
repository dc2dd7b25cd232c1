#pragma once
#include <cstddef>

namespace wire {

// The largest picture on the wire: the server neither lists nor serves a bigger file, and
// the game takes no larger answer. A picture for the game is a few hundred kilobytes.
inline constexpr std::size_t kMaxPictureBytes = 32u << 20;

}  // namespace wire
