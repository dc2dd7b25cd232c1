#pragma once
#include <SDL_rwops.h>

#include <cstdint>
#include <vector>

namespace eng {

// An SDL_RWops that writes into a growing byte vector (SDL_RWFromMem has a fixed
// size). The vector must outlive the RWops; SDL_RWclose frees only the RWops.
SDL_RWops* OpenMemoryWriter(std::vector<uint8_t>& buffer);

}  // namespace eng
