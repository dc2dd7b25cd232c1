#pragma once
#include <string>
#include <string_view>

namespace eng {

// Upper-case hexadecimal MD5 of the text's UTF-8 bytes.
std::string Md5Hex(std::string_view text);

}  // namespace eng
