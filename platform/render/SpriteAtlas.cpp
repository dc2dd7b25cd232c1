#include "platform/render/SpriteAtlas.h"

namespace eng {

std::optional<PixelBox> SpriteAtlas::Allocate(int w, int h) {
    if (w <= 0 || h <= 0 || w > width || h > height) return std::nullopt;
    if (auto place = TakeFreed(w, h)) return place;
    // The first shelf it fits on, not much taller than the sprite (a short sprite on a tall
    // shelf would waste the rest of the row's height).
    for (Shelf& shelf : shelves) {
        if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.used + w <= width) {
            const PixelBox place{shelf.used, shelf.y, w, h};
            shelf.used += w;
            return place;
        }
    }
    const int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
    if (top + h > height) return std::nullopt;
    shelves.push_back({top, h, w});
    return PixelBox{0, top, w, h};
}

void SpriteAtlas::Free(const PixelBox& place) {
    if (place.w > 0 && place.h > 0) freed.push_back(place);
}

// The smallest freed place that holds the sprite, whole: freed again, it holds what it held.
std::optional<PixelBox> SpriteAtlas::TakeFreed(int w, int h) {
    auto best = freed.end();
    for (auto it = freed.begin(); it != freed.end(); ++it) {
        if (it->w < w || it->h < h) continue;
        if (best == freed.end() || it->w * it->h < best->w * best->h) best = it;
    }
    if (best == freed.end()) return std::nullopt;
    // A much larger place would be wasted on a small sprite; the shelves may still have room.
    if (best->w * best->h > 2 * w * h) return std::nullopt;
    const PixelBox place = *best;
    freed.erase(best);
    return place;
}

}  // namespace eng
