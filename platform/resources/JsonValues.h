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

// An int field. JSON numbers may be fractions of any size, and converting one
// beyond int's range is undefined, so values outside it throw the library's
// out_of_range (loaders turn it into a ResourceError naming the file, as they
// do its type_error for other types); fractions within it are cut towards zero.
int IntOf(const nlohmann::json& value);
// The int at `key`, or `def` when the key is missing.
int IntOr(const nlohmann::json& j, const char* key, int def);

}  // namespace eng::json_values
