#pragma once
#include <string>
#include <string_view>

namespace eng {

// RFC 3986 percent-encoding (curl_easy_escape): letters, digits and "-._~" stay,
// every other byte becomes %XX. For query values and path segments.
std::string UrlEscape(std::string_view text);

}  // namespace eng
