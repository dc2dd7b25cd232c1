/*
 * Declares the game's fixed configuration as static constants, read without an instance. Only
 * declarations stand here, with the values in config/Settings.cpp, so changing a value recompiles
 * that file alone, and other files cannot use the numbers in constant expressions.
 */
#pragma once
#include <string>

// Fixed configuration of the game: ad and promotion frequencies, the store
// variant, store links and advertising identifiers. Set once, never changed.
class Settings {
public:
    static const int ADS_FREQUENCY;
    static const int RATE_FREQUENCY;
    static const int PROMO_FREQUENCY;
    static const bool AMAZON_VERSION;
    // The strings are built at program start, so a static initialiser in another source file must
    // not read them: the order of initialisation between files is not fixed.
    static const std::string PACKAGE_ID;
    static const std::string GOOGLEPLAY_RATE_URL;
    static const std::string GOOGLEPLAY_MORE_URL;
    static const std::string AMAZON_RATE_URL;
    static const std::string AMAZON_MORE_URL;
    static const std::string ITUNES_RATE_URL;
    static const std::string ITUNES_MORE_URL;
    static const std::string WIN10_MORE_URL;
    static const std::string WIN10_RATE_URL;
    static const std::string OSX_MORE_URL;
    static const std::string OSX_RATE_URL;
    static const std::string ADMOB_ANDROID_APP;
    static const std::string ADMOB_ANDROID_INTERSTITIAL_ID;
    static const std::string ADMOB_ANDROID_BANNER_ID;
    static const std::string ADMOB_ANDROID_REWARDED_ID;
    static const std::string ADMOB_IPHONE_APP;
    static const std::string ADMOB_IPHONE_ID;
    static const std::string VUNGLE_WINDOWS_APP;
    static const std::string VUNGLE_WINDOWS_PLACEMENT;
    static const std::string VUNGLE_ANDROID_APP;
    static const std::string VUNGLE_ANDROID_PLACEMENT;
};
