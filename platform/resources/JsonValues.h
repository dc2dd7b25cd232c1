#pragma once
#include <nlohmann/json.hpp>

#include "platform/core/Types.h"

namespace eng::json_values {

// Small readers for the vectors and colours of scene files; a missing or
// malformed value gives the default.
inline Vec2 Vec2Or(const nlohmann::json& j, const char* key, Vec2 def) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 2) return def;
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}
inline Vec3 Vec3Or(const nlohmann::json& j, const char* key, Vec3 def) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 3) return def;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}
// Colours as [r, g, b, a] floats 0..1 or a "#RRGGBB" / "#RRGGBBAA" string.
Color ColorOr(const nlohmann::json& j, const char* key, Color def);

}  // namespace eng::json_values
