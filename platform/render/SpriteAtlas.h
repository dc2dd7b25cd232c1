#pragma once
#include <optional>
#include <vector>

#include "platform/render/PixelBox.h"

namespace eng {

// Places sprites in an atlas of a fixed size: rows ("shelves") filled left to right, a new
// shelf above the last when a row is full. A freed place goes to a free list and is taken again
// by a sprite that fits in it (pieces of one puzzle are much of a size), so a scrolling tray
// does not use the atlas up.
class SpriteAtlas {
public:
    SpriteAtlas(int width, int height) : width(width), height(height) {}

    int Width() const { return width; }
    int Height() const { return height; }
    // A place for a w x h sprite (its bottom-left corner; a reused place may be larger), or
    // nothing when none is left.
    std::optional<PixelBox> Allocate(int w, int h);
    void Free(const PixelBox& place);

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    std::optional<PixelBox> TakeFreed(int w, int h);

    int width = 0;
    int height = 0;
    std::vector<Shelf> shelves;
    std::vector<PixelBox> freed;
};

}  // namespace eng
