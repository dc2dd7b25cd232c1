/*
 * Turns phone-store links into links the current build can open. StoreAppId extracts the app id
 * from a known page address, and StoreLinkForThisBuild wraps it as an AppStream link on a desktop.
 * The rate prompt's address and store name follow the same build choice, so they agree.
 */
#include "config/StoreLinks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "config/Settings.h"

namespace {

// Compares plain character ranges, so the locale has no say; an empty id or one over 255 bytes is
// refused.
bool IsAppId(std::string_view id) {
    return !id.empty() && id.size() <= 255 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

}  // namespace

std::string AppStreamLink(const std::string& appId) { return "appstream:" + appId; }

std::optional<std::string> StoreAppId(const std::string& url) {
    constexpr std::array<std::string_view, 2> pages = {"market://details?id=", "amzn://apps/android?p="};
    for (const std::string_view page : pages) {
        if (!url.starts_with(page)) continue;
        std::string_view id = std::string_view(url).substr(page.size());
        // Without an '&', find gives npos and the whole rest is kept; "a.b&x=1" gives "a.b".
        id = id.substr(0, id.find('&'));  // further parameters name no other app
        if (IsAppId(id)) return std::string(id);
    }
    return std::nullopt;
}

std::string StoreLinkForThisBuild(const std::string& url) {
    if (!DESKTOP_STORE) return url;
    const auto id = StoreAppId(url);
    // A link that yields no valid id is passed on unchanged rather than lost.
    return id ? AppStreamLink(*id) : url;
}

std::string RateUrl() {
    if (DESKTOP_STORE) return AppStreamLink(Settings::PACKAGE_ID);
    return Settings::AMAZON_VERSION ? Settings::AMAZON_RATE_URL : Settings::GOOGLEPLAY_RATE_URL;
}

std::string RateStoreName() {
    if (DESKTOP_STORE) return "your software centre";
    return Settings::AMAZON_VERSION ? "Amazon Store" : "Google Play";
}
