/*
 * Builds the two halves of a promotion answer. PromoAddressesFor derives the picture and
 * click-counter URLs from the base address, and PromoXml writes them beside a record's own fields
 * as one element. Both work only on their arguments and keep no state.
 */
#include "server/PromoXml.h"

#include <pugixml.hpp>
#include <sstream>

#include "server/AssetPaths.h"
#include "server/Feed.h"
#include "server/UrlEncoding.h"

namespace content {
namespace {

const char* Flag(bool value) { return value ? "true" : "false"; }

}  // namespace

PromoAddresses PromoAddressesFor(std::string_view base_url, std::string_view package, std::string_view asker,
                                 std::string_view uid) {
    const std::string base = TrimBaseUrl(base_url);
    const std::string folder = base + "/" + std::string(kPromoFolder) + "/" + PercentEncode(package) + "/";
    // Package, asker and uid are each encoded on their own, so an & inside a uid goes out as %26
    // and cannot begin another parameter.
    return {folder + std::string(kPromoImageFile), folder + std::string(kPromoIconFile),
            base + "/api/click.php?pid=" + PercentEncode(asker) + "&target=" + PercentEncode(package) +
                "&uid=" + PercentEncode(uid)};
}

std::string PromoXml(const PromoRecord* record, const PromoAddresses& addresses) {
    pugi::xml_document document;
    pugi::xml_node promo = document.append_child("promo");
    // A null record leaves promo without children, which pugixml saves as <promo/>.
    if (record) {
        pugi::xml_node node = promo.append_child("record");
        // Attributes are saved in the order they are appended, so moving these lines changes the
        // answer's documented order. pugixml escapes the values on saving.
        node.append_attribute("clickURL") = record->click_url.c_str();
        node.append_attribute("imageURL") = addresses.image.c_str();
        node.append_attribute("iconURL") = addresses.icon.c_str();
        node.append_attribute("title") = record->title.c_str();
        node.append_attribute("statsURL") = addresses.stats.c_str();
        node.append_attribute("description") = record->description.c_str();
        node.append_attribute("animateImage") = Flag(record->animate_image);
        node.append_attribute("animateButton") = Flag(record->animate_button);
        node.append_attribute("storeButton") = Flag(record->store_button);
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

}  // namespace content
