#pragma once
#include <string_view>

namespace content {

// True for a file name the server lists and serves: a .jpg, .jpeg or .png (any
// case), at most 255 bytes, not hidden (no leading dot, which also rules out "."
// and ".."), without slashes, backslashes or control characters.
bool IsPictureFileName(std::string_view name);
// "image/png" for a .png name, "image/jpeg" for the others.
std::string_view PictureContentType(std::string_view name);

}  // namespace content
