#pragma once
#include <string>
#include <string_view>

namespace eng {

// RFC 3986 percent-encoding, the same the content server uses: letters, digits
// and "-._~" stay, every other byte becomes %XX. For query values and path segments.
std::string UrlEscape(std::string_view text);

}  // namespace eng
