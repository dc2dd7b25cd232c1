#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/DrawList.h"

namespace eng {

struct Mesh;
class MeshRenderer;

// Meshes marked `sprite` (the pieces: some 300 triangles each) are drawn as one quad each from
// a picture of themselves, made once in the backend's atlas exactly as the mesh would be drawn
// on the screen, at the scale and turn it is drawn at. Per-triangle work is what a software GL
// rasteriser spends a frame on; a quad costs about its pixels. The picture is made anew when the
// mesh, its picture (or the picture's version), its crop or its scale or turn changes; a move
// only moves the quad, to whole pixels, so the sprite's pixels land on screen pixels; one that
// came to rest a fraction of a pixel off is made anew in the next frame drawn.
class SpriteCache {
public:
    // Makes the sprites this frame's meshes want that are missing or stale. Call before anything
    // is drawn on the screen (the frame's clear still pending).
    void Prepare(std::span<const MeshDraw> items, const DrawView& view, RenderBackend& backend);
    // Draws the mesh (after its shadow, if it has one) from its sprite, cut to `clip` (screen
    // pixels; null: uncut), and is true; false when it has none this frame: draw the mesh.
    bool Draw(const MeshDraw& d, const PixelBox* clip, RenderBackend& backend) const;
    // Casts the shadow of a raised piece at home (not in its own sprite: a sprite of its own,
    // its alpha in its pixels); false when it has none this frame.
    bool CastShadow(const MeshDraw& d, const PixelBox* clip, RenderBackend& backend) const;

    // The atlas's size for a screen: room for about twice the screen's pixels, as powers of two.
    static PixelBox AtlasLimit(int screenWidth, int screenHeight);
    static constexpr int kFirstAtlasSide = 512;
    static constexpr uint64_t kEvictAfterFrames = 120;
    static constexpr uint64_t kRepackAfterFrames = 60;
    static constexpr double kRepackBelowShare = 0.6;
    // Frames without a sprite after which the atlas is given up (the menu after the puzzle).
    static constexpr uint64_t kReleaseAtlasAfterFrames = 3;

private:
    // What a sprite's pixels depend on besides where it is drawn.
    struct Look {
        const Mesh* mesh = nullptr;
        uint64_t picture = 0;
        uint64_t pictureVersion = 0;
        Vec2 uvMin{0, 0}, uvMax{1, 1};
        std::array<float, 6> linear{};  // local x, y, z to screen pixels
        bool raised = false;
        float relief = 0;
        bool seated = false;
        Vec2 shadowOffset{0, 0};  // a raised sprite's own shadow
        float shadowAlpha = 0;
        bool Matches(const Look& other) const;
    };
    // A mesh's sprite, or its shadow's: the same shape, black, at the shadow's place (its own
    // sprite, as the shadow's fraction of a pixel differs from the mesh's).
    struct Key {
        const MeshRenderer* renderer = nullptr;
        bool shadow = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<const void*>{}(k.renderer) ^ (k.shadow ? 1 : 0); }
    };
    struct Entry {
        Look look;
        PixelBox place;   // in the atlas, maybe larger than the sprite
        int width = 0, height = 0;
        Vec2 cornerOffset{0, 0};  // the mesh's origin on the screen, from the sprite's corner
        Vec2 origin{0, 0};        // the mesh's origin on the screen this frame (or its shadow's)
        uint64_t lastUsedFrame = 0;
        bool ready = false;
    };

    static Look LookOf(const MeshDraw& d, const DrawView& view);
    static PixelBox Doubled(int w, int h);
    static float EstimatedHeight(const MeshDraw& d, const DrawView& view);
    bool EnsureAtlas(RenderBackend& backend);
    bool MakeAtlas(int w, int h, RenderBackend& backend);
    bool Grow(RenderBackend& backend);
    void DropAll();
    void Mark(const Key& key, const MeshDraw& d, const DrawView& view);
    // False when the atlas grew and every sprite has to be made again.
    bool Build(const Key& key, const MeshDraw& d, Entry& e, const DrawView& view, RenderBackend& backend);
    // Makes a raised sprite's pixels into the atlas; false when it can't be made so.
    bool MakeRaised(const Key& key, const MeshDraw& d, const Entry& e, int left, int bottom, int w, int h,
                    Vec2 shadowShift, RenderBackend& backend);
    std::optional<PixelBox> Place(int w, int h);
    void Release(Entry& e);
    void EvictOld();
    const Entry* Ready(const Key& key) const;
    static bool OffTheGrid(const Entry& e);
    static void DrawAt(const Entry& e, Vec2 origin, Color color, const PixelBox* clip, RenderBackend& backend);

    std::unordered_map<Key, Entry, KeyHash> entries;
    std::optional<SpriteAtlas> atlas;
    uint64_t atlasId = 0;
    bool unsupported = false;
    int screenWidth = 0, screenHeight = 0;
    uint64_t frame = 0;
    uint64_t repackedFrame = 0;  // the last frame the full atlas was packed anew
    uint64_t framesWithoutSprites = 0;
    std::vector<Vertex2D> scratch;
    std::vector<uint8_t> pixels;  // a raised sprite's, made on the CPU
    std::vector<Vec2> outlineControls, outlineRing;  // a raised sprite's outline on the screen
    std::vector<std::pair<Key, const MeshDraw*>> stale;
};

}  // namespace eng
