#pragma once
#include <CLI/CLI.hpp>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cli {

constexpr std::size_t kMaxAddressLength = 2048;
constexpr std::size_t kMaxPathLength = 4096;

// The number `text` spells in full (no trailing text, no spaces; doubles
// finite), for int, uint32_t and double.
template <typename T>
std::optional<T> ReadNumber(std::string_view text);

// A whole number (int or uint32_t) or a finite number (double) from lo to hi,
// written out in full: no trailing text, no spaces.
template <typename T>
CLI::Validator Between(T lo, T hi);
// A finite number above zero and at most hi.
CLI::Validator PositiveUpTo(double hi);

// An http:// or https:// address with a host, at most kMaxAddressLength bytes,
// no spaces, control characters or user name.
CLI::Validator HttpAddress();
bool IsHttpAddress(std::string_view text);

// Text of at most `limit` bytes (paths, names).
CLI::Validator MaxLength(std::size_t limit);

}  // namespace cli
