/*
 * Reads colours and ints out of JSON values. ColorOr falls back to its default for a missing key
 * or an unknown form, while IntOr does so only for a missing key: a null or a string there throws.
 */
#include "platform/resources/JsonValues.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace eng::json_values {

Color ColorOr(const nlohmann::json& j, const char* key, Color def) {
    auto it = j.find(key);
    if (it == j.end()) return def;
    if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                it->size() == 4 ? (*it)[3].get<float>() : 1.0f};
    }
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return def;
        char* end = nullptr;
        const unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
        // strtoul stops at the first character that is not a hex digit, so "#12G456" ends early
        // and gives the default.
        if (*end != '\0') return def;
        const bool alpha = s.size() == 9;
        // Without alpha the colour is made opaque: "#FF8000" becomes 0xFF8000FF, which is 255,
        // 128, 0, 255.
        const unsigned long rgba = alpha ? v : (v << 8) | 0xFF;
        return Color::FromBytes(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
    }
    return def;
}

namespace {

bool FitsInt(const nlohmann::json& value) {
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    // Conversion cuts the fraction, so the limits lie one beyond int's: 2147483647.9 fits,
    // 2147483648.0 does not. NaN fails both comparisons.
    if (value.is_number_float()) return value.get<double>() > kLow - 1 && value.get<double>() < kHigh + 1;
    // Must come before the signed test, which is also true for unsigned values and could read a
    // huge one as negative.
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(kHigh);
    if (value.is_number_integer()) return value.get<int64_t>() >= kLow && value.get<int64_t>() <= kHigh;
    return true;  // not a number: get<int>() says what is wrong with it
}

}  // namespace

int IntOf(const nlohmann::json& value) {
    if (!FitsInt(value))
        throw nlohmann::json::out_of_range::create(406, "number out of range for an int: " + value.dump(), nullptr);
    return value.get<int>();
}

int IntOr(const nlohmann::json& j, const char* key, int def) {
    auto it = j.find(key);
    return it == j.end() ? def : IntOf(*it);
}

}  // namespace eng::json_values
