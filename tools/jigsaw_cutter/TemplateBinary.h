#pragma once
#include <string>

#include "TemplateJson.h"

namespace cutter {

// The template document in the engine's binary form (common/BinaryTemplateFormat.h),
// which the game loads without parsing JSON. Holds
// the same values as the document, coordinates as 32-bit floats as the engine
// keeps them. Throws std::logic_error for anything the form cannot hold.
std::string BinaryTemplate(const Json& document);

}  // namespace cutter
