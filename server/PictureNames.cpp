/*
 * Decides by name alone, without touching the disk, whether a file counts as a picture and which
 * content type it gets.
 */
#include "server/PictureNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace content {
namespace {

constexpr size_t kMaxNameBytes = 255;  // what Linux file systems allow

// Keeps the dot and looks at the last one only: "a.b.PNG" gives ".png", a name without a dot gives
// "".
std::string LowerExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(name.substr(dot));
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool HasForbiddenByte(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char ch) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and count as
        // control characters.
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
    });
}

}  // namespace

bool IsPictureFileName(std::string_view name) {
    static constexpr std::array<std::string_view, 3> kExtensions{".jpg", ".jpeg", ".png"};
    if (name.empty() || name.size() > kMaxNameBytes || name.front() == '.' || HasForbiddenByte(name))
        return false;
    const std::string extension = LowerExtension(name);
    // A bare ".jpg" is hidden and already refused, so a match has a stem too.
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::string_view PictureContentType(std::string_view name) {
    return LowerExtension(name) == ".png" ? "image/png" : "image/jpeg";
}

}  // namespace content
