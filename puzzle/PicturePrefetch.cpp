#include "puzzle/PicturePrefetch.h"

#include <mutex>

#include "platform/core/EngineContext.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "puzzle/BoardLayout.h"

using namespace eng;

namespace {

struct Prefetched {
    std::string path;
    std::pair<int, int> boardPixels;
    Image picture;
};

struct Slot {
    std::mutex lock;
    std::optional<Prefetched> held;
};

// Filled while the window is made, taken by the game's first puzzle scene.
Slot& TheSlot() { return EngineContext::Current().Own<Slot>(); }

}  // namespace

void PrefetchPuzzlePicture(int screenHeight) {
    const int count = Prefs::GetInt(keys::SIZE, 12);
    const std::string path = PictureCachePath(Prefs::GetString(keys::IMAGE, ""));
    if (!files::Exists(path)) return;
    const auto bytes = files::ReadAll(path);
    const auto boardPixels = ExpectedBoardPixels(count, static_cast<float>(screenHeight));
    auto picture = bytes ? DecodeImageForResample(*bytes, boardPixels.first, boardPixels.second) : std::nullopt;
    if (!picture) return;
    const std::lock_guard guard(TheSlot().lock);
    TheSlot().held = Prefetched{path, boardPixels, std::move(*picture)};
}

std::optional<Image> TakePrefetchedPicture(const std::string& path, std::pair<int, int> boardPixels) {
    Slot& slot = TheSlot();
    const std::lock_guard guard(slot.lock);
    std::optional<Prefetched> held = std::move(slot.held);
    slot.held.reset();
    if (!held || held->path != path || held->boardPixels != boardPixels) return std::nullopt;
    return std::move(held->picture);
}
