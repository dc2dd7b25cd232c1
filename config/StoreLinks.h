#pragma once
#include <optional>
#include <string>

// Which store a build sends its players to. A phone build opens the phone store's
// pages; a desktop build opens the desktop's software centre (GNOME Software, KDE
// Discover, ...) at the app's page through an AppStream link, "appstream:<app id>".
// Fixed when the game is built: a build for a phone defines __ANDROID__.
#if defined(__ANDROID__)
inline constexpr bool DESKTOP_STORE = false;
#else
inline constexpr bool DESKTOP_STORE = true;
#endif

// "appstream:<id>", the software centre's page of an app.
std::string AppStreamLink(const std::string& appId);
// The app a phone-store page is of ("market://details?id=ID", "amzn://apps/android?p=ID"),
// when its id is one an app can have (letters, digits, '.', '_', '-').
std::optional<std::string> StoreAppId(const std::string& url);
// The link a store button opens in this build: on a desktop a phone-store page becomes the
// software centre's page of the same app; any other link, and every link on a phone, as it is.
std::string StoreLinkForThisBuild(const std::string& url);

// The rate prompt's store: its page of this game, and its name as the prompt ends with it.
std::string RateUrl();
std::string RateStoreName();
