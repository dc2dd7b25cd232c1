/*
 * Decodes a scene or template file by the ending of its name: the binary extension goes to
 * ReadBinaryTemplate, and anything else is parsed as JSON and passed to ParsePrototypes.
 */
#include "platform/resources/TemplateFile.h"

#include <nlohmann/json.hpp>

#include "platform/resources/BinaryTemplate.h"
#include "common/BinaryTemplateFormat.h"
#include "platform/resources/Resources.h"

namespace eng {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    // The size check comes first so that the subtraction cannot wrap around.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

const std::vector<std::string>& TemplateExtensions() {
    // Within one root, FindFile therefore picks the binary file over a .json of the same name.
    static const std::vector<std::string> extensions = {common::binary_template::kExtension, ".json"};
    return extensions;
}

std::vector<ObjectPrototype> ReadTemplateFile(std::span<const uint8_t> bytes, const std::string& file) {
    if (EndsWith(file, common::binary_template::kExtension)) return ReadBinaryTemplate(bytes, file);
    // With exceptions off, bad JSON comes back as a discarded value, which becomes the
    // ResourceError that callers expect.
    const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (document.is_discarded()) throw ResourceError("Resource " + file + ": not valid JSON");
    return ParsePrototypes(document, file);
}

}  // namespace eng
