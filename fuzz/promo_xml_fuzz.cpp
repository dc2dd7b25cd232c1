// The promotion XML as the cross-promotion card reads it: any body gives some
// values and log lines, never an exception. A value is there only when a
// record got as far as it, so the values present are always a leading run of
// the read order; a body that is no promotion document ends the reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ads/PromoXml.h"

namespace {

// In the order the reader takes them.
std::array<const std::optional<std::string>*, 9> InReadOrder(const PromoValues& v) {
    return {&v.clickURL,    &v.imageURL,     &v.iconURL,       &v.title,      &v.statsURL,
            &v.description, &v.animateImage, &v.animateButton, &v.storeButton};
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    const PromoValues values = ReadPromoXml(body, [&](const std::string& line) { lines.push_back(line); });

    const auto ordered = InReadOrder(values);
    bool gap = false;
    for (const auto* value : ordered) {
        FUZZ_CHECK(!(gap && value->has_value()));
        gap = gap || !value->has_value();
    }
    // A document problem ends the reading: nothing is logged after it.
    for (size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(StartsWith(lines[i], "PROMO xml "));
        if (StartsWith(lines[i], "PROMO xml exception: ")) FUZZ_CHECK(i + 1 == lines.size());
    }
    return 0;
}
