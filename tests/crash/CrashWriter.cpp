// Writes the game's stored state over and over until it is killed: a batch of
// settings saved in one go (with a puzzle in progress), then a feed cache file and a picture cache file
// through the menu's own code. The progress lines on stdout tell the kill test
// what was complete when the kill struck:
//   "saved <i>"  after Save() of iteration i returned,
//   "wrote <i>"  after its feed and its picture are in place.
// A restart carries on after the last iteration the store holds.
//
// Usage: crash_writer DATA_FOLDER SEED PICTURE_BASE_URL
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/FeedCache.h"
#include "catalogue/PicturePipeline.h"
#include "config/PictureCache.h"
#include "config/StoredGames.h"
#include "config/StoredKeys.h"
#include "crash/CrashBatch.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "crash_writer: %s\n", why.c_str());
    return 1;
}

void Report(const char* what, int i) {
    std::printf("%s %d\n", what, i);
    std::fflush(stdout);
}

void StoreBatch(const std::string& base, int i) {
    for (int n = 0; n < crash::kCounters; ++n) Prefs::SetInt(crash::CounterKey(n), i);
    for (int n = 0; n < crash::kFloats; ++n) Prefs::SetFloat(crash::FloatKey(n), crash::FloatValue(i, n));
    for (int n = 0; n < crash::kStrings; ++n) Prefs::SetString(crash::StringKey(n), crash::StringValue(i, n));
    // What the menu and the puzzle store, with values that follow from i.
    Prefs::SetString(keys::IMAGE, crash::ImageKey(base, i));
    Prefs::SetInt(keys::SIZE, crash::Pieces(i));
    Prefs::SetInt(keys::LAST_CAT, crash::Category(i));
    Prefs::SetFloat(crash::BestTimeKey(base, i), crash::BestTime(i));
    // Last: storing a game saves, so the whole batch goes in that one transaction.
    stored_games::Save(crash::ImageKey(base, i), crash::Pieces(i), ProgressToJson(crash::ProgressOf(base, i)));
}

// A body as the content server would send it; its size follows the iteration and
// the seed so that one cache file after the other differs in length.
std::vector<uint8_t> PictureBody(int i, unsigned seed) {
    const unsigned step = static_cast<unsigned>(i) + seed;
    const int width = crash::kMinWidth + static_cast<int>(step % crash::kWidthSteps);
    const int height = crash::kMinHeight + static_cast<int>((step * 7) % crash::kHeightSteps);
    return *EncodeJpeg(GradientPicture(width, height, static_cast<uint8_t>(step * 37)), 90);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: crash_writer DATA_FOLDER SEED PICTURE_BASE_URL");
    const std::string base = argv[3];
    const auto seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));

    // The game's start: the data folder first, then its settings.
    DataFolder::SetPath(argv[1]);
    SettingsStore store;
    if (!store.Open(DataFolder::FilePath("settings.db"))) return Fail("cannot open the settings store");
    Prefs::Attach(&store);

    for (int i = Prefs::GetInt(crash::CounterKey(0), 0) + 1;; ++i) {
        StoreBatch(base, i);
        if (!Prefs::Save()) return Fail("Save failed at " + std::to_string(i));
        Report("saved", i);
        if (!SaveFeedCache(crash::FeedName(i), crash::FeedText(base, i)))
            return Fail("the feed cache was not written at " + std::to_string(i));
        // The path the menu gives a finished download.
        const std::string cachePath = PictureCachePath(crash::ImageKey(base, i));
        if (!ProcessDownload(PictureBody(i, seed), cachePath).cached)
            return Fail("the picture cache was not written at " + std::to_string(i));
        Report("wrote", i);
    }
}
