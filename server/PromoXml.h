#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "server/PromoRecords.h"

namespace content {

// Where a promotion's pictures and click counter are, under the server's base address.
struct PromoAddresses {
    std::string image;  // <base>/promo/<package>/image.jpg
    std::string icon;   // <base>/promo/<package>/icon.png
    std::string stats;  // <base>/api/click.php?pid=<asker>&target=<package>&uid=<uid>
};
PromoAddresses PromoAddressesFor(std::string_view base_url, std::string_view package, std::string_view asker,
                                 std::string_view uid);

// The promotion answer, one line without an XML declaration:
//   <promo><record clickURL="..." imageURL="..." iconURL="..." title="..." statsURL="..."
//          description="..." animateImage="true" animateButton="false" storeButton="true"/></promo>
// with the attributes in that order, or <promo/> when there is nothing to promote.
std::string PromoXml(const PromoRecord* record, const PromoAddresses& addresses);

}  // namespace content
