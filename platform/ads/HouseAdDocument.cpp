/*
 * Turns the server's reply into either an ad or a reason text, checking each JSON field's type
 * before reading it, so malformed input ends in an error answer rather than an exception.
 */
#include "platform/ads/HouseAdDocument.h"

#include <nlohmann/json.hpp>

#include "common/wire/HouseAd.h"

namespace eng::ads {
namespace {

constexpr long NO_CONTENT = 204;

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

HouseAdAnswer Bad(const std::string& why) { return {std::nullopt, "bad ad document: " + why}; }

}  // namespace

HouseAdAnswer ReadHouseAdAnswer(long status, const std::string& body) {
    if (status == NO_CONTENT || Blank(body)) return {std::nullopt, "no fill"};
    // With exceptions off, a syntax error comes back as a discarded value, tested next.
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) return Bad("not JSON");
    if (!document.is_object()) return Bad("not an object");
    const auto image = document.find(wire::house_ad::kImageKey);
    if (image == document.end() || !image->is_string()) return Bad("no \"image\" text");
    HouseAdDocument ad;
    ad.image = image->get<std::string>();
    if (ad.image.empty()) return Bad("empty \"image\"");
    // A missing link is fine, but one of another type, null included, refuses the whole ad.
    if (const auto click = document.find(wire::house_ad::kClickUrlKey); click != document.end()) {
        if (!click->is_string()) return Bad("\"clickURL\" is not text");
        ad.clickUrl = click->get<std::string>();
    }
    return {std::move(ad), ""};
}

}  // namespace eng::ads
