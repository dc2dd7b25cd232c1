#pragma once
#include <cstdint>
#include <string_view>

// 64-bit FNV-1a, for the game's frame hash and the server's entity tags.
namespace common::fnv1a {

inline constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kPrime = 0x100000001b3ull;

// One step: `value` (a byte, or a whole word for a hash taken a word at a time) folded in.
constexpr std::uint64_t Step(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * kPrime; }

// The hash of a byte string, a byte at a time.
constexpr std::uint64_t Hash(std::string_view bytes, std::uint64_t hash = kOffsetBasis) {
    for (const char c : bytes) hash = Step(hash, static_cast<unsigned char>(c));
    return hash;
}

}  // namespace common::fnv1a
