/*
 * Builds the CLI11 validators for numbers, addresses and text lengths. Each one returns an empty
 * string to accept a value and a message to refuse it, which CLI11 reports as a parse error. The
 * numeric ones parse through ReadNumber, so they agree on what counts as a number; the limits are
 * captured by value, because a validator outlives the call that made it.
 */
#include "cli/Validators.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace cli {
namespace {

constexpr std::size_t kQuotedLength = 40;

// Cuts a long value to its first 40 bytes, so a huge argument cannot flood the error message.
std::string Quoted(const std::string& value) {
    if (value.size() <= kQuotedLength) return "\"" + value + "\"";
    return "\"" + value.substr(0, kQuotedLength) + "...\"";
}

template <typename T>
std::string Text(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Refuses the space, the control characters and DEL. Bytes from 0x80 up pass, so UTF-8 text is
// accepted; the cast keeps them from comparing as negative.
bool IsPrintable(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f;
    });
}

}  // namespace

template <typename T>
std::optional<T> ReadNumber(std::string_view text) {
    if constexpr (std::is_integral_v<T>) {
        T value{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use, so the end must be checked as
        // well: "12x" parses as 12 but is refused. Overflow and empty text set `ec`, and "-1"
        // fails for an unsigned type.
        if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    } else {
        const std::string copy(text);  // strtod wants a terminated string
        // strtod skips leading white space by itself, so " 5" has to be turned away here.
        if (copy.empty() || std::isspace(static_cast<unsigned char>(copy.front()))) return std::nullopt;
        char* end = nullptr;
        const double value = std::strtod(copy.c_str(), &end);
        // The finite check refuses "inf" and "nan", which strtod reads, and "1e999", which
        // overflows to infinity.
        if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
        return value;
    }
}

// The template bodies are in this file alone, so a further number type needs its own line here,
// and one for Between below, or its callers do not link.
template std::optional<int> ReadNumber<int>(std::string_view);
template std::optional<std::uint32_t> ReadNumber<std::uint32_t>(std::string_view);
template std::optional<double> ReadNumber<double>(std::string_view);

template <typename T>
CLI::Validator Between(T lo, T hi) {
    const std::string kind = std::is_integral_v<T> ? "a whole number" : "a number";
    return CLI::Validator(
        [lo, hi, kind](std::string& value) -> std::string {
            const auto number = ReadNumber<T>(value);
            // Both ends belong to the range: Between(1, 8) takes 1 and 8 and refuses 0 and 9.
            if (number && *number >= lo && *number <= hi) return {};
            return "expects " + kind + " from " + Text(lo) + " to " + Text(hi) + ", got " + Quoted(value);
        },
        Text(lo) + ".." + Text(hi));
}

template CLI::Validator Between<int>(int, int);
template CLI::Validator Between<std::uint32_t>(std::uint32_t, std::uint32_t);
template CLI::Validator Between<double>(double, double);

CLI::Validator PositiveUpTo(double hi) {
    return CLI::Validator(
        [hi](std::string& value) -> std::string {
            const auto number = ReadNumber<double>(value);
            // Zero itself is refused, which Between(0.0, hi) would let through.
            if (number && *number > 0 && *number <= hi) return {};
            return "expects a number above 0 and at most " + Text(hi) + ", got " + Quoted(value);
        },
        "0<X<=" + Text(hi));
}

bool IsHttpAddress(std::string_view text) {
    if (text.size() > kMaxAddressLength || !IsPrintable(text)) return false;
    std::string_view rest;
    if (StartsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else if (StartsWithNoCase(text, "https://")) {
        rest = text.substr(8);
    } else {
        return false;
    }
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && host.front() != ':' && host.find('@') == std::string_view::npos;
}

CLI::Validator HttpAddress() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (IsHttpAddress(value)) return {};
            return "expects an http:// or https:// address with a host, got " + Quoted(value);
        },
        "");
}

CLI::Validator MaxLength(std::size_t limit) {
    return CLI::Validator(
        [limit](std::string& value) -> std::string {
            if (value.size() <= limit) return {};
            return "is longer than " + std::to_string(limit) + " characters";
        },
        "");
}

}  // namespace cli
