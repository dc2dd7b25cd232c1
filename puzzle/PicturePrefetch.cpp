/*
 * Fits the stored puzzle's picture to the board it is expected to need and parks it in one
 * mutex-guarded slot of the engine context, from which it is later moved out. A failed read or fit
 * leaves the slot as it was, and a picture that does not match the request is dropped.
 */
#include "puzzle/PicturePrefetch.h"

#include <mutex>

#include "platform/core/EngineContext.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "puzzle/BoardLayout.h"
#include "puzzle/FittedPicture.h"

using namespace eng;

namespace {

struct Prefetched {
    std::string path;
    Fitted fitted;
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
    if (!bytes) return;
    const auto height = static_cast<float>(screenHeight);
    auto fitted = FitPicture(*bytes, ExpectedBoardPixels(count, height), ExpectedPictureSize(count, height));
    if (!fitted) return;
    // The slow reading and fitting are done by now, so a taker waits at most for this move.
    const std::lock_guard guard(TheSlot().lock);
    TheSlot().held = Prefetched{path, std::move(*fitted)};
}

std::optional<Image> TakePrefetchedPicture(const std::string& path, std::pair<int, int> boardPixels,
                                           std::pair<int, int> size) {
    Slot& slot = TheSlot();
    std::optional<Prefetched> held;
    {
        const std::lock_guard guard(slot.lock);
        held = std::move(slot.held);
        // A moved-from optional still counts as filled, so only the reset empties the slot.
        slot.held.reset();
    }
    if (!held || held->path != path || held->fitted.request.boardPixels != boardPixels ||
        held->fitted.request.size != size)
        return std::nullopt;
    // Must come before the move below, which strips the picture out of `fitted`.
    KeepFittedPicture(held->fitted);
    return std::move(held->fitted.picture);
}
