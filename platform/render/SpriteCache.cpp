#include "platform/render/SpriteCache.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MeshVertices.h"
#include "platform/render/RaisedSprite.h"
#include "platform/scene/SceneObject.h"

namespace eng {
namespace {

constexpr int kPad = 1;  // a transparent pixel around each sprite
// Scale or turn may drift this much (of the largest factor) and the sprite still fits: a 400-pixel
// piece a fifth of a pixel.
constexpr float kLinearTolerance = 5e-4f;
// A sprite this far (in pixels) from where the mesh would be drawn still counts as in place.
constexpr float kGridTolerance = 1.0f / 64;

bool Wants(const MeshDraw& d) { return d.sprite && d.mesh && !d.staticLayer; }

Vec2 OnScreen(const DrawView& view, const Vec3& world) { return Vec2(view.WorldToScreen(world)); }

bool Finite(const Vertex2D& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A raised piece's shadow is in its own sprite, but for one at home: that one's is cast by the
// renderer before all its neighbours are drawn (see CastsShadowFirst).
bool ShadowInSprite(const MeshDraw& d) { return d.raised && d.shadow && !d.seated; }

}  // namespace

bool SpriteCache::Look::Matches(const Look& o) const {
    if (mesh != o.mesh || picture != o.picture || pictureVersion != o.pictureVersion || uvMin != o.uvMin ||
        uvMax != o.uvMax || raised != o.raised || relief != o.relief || seated != o.seated || shadowOffset != o.shadowOffset ||
        shadowAlpha != o.shadowAlpha)
        return false;
    float largest = 0;
    for (float v : linear) largest = std::max(largest, std::abs(v));
    for (size_t i = 0; i < linear.size(); ++i)
        if (!(std::abs(linear[i] - o.linear[i]) <= kLinearTolerance * largest)) return false;
    return true;
}

SpriteCache::Look SpriteCache::LookOf(const MeshDraw& d, const DrawView& view) {
    Look look;
    look.mesh = d.mesh;
    look.picture = d.textureId;
    look.pictureVersion = d.textureVersion;
    look.uvMin = d.uvMin;
    look.uvMax = d.uvMax;
    look.raised = d.raised != 0;
    look.relief = d.relief;
    look.seated = d.seated != 0;
    if (ShadowInSprite(d)) {
        look.shadowOffset = d.shadowOffset;
        look.shadowAlpha = d.shadowAlpha;
    }
    const Mat4& m = d.toWorld;
    const float perUnit = view.ViewHeight() > 0 ? view.height / view.ViewHeight() : 0;
    for (int axis = 0; axis < 3; ++axis) {
        look.linear[axis] = perUnit * m[axis][0];
        look.linear[3 + axis] = perUnit * m[axis][1];
    }
    return look;
}

// About how tall the mesh's sprite is on the screen, from its bounds (its shadow's a little more).
float SpriteCache::EstimatedHeight(const MeshDraw& d, const DrawView& view) {
    if (!d.mesh) return 0;
    const Vec3 size = d.mesh->boundsMax - d.mesh->boundsMin;
    const float perUnit = view.ViewHeight() > 0 ? view.height / view.ViewHeight() : 0;
    const Mat4& m = d.toWorld;
    return perUnit * (std::abs(m[0][1]) * size.x + std::abs(m[1][1]) * size.y + std::abs(m[2][1]) * size.z);
}

// The next atlas up: twice the room, the shorter side doubled (the width first).
PixelBox SpriteCache::Doubled(int w, int h) { return w <= h ? PixelBox{0, 0, 2 * w, h} : PixelBox{0, 0, w, 2 * h}; }

PixelBox SpriteCache::AtlasLimit(int screenWidth, int screenHeight) {
    const double room = 2.0 * std::max(screenWidth, 1) * std::max(screenHeight, 1);
    PixelBox size{0, 0, kFirstAtlasSide, kFirstAtlasSide};
    while (size.w < 4096) {
        const PixelBox next = Doubled(size.w, size.h);
        if (static_cast<double>(next.w) * next.h > room) break;
        size = next;
    }
    return size;
}

void SpriteCache::Prepare(std::span<const MeshDraw> items, const DrawView& view, RenderBackend& backend) {
    ++frame;
    const auto width = static_cast<int>(view.width), height = static_cast<int>(view.height);
    // A new screen size or another backend: the sprites are of another scale or gone.
    if (width != screenWidth || height != screenHeight || (atlas && backend.SpriteAtlasId() != atlasId)) {
        DropAll();
        screenWidth = width;
        screenHeight = height;
        unsupported = false;
    }
    const bool wanted = std::any_of(items.begin(), items.end(), [](const MeshDraw& d) { return Wants(d); });
    framesWithoutSprites = wanted ? 0 : framesWithoutSprites + 1;
    if (atlas && framesWithoutSprites >= kReleaseAtlasAfterFrames) {
        DropAll();
        backend.ReleaseSpriteAtlas();
        std::vector<uint8_t>().swap(pixels);
        std::vector<Vertex2D>().swap(scratch);
        return;
    }
    for (int attempt = 0; wanted && attempt < 8 && EnsureAtlas(backend); ++attempt) {
        // Every sprite still good is marked first, so making the others evicts only sprites
        // this frame does not draw.
        stale.clear();
        for (const MeshDraw& d : items) {
            if (!Wants(d)) continue;
            Mark({d.renderer, false}, d, view);
            // A raised sprite carries its shadow in its own pixels, but for one at home: its
            // shadow is a sprite of its own, cast before the pieces at home are drawn.
            if (d.shadow && (!d.raised || d.seated)) Mark({d.renderer, true}, d, view);
        }
        // Tallest first: the shelves of the atlas are made for the tall ones, the short ones
        // fill in after.
        std::stable_sort(stale.begin(), stale.end(), [&](const auto& a, const auto& b) {
            return EstimatedHeight(*a.second, view) > EstimatedHeight(*b.second, view);
        });
        bool grown = false;
        for (const auto& [key, d] : stale) {
            if (!Build(key, *d, entries[key], view, backend)) {
                grown = true;
                break;
            }
        }
        if (!grown) break;
    }
    EvictOld();
}

// Where the sprite goes this frame; stale when its look changed. Marked used either way, so that
// making the stale ones evicts only sprites this frame does not draw.
void SpriteCache::Mark(const Key& key, const MeshDraw& d, const DrawView& view) {
    Entry& e = entries[key];
    const Vec3 world(d.toWorld[3]);
    const Vec2 origin = OnScreen(view, key.shadow ? world + Vec3(d.shadowOffset, 0) : world);
    const bool still = origin == e.origin;
    e.origin = origin;
    e.lastUsedFrame = frame;
    const Look look = LookOf(d, view);
    // Moved by a fraction of a pixel, it stands up to half a pixel off until it rests: then it
    // is made anew where it is (the pieces at home meet seamlessly again).
    if (e.ready && e.look.Matches(look) && !(still && OffTheGrid(e))) return;
    e.look = look;
    e.ready = false;
    stale.emplace_back(key, &d);
}

bool SpriteCache::EnsureAtlas(RenderBackend& backend) {
    if (unsupported) return false;
    if (atlas) return true;
    const PixelBox limit = AtlasLimit(screenWidth, screenHeight);
    return MakeAtlas(std::min(kFirstAtlasSide, limit.w), std::min(kFirstAtlasSide, limit.h), backend);
}

// False, for good, when the backend can make none.
bool SpriteCache::MakeAtlas(int w, int h, RenderBackend& backend) {
    atlasId = backend.MakeSpriteAtlas(w, h);
    if (atlasId == 0) {
        unsupported = true;
        return false;
    }
    atlas.emplace(w, h);
    return true;
}

// Twice the room (or, at the largest, the same room packed anew), every sprite made again; true
// when the sprites are gone (grown, repacked, or no atlas could be made), false when the atlas is
// as large as it may be and was packed anew this frame already.
bool SpriteCache::Grow(RenderBackend& backend) {
    const PixelBox limit = AtlasLimit(screenWidth, screenHeight);
    const PixelBox next = Doubled(atlas->Width(), atlas->Height());
    if (next.w > limit.w || next.h > limit.h) {
        // As large as it may be, but its shelves were made for sprites of other sizes: it is
        // packed anew, tallest first, with the sprites this frame draws, when they would fill
        // well under its room (not again for a while: a frame that makes every sprite is slow).
        if (repackedFrame != 0 && frame - repackedFrame < kRepackAfterFrames) return false;
        double drawn = 0;
        for (const auto& [key, entry] : entries)
            if (entry.lastUsedFrame == frame) drawn += static_cast<double>(entry.width) * entry.height;
        if (drawn > kRepackBelowShare * atlas->Width() * atlas->Height()) return false;
        repackedFrame = frame;
        const int w = atlas->Width(), h = atlas->Height();
        DropAll();
        MakeAtlas(w, h, backend);
        return true;
    }
    DropAll();
    MakeAtlas(next.w, next.h, backend);
    return true;
}

void SpriteCache::DropAll() {
    entries.clear();
    atlas.reset();
    atlasId = 0;
}

bool SpriteCache::Build(const Key& key, const MeshDraw& d, Entry& e, const DrawView& view, RenderBackend& backend) {
    if (key.shadow) {
        ScreenVertices(d, view, d.shadowOffset, {0, 0, 0, 1}, scratch);
    } else {
        ScreenVertices(d, view, {0, 0}, Color{}, scratch);
    }
    if (scratch.empty() || !std::all_of(scratch.begin(), scratch.end(), Finite)) return true;
    float minX = scratch[0].x, maxX = minX, minY = scratch[0].y, maxY = minY;
    for (const Vertex2D& v : scratch) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // A raised piece is cut along its curves, flattened for the size it is drawn at; they bulge
    // past the mesh's polygon a little.
    outlineRing.clear();
    if (d.raised && !key.shadow && !d.mesh->outline.empty()) {
        ScreenOutline(d, view, kOutlineChord, outlineControls, outlineRing);
        if (!std::all_of(outlineRing.begin(), outlineRing.end(), [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
            outlineRing.clear();
        for (const Vec2& p : outlineRing) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    // Larger than the screen: not worth a place (and the atlas could not hold it).
    if (maxX - minX > static_cast<float>(screenWidth) || maxY - minY > static_cast<float>(screenHeight)) return true;
    // A raised sprite's edge reaches a pixel further when seated; its shadow, offset on the
    // screen, as far as its blur reaches past the offset outline.
    int pad = kPad;
    Vec2 shadowShift{0, 0};
    if (d.raised) {
        pad = 3;
        if (key.shadow) {
            // A shadow's own sprite (its vertices already moved): room for its blur.
            const auto reach = static_cast<float>(2 + ShadowReach(BevelWidth((maxX - minX) * (maxY - minY))));
            minX -= reach, maxX += reach, minY -= reach, maxY += reach;
        } else if (ShadowInSprite(d)) {
            shadowShift = OnScreen(view, Vec3(d.toWorld[3]) + Vec3(d.shadowOffset, 0)) - OnScreen(view, Vec3(d.toWorld[3]));
            const auto reach = static_cast<float>(2 + ShadowReach(BevelWidth((maxX - minX) * (maxY - minY))));
            minX = std::min(minX, minX + shadowShift.x - reach);
            maxX = std::max(maxX, maxX + shadowShift.x + reach);
            minY = std::min(minY, minY + shadowShift.y - reach);
            maxY = std::max(maxY, maxY + shadowShift.y + reach);
        }
    }
    const int left = static_cast<int>(std::floor(minX)) - pad, bottom = static_cast<int>(std::floor(minY)) - pad;
    const int w = static_cast<int>(std::ceil(maxX)) + pad - left, h = static_cast<int>(std::ceil(maxY)) + pad - bottom;
    if (e.place.w < w || e.place.h < h) {
        Release(e);
        std::optional<PixelBox> place = Place(w, h);
        if (!place) return !Grow(backend);
        e.place = *place;
    }
    if (!(d.raised && MakeRaised(key, d, e, left, bottom, w, h, shadowShift, backend))) {
        if (!backend.BeginSprite({e.place.x, e.place.y, w, h})) return true;
        const auto dx = static_cast<float>(e.place.x - left), dy = static_cast<float>(e.place.y - bottom);
        for (Vertex2D& v : scratch) {
            v.x += dx;
            v.y += dy;
        }
        const Texture* texture = d.texture ? d.texture : Texture::White().get();
        backend.DrawTriangles(texture, scratch, d.mesh->indices);
        backend.EndSprite();
    }
    e.width = w;
    e.height = h;
    e.cornerOffset = e.origin - Vec2(static_cast<float>(left), static_cast<float>(bottom));
    e.ready = true;
    e.lastUsedFrame = frame;
    return true;
}

bool SpriteCache::MakeRaised(const Key& key, const MeshDraw& d, const Entry& e, int left, int bottom, int w, int h,
                             Vec2 shadowShift, RenderBackend& backend) {
    RaisedLook look;
    look.left = left;
    look.bottom = bottom;
    look.width = w;
    look.height = h;
    look.relief = d.relief;
    look.seated = d.seated != 0;
    look.shadow = key.shadow;
    if (key.shadow) look.shadowAlpha = d.shadowAlpha;  // in its pixels: drawn unmodulated, the fast way
    if (ShadowInSprite(d) && !key.shadow) {
        look.shadowShift = shadowShift;
        look.shadowAlpha = d.shadowAlpha;
    }
    look.outline = outlineRing;
    if (!MakeRaisedSprite(scratch, d.mesh->indices, d.texture, look, pixels)) return false;
    return backend.WriteSprite({e.place.x, e.place.y, w, h}, pixels);
}

// A place in the atlas, after evicting the sprites this frame does not draw if need be.
std::optional<PixelBox> SpriteCache::Place(int w, int h) {
    if (auto place = atlas->Allocate(w, h)) return place;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.lastUsedFrame != frame && !it->second.place.Empty()) {
            Release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return atlas->Allocate(w, h);
}

void SpriteCache::Release(Entry& e) {
    if (atlas && !e.place.Empty()) atlas->Free(e.place);
    e.place = {};
    e.ready = false;
}

void SpriteCache::EvictOld() {
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsedFrame > kEvictAfterFrames) {
            Release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

bool SpriteCache::Draw(const MeshDraw& d, const PixelBox* clip, RenderBackend& backend) const {
    const Entry* sprite = Ready({d.renderer, false});
    const bool ownShadow = d.shadow && !d.raised;
    const Entry* shadow = ownShadow ? Ready({d.renderer, true}) : nullptr;
    if (!sprite || (ownShadow && !shadow)) return false;
    const Color c = d.color;
    if (shadow) DrawAt(*shadow, shadow->origin, {1, 1, 1, c.a * d.shadowAlpha}, clip, backend);
    DrawAt(*sprite, sprite->origin, c, clip, backend);
    return true;
}

bool SpriteCache::CastShadow(const MeshDraw& d, const PixelBox* clip, RenderBackend& backend) const {
    const Entry* shadow = Ready({d.renderer, true});
    if (!shadow) return false;
    DrawAt(*shadow, shadow->origin, {1, 1, 1, d.color.a}, clip, backend);
    return true;
}

bool SpriteCache::OffTheGrid(const Entry& e) {
    const Vec2 corner = e.origin - e.cornerOffset;
    const Vec2 off = corner - glm::round(corner);
    return std::abs(off.x) > kGridTolerance || std::abs(off.y) > kGridTolerance;
}

const SpriteCache::Entry* SpriteCache::Ready(const Key& key) const {
    const auto it = entries.find(key);
    return it != entries.end() && it->second.ready && it->second.lastUsedFrame == frame ? &it->second : nullptr;
}

// The sprite's corner goes to the whole pixel nearest to where the mesh's would be, so each of its
// pixels covers one screen pixel (moved at most half a pixel from the mesh's place).
void SpriteCache::DrawAt(const Entry& e, Vec2 origin, Color color, const PixelBox* clip, RenderBackend& backend) {
    const Vec2 corner = origin - e.cornerOffset;
    const PixelBox at{static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)), e.width, e.height};
    const PixelBox shown = clip ? Intersection(at, *clip) : at;
    if (shown.Empty()) return;
    SpriteDraw d;
    d.source = {e.place.x + shown.x - at.x, e.place.y + shown.y - at.y, shown.w, shown.h};
    d.x = shown.x;
    d.y = shown.y;
    d.r = ScaleByte(255, color.r);
    d.g = ScaleByte(255, color.g);
    d.b = ScaleByte(255, color.b);
    d.a = ScaleByte(255, color.a);
    backend.DrawSprite(d);
}

}  // namespace eng
