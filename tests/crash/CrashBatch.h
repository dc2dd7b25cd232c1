#pragma once
// What crash_writer stores in its iteration `i`, spelled once for the writer and
// for the kill test that checks what a kill left behind. Everything a save holds
// follows from `i`, so one look at the store tells whether a save came through whole.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/StoredKeys.h"
#include "platform/core/Hash.h"
#include "puzzle/PuzzleProgress.h"

namespace crash {

inline constexpr int kCounters = 10;  // "k0".."k9", each holding i
inline constexpr int kFloats = 3;     // "f0".."f2"
inline constexpr int kStrings = 3;    // "s0".."s2"
inline constexpr int kPictures = 8;   // the picture addresses the feeds draw from

// Picture sizes stay within these, so a cache file of another size was not ours.
inline constexpr int kMinWidth = 40, kWidthSteps = 41;
inline constexpr int kMinHeight = 30, kHeightSteps = 31;

inline std::string CounterKey(int n) { return "k" + std::to_string(n); }
inline std::string FloatKey(int n) { return "f" + std::to_string(n); }
inline std::string StringKey(int n) { return "s" + std::to_string(n); }

// Exact in a float for every iteration a test reaches.
inline float FloatValue(int i, int n) { return static_cast<float>(i) + 0.25f * static_cast<float>(n); }
// Of varying length, so saves differ in size.
inline std::string StringValue(int i, int n) {
    return "save " + std::to_string(i) + "." + std::to_string(n) + std::string(static_cast<size_t>(i % 40), '~');
}

inline int Category(int i) { return i % 5 + 1; }
inline int Pieces(int i) {
    static constexpr int kCounts[] = {12, 48, 108};
    return kCounts[i % 3];
}
inline float BestTime(int i) { return 10.0f + static_cast<float>(i); }

// `base` refuses connections: the menu can only show these pictures from its cache.
inline std::string PictureUrl(const std::string& base, int n) { return base + "/crash/" + std::to_string(n) + ".jpg"; }
inline int PictureOf(int i) { return i % kPictures; }
inline std::string ImageKey(const std::string& base, int i) { return eng::Md5Hex(PictureUrl(base, PictureOf(i))); }
inline std::string BestTimeKey(const std::string& base, int i) { return keys::BestTime(ImageKey(base, i), Pieces(i)); }

// The puzzle in progress that iteration i stores, through the puzzle's own store.
inline std::string ProgressKey(const std::string& base, int i) { return keys::Progress(ImageKey(base, i), Pieces(i)); }
inline PuzzleProgress ProgressOf(const std::string& base, int i) {
    PuzzleProgress p;
    p.picture = ImageKey(base, i);
    p.size = Pieces(i);
    p.time = static_cast<float>(i) + 0.5f;
    p.scroll = -0.25f * static_cast<float>(i % 9);
    p.scrollLength = 20;
    for (int n = 0; n < p.size; ++n) {
        const std::string name = "Piece_" + std::to_string(n);
        p.order.push_back(name);
        // Which pieces are home, loose or in the tray moves on with i.
        const int where = (n + i) % 3;
        if (where == 0) p.home.push_back(name);
        if (where == 1) p.loose.push_back({name, {0.1f * static_cast<float>(n), -0.05f * static_cast<float>(i % 50), -1.03f}});
        if (where == 2) p.tray.push_back({name, 4.0f - 1.5f * static_cast<float>(p.tray.size())});
    }
    return p;
}

inline std::string FeedName(int i) { return "feed" + std::to_string(Category(i)); }
// The feed of iteration i ends with the picture that iteration caches.
inline std::vector<std::string> FeedUrls(const std::string& base, int i) {
    std::vector<std::string> urls;
    for (int n = 0; n <= PictureOf(i); ++n) urls.push_back(PictureUrl(base, n));
    return urls;
}
inline std::string FeedText(const std::string& base, int i) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& url : FeedUrls(base, i)) items.push_back({{"image", url}});
    return nlohmann::json{{"version", i}, {"items", items}}.dump();
}

}  // namespace crash
