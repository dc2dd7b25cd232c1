#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/resources/Prototype.h"

namespace eng {

// A template in binary form (see BinaryTemplateFormat.h), read into the same
// prototypes its JSON form would give. Everything is checked before it is
// used: a damaged, cut-short or foreign file throws a ResourceError naming
// `file` and what is wrong with it.
std::vector<ObjectPrototype> ReadBinaryTemplate(std::span<const uint8_t> bytes, const std::string& file);

}  // namespace eng
