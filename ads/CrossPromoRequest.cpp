// The promotion request: its address and the installation identifier it carries.
#include <fmt/format.h>

#include "ads/CrossPromo.h"
#include "common/wire/Promo.h"
#include "config/StoredKeys.h"
#include "platform/app/AppServices.h"
#include "platform/app/Screen.h"
#include "platform/core/Guid.h"
#include "platform/net/UrlEscape.h"
#include "platform/storage/Prefs.h"

using namespace eng;

std::string CrossPromo::GetOS() const { return "android"; }

std::string CrossPromo::GetUID() {
    const std::string stored = Prefs::GetString(keys::UID, "");
    if (!stored.empty()) return stored;
    // Not saved here: it becomes lasting with whatever saves the store next.
    const std::string uid = UrlEscape(NewGuid());
    Prefs::SetString(keys::UID, uid);
    return uid;
}

// Joined as they are: each value is a plain token (package name, GUID, language name, digits).
std::string CrossPromo::RequestUrl(const std::string& packageId) {
    using namespace wire::promo;
    return fmt::format("{}?{}={}&{}={}&{}={}&{}={}&{}={}&{}={}&{}={}", server, kPackageParameter, packageId,
                       kVersionParameter, version, kOsParameter, GetOS(), kUserParameter, GetUID(), kLanguageParameter,
                       app::SystemLanguageName(), kScreenWidthParameter, static_cast<int>(Screen::Width()),
                       kScreenHeightParameter, static_cast<int>(Screen::Height()));
}
