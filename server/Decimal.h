#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace content {

// The one reading of a decimal on the wire: one to `most_digits` ASCII digits and
// nothing else ("7", "007"); nullopt for anything else (empty, a sign, a space,
// "1x", more digits). At most 19 digits, so every value fits.
constexpr std::optional<std::uint64_t> ParseDecimal(std::string_view text, std::size_t most_digits = 19) {
    if (text.empty() || text.size() > most_digits || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

}  // namespace content
