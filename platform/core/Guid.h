#pragma once
#include <string>

namespace eng {

// A random (version 4) GUID in its 36-character lower-case text form,
// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" with y one of 8, 9, a, b.
std::string NewGuid();

}  // namespace eng
