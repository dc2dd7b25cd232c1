/*
 * Builds the feed's XML answer and the addresses it carries. PromoAddressesFor joins the picture
 * and click addresses from percent-encoded parts, and PromoXml writes them with the record's
 * fields as attributes of one element. Neither keeps any state.
 */
#include "server/PromoXml.h"

#include <array>
#include <pugixml.hpp>
#include <sstream>

#include "common/wire/Promo.h"
#include "server/AssetPaths.h"
#include "server/Feed.h"
#include "server/UrlEncoding.h"

namespace content {
namespace {

using wire::promo::Attribute;

const char* Flag(bool value) { return value ? wire::promo::kTrue : wire::promo::kFalse; }

}  // namespace

PromoAddresses PromoAddressesFor(std::string_view base_url, std::string_view package, std::string_view asker,
                                 std::string_view uid) {
    // The parts below add their own slashes, so the base is trimmed before joining.
    const std::string base = TrimBaseUrl(base_url);
    const std::string folder = base + "/" + std::string(kPromoFolder) + "/" + PercentEncode(package) + "/";
    // In the click address the package parameter names the asking app and the target parameter the
    // promoted one; swapped, clicks would be credited to the wrong app. An empty uid leaves its
    // parameter in place with no value.
    return {folder + std::string(kPromoImageFile), folder + std::string(kPromoIconFile),
            base + "/" + wire::promo::kClickPath + "?" + wire::promo::kPackageParameter + "=" + PercentEncode(asker) +
                "&" + wire::promo::kTargetParameter + "=" + PercentEncode(package) + "&" +
                wire::promo::kUserParameter + "=" + PercentEncode(uid)};
}

// With a null record `addresses` is not read, so an empty one will do.
std::string PromoXml(const PromoRecord* record, const PromoAddresses& addresses) {
    pugi::xml_document document;
    pugi::xml_node promo = document.append_child(wire::promo::kRootElement);
    if (record) {
        // Written in the order the game reads them.
        std::array<std::string, wire::promo::kAttributeNames.size()> values;
        // Each value is stored at its attribute's own index, so the order of the calls below does
        // not matter; kAttributeNames alone decides the order written.
        const auto set = [&values](Attribute attribute, std::string value) {
            values[static_cast<size_t>(attribute)] = std::move(value);
        };
        set(Attribute::ClickUrl, record->click_url);
        set(Attribute::ImageUrl, addresses.image);
        set(Attribute::IconUrl, addresses.icon);
        set(Attribute::Title, record->title);
        set(Attribute::StatsUrl, addresses.stats);
        set(Attribute::Description, record->description);
        set(Attribute::AnimateImage, Flag(record->animate_image));
        set(Attribute::AnimateButton, Flag(record->animate_button));
        set(Attribute::StoreButton, Flag(record->store_button));
        pugi::xml_node node = promo.append_child(wire::promo::kRecordElement);
        // pugixml copies each value and escapes it on saving: the "&" between the click address's
        // parameters is written as "&amp;".
        for (size_t i = 0; i < values.size(); ++i) node.append_attribute(wire::promo::kAttributeNames[i]) = values[i].c_str();
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace content
