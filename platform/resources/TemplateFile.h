#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/resources/Prototype.h"

namespace eng {

// The extensions a scene or template file may have, in the order they are preferred.
const std::vector<std::string>& TemplateExtensions();

// The object trees of a scene or template file's content: the binary form
// for a `.bin` file, JSON otherwise. Throws ResourceError naming `file`.
std::vector<ObjectPrototype> ReadTemplateFile(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace eng
