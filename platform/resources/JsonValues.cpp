#include "platform/resources/JsonValues.h"

#include <cstdlib>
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
        if (*end != '\0') return def;
        const bool alpha = s.size() == 9;
        const unsigned long rgba = alpha ? v : (v << 8) | 0xFF;
        return Color::FromBytes(static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
    }
    return def;
}

}  // namespace eng::json_values
