/*
 * Defines the values behind Settings: frequencies, the store variant flag, store links and
 * advertising identifiers. PACKAGE_ID is taken from JIGSAW_APP_ID, and the Google Play rating link
 * and both Amazon links are assembled from it, so they change together with it. The Apple and
 * Windows links carry literal identifiers of their own and have to be edited separately.
 */
#include "config/Settings.h"

// Initialised in declaration order within this file, so the links can use PACKAGE_ID.
const int Settings::ADS_FREQUENCY = 1;
const int Settings::RATE_FREQUENCY = 7;
const int Settings::PROMO_FREQUENCY = 9;
const bool Settings::AMAZON_VERSION = false;
const std::string Settings::PACKAGE_ID = JIGSAW_APP_ID;
const std::string Settings::GOOGLEPLAY_RATE_URL = "market://details?id=" + Settings::PACKAGE_ID;
// This link searches by publisher name, so it does not depend on the package; "+" stands for a
// space in the query.
const std::string Settings::GOOGLEPLAY_MORE_URL = "market://search?q=pub:Pebble+Pine+Games";
const std::string Settings::AMAZON_RATE_URL = "amzn://apps/android?p=" + Settings::PACKAGE_ID;
const std::string Settings::AMAZON_MORE_URL = "amzn://apps/android?p=" + Settings::PACKAGE_ID + "&showAll=1";
const std::string Settings::ITUNES_RATE_URL = "itms-apps://itunes.apple.com/app/id1490012345";
const std::string Settings::ITUNES_MORE_URL = "itms-apps://itunes.apple.com/developer/id1490000001";
const std::string Settings::WIN10_MORE_URL = "ms-windows-store://publisher/?name=Pebble%20Pine%20Games";
const std::string Settings::WIN10_RATE_URL = "ms-windows-store://review/?ProductId=9NBLGGH4PBPG";
// The developer identifier is the same as in ITUNES_MORE_URL, but the Mac app's rating link has a
// different app identifier from the iOS one.
const std::string Settings::OSX_MORE_URL = "macappstore://itunes.apple.com/developer/id1490000001";
const std::string Settings::OSX_RATE_URL = "macappstore://itunes.apple.com/app/id1490012346";
const std::string Settings::ADMOB_ANDROID_APP = "ca-app-pub-3940256099942544~3347511713";
const std::string Settings::ADMOB_ANDROID_INTERSTITIAL_ID = "ca-app-pub-3940256099942544/1033173712";
const std::string Settings::ADMOB_ANDROID_BANNER_ID = "ca-app-pub-3940256099942544/6300978111";
const std::string Settings::ADMOB_ANDROID_REWARDED_ID = Settings::ADMOB_ANDROID_BANNER_ID;
const std::string Settings::ADMOB_IPHONE_APP = "ca-app-pub-3940256099942544~1458002511";
const std::string Settings::ADMOB_IPHONE_ID = "ca-app-pub-3940256099942544/4411468910";
const std::string Settings::VUNGLE_WINDOWS_APP = "5e1c2a7f9b3d4c0012ab34cd";
const std::string Settings::VUNGLE_WINDOWS_PLACEMENT = "JIGSAWW-7731920";
const std::string Settings::VUNGLE_ANDROID_APP = "5e1c2a7f9b3d4c0012ab34ce";
const std::string Settings::VUNGLE_ANDROID_PLACEMENT = "JIGSAWA-7731921";
