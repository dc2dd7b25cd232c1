/*
 * Paints the sprite of a raised mesh, or of its shadow, pixel by pixel on the CPU.
 * MakeRaisedSprite gathers the outline as segments in sprite pixels, from the ring it is given or
 * else from the mesh's outer triangle edges, and turns them into a signed distance field. From
 * such a field come the smooth edge, the direction and depth of the bevel, and the coverage that
 * is blurred into a shadow. Fields count rows from the bottom up while the output and the
 * resampled picture run top to bottom, so writing a pixel flips y.
 */
#include "platform/render/RaisedSprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/image/Image.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

// Where the light comes from, screen axes (y up): the top left, for every piece alike.
constexpr float kLightX = -0.70710678f, kLightY = 0.70710678f;
// How much the lit side is brightened towards white and the far side darkened, at the edge.
constexpr float kLight = 0.5f, kDark = 0.42f;

// One edge of the outline in sprite pixels, y up, from the sprite's bottom-left corner. Which end
// comes first doesn't matter.
struct Segment {
    float ax, ay, bx, by;
};

// The mesh's outline: the edges of one triangle only. Empty when the mesh has none that closes.
std::vector<Segment> Outline(std::span<const Vertex2D> v, std::span<const int> indices, float dx, float dy) {
    std::vector<std::pair<uint64_t, int>> edges;
    const size_t n = indices.empty() ? v.size() : indices.size();
    auto at = [&](size_t i) { return indices.empty() ? static_cast<int>(i) : indices[i]; };
    edges.reserve(n);
    for (size_t t = 0; t + 2 < n; t += 3)
        for (int k = 0; k < 3; ++k) {
            const auto a = static_cast<uint32_t>(at(t + static_cast<size_t>(k)));
            const auto b = static_cast<uint32_t>(at(t + static_cast<size_t>((k + 1) % 3)));
            // An index out of range, or a negative one made huge by the cast, leaves no outline,
            // and MakeRaisedSprite then gives up.
            if (a >= v.size() || b >= v.size()) return {};
            // The smaller index goes in the high half, so both triangles at an edge make the same
            // key whichever way they run it: 5 to 2 and 2 to 5 are one edge.
            edges.emplace_back((static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b), 1);
        }
    std::sort(edges.begin(), edges.end());
    std::vector<Segment> out;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i;
        while (j < edges.size() && edges[j].first == edges[i].first) ++j;
        // A run of one is an edge with a triangle on one side only. Triangles must share vertex
        // indices for this: vertices at the same place under different indices leave their common
        // edge in the outline.
        if (j - i == 1) {
            const Vertex2D& a = v[edges[i].first >> 32];
            const Vertex2D& b = v[edges[i].first & 0xffffffffu];
            out.push_back({a.x - dx, a.y - dy, b.x - dx, b.y - dy});
        }
        i = j;
    }
    return out;
}

// A ring's edges, moved by (-dx, -dy).
std::vector<Segment> RingOutline(std::span<const Vec2> ring, float dx, float dy) {
    std::vector<Segment> out;
    out.reserve(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
        // Coincident points give no edge, so a ring that repeats its first point at the end works
        // too.
        if (a != b) out.push_back({a.x - dx, a.y - dy, b.x - dx, b.y - dy});
    }
    return out;
}

float Area(std::span<const Vertex2D> v, std::span<const int> indices) {
    double sum = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vertex2D &a = v[static_cast<size_t>(indices[t])], &b = v[static_cast<size_t>(indices[t + 1])],
                       &c = v[static_cast<size_t>(indices[t + 2])];
        // Taken without its sign, so neither winding nor mirroring matters.
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
    }
    return static_cast<float>(sum);
}

// Distance from each pixel's centre to the outline, up to `reach`, negative inside.
std::vector<float> SignedDistance(const std::vector<Segment>& outline, int w, int h, float reach) {
    // Pixels that no segment comes near keep `reach`, or -reach once found inside: beyond that
    // range the field is flat.
    std::vector<float> d(static_cast<size_t>(w) * static_cast<size_t>(h), reach);
    for (const Segment& s : outline) {
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(s.ax, s.bx) - reach)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(s.ax, s.bx) + reach)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(s.ay, s.by) - reach)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(s.ay, s.by) + reach)));
        const float ex = s.bx - s.ax, ey = s.by - s.ay;
        const float len2 = ex * ex + ey * ey;
        for (int y = y0; y <= y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f - s.ay;
            float* row = d.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f - s.ax;
                const float t = len2 > 0 ? std::clamp((px * ex + py * ey) / len2, 0.0f, 1.0f) : 0.0f;
                const float qx = px - t * ex, qy = py - t * ey;
                const float dist2 = qx * qx + qy * qy;
                if (dist2 < row[x] * row[x]) row[x] = std::sqrt(dist2);
            }
        }
    }
    // Inside by the crossings of each row of pixel centres (even-odd).
    std::vector<float> crossings;
    for (int y = 0; y < h; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        crossings.clear();
        // An end exactly on the row counts as below it, so a corner where the outline passes
        // through is crossed once, not twice. Level segments fail the test, which keeps the
        // division from meeting zero.
        for (const Segment& s : outline)
            if ((s.ay <= cy) != (s.by <= cy)) crossings.push_back(s.ax + (cy - s.ay) * (s.bx - s.ax) / (s.by - s.ay));
        std::sort(crossings.begin(), crossings.end());
        float* row = d.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Flips the pixels whose centres lie from one crossing up to, but not including, the
            // next: crossings at 2.5 and 6.5 flip pixels 2 to 5.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5f)));
            const int to = std::min(w, static_cast<int>(std::ceil(crossings[k + 1] - 0.5f)));
            for (int x = from; x < to; ++x) row[x] = -row[x];
        }
    }
    return d;
}

// One pass of a running box blur along rows (step 1) or columns (step w).
void BoxBlur(std::vector<float>& a, std::vector<float>& tmp, int w, int h, int radius, bool rows) {
    const int lines = rows ? h : w, len = rows ? w : h;
    const size_t along = rows ? 1 : static_cast<size_t>(w), across = rows ? static_cast<size_t>(w) : 1;
    // The divisor stays the full width at the borders too: what lies outside the field counts as
    // zero.
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    tmp.resize(static_cast<size_t>(len));
    for (int line = 0; line < lines; ++line) {
        float* p = a.data() + static_cast<size_t>(line) * across;
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += (k >= 0 && k < len) ? p[static_cast<size_t>(k) * along] : 0;
        for (int i = 0; i < len; ++i) {
            // Results wait in tmp because the sum still has to subtract unblurred values. With
            // radius 1 the sum at i holds i-1 to i+1; moving on drops i-1 and adds i+2, so the
            // cost hardly grows with the radius.
            tmp[static_cast<size_t>(i)] = sum * norm;
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= p[static_cast<size_t>(out) * along];
            if (in < len) sum += p[static_cast<size_t>(in) * along];
        }
        for (int i = 0; i < len; ++i) p[static_cast<size_t>(i) * along] = tmp[static_cast<size_t>(i)];
    }
}

// The picture under the sprite, resampled to its pixels: false when the picture lies turned
// on the screen (only scaled and mirrored pictures are resampled here).
bool PictureUnder(std::span<const Vertex2D> v, const Texture& picture, const RaisedLook& look, std::vector<uint8_t>& rgba) {
    const int tw = picture.Width(), th = picture.Height();
    if (v.size() < 3 || picture.Pixels().size() != static_cast<size_t>(tw) * static_cast<size_t>(th) * 4) return false;
    // The map from screen to picture pixels, fitted to every vertex (screen positions are floats).
    double mx = 0, my = 0, mu = 0, mv = 0;
    for (const Vertex2D& p : v) mx += p.x, my += p.y, mu += p.u * tw, mv += p.v * th;
    const auto n = static_cast<double>(v.size());
    mx /= n, my /= n, mu /= n, mv /= n;
    double sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
    for (const Vertex2D& p : v) {
        const double dx = p.x - mx, dy = p.y - my, du = p.u * tw - mu, dv = p.v * th - mv;
        sxx += dx * dx, sxy += dx * dy, syy += dy * dy;
        sxu += dx * du, syu += dy * du, sxv += dx * dv, syv += dy * dv;
    }
    const double det = sxx * syy - sxy * sxy;
    // Near zero when the vertices lie on one line, which can't fix the map; the negated test turns
    // away NaN as well.
    if (!(std::abs(det) > 1e-9)) return false;
    // Least-squares slopes: ux and uy are picture pixels across per screen pixel right and up, vx
    // and vy the same down the picture. A picture drawn at half size gives ux = 2.
    const double ux = (sxu * syy - syu * sxy) / det, uy = (syu * sxx - sxu * sxy) / det;
    const double vx = (sxv * syy - syv * sxy) / det, vy = (syv * sxx - sxv * sxy) / det;
    // Turned by less than a twentieth of a pixel across the sprite: as good as square on.
    if (std::abs(uy) * look.height + std::abs(vx) * look.width > 0.05) return false;
    auto tx = [&](double x) { return mu + (x - mx) * ux; };
    auto ty = [&](double y) { return mv + (y - my) * vy; };
    const double left = look.left, right = look.left + look.width;
    const double top = look.bottom + look.height, bottom = look.bottom;
    const bool flipX = tx(left) > tx(right), flipY = ty(top) > ty(bottom);
    // The edges are put in ascending order, which loses any mirroring; the swaps below bring it
    // back. As v grows downwards and y upwards, an unmirrored picture has ty(top) less than
    // ty(bottom).
    const RegionF region{std::min(tx(left), tx(right)), std::min(ty(top), ty(bottom)), std::max(tx(left), tx(right)),
                         std::max(ty(top), ty(bottom))};
    rgba.resize(static_cast<size_t>(look.width) * static_cast<size_t>(look.height) * 4);
    if (!ResampleRegion(picture.Pixels(), tw, th, region, look.width, look.height, rgba.data())) return false;
    const auto w = static_cast<size_t>(look.width), h = static_cast<size_t>(look.height);
    if (flipX)
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w / 2; ++x)
                for (size_t c = 0; c < 4; ++c) std::swap(rgba[(y * w + x) * 4 + c], rgba[(y * w + w - 1 - x) * 4 + c]);
    if (flipY)
        for (size_t y = 0; y < h / 2; ++y)
            std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * w * 4),
                             rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * w * 4),
                             rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 4));
    return true;
}

// How much of pixel (x, y) (sprite pixels, y up) lies inside a rectangle: a seated piece widened
// by a pixel stops at the board's edge.
struct PictureBox {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    float Cover(int x, int y) const {
        // The pixel's overlap with the box along one axis: with x0 = 0.25, pixel 0 is covered 0.75
        // across. The far-off defaults give 1, no cut.
        const float fx = std::clamp(std::min(x1, static_cast<float>(x) + 1) - std::max(x0, static_cast<float>(x)), 0.0f, 1.0f);
        const float fy = std::clamp(std::min(y1, static_cast<float>(y) + 1) - std::max(y0, static_cast<float>(y)), 0.0f, 1.0f);
        return fx * fy;
    }
};

// A piece's own box is the picture's edge where the piece lies at the board's edge; elsewhere
// its neighbours cover what a cut there takes away.
PictureBox BoxOfPicture(std::span<const Vertex2D> v, const RaisedLook& look) {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex2D& p : v) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const auto left = static_cast<float>(look.left), bottom = static_cast<float>(look.bottom);
    return {minX - left, minY - bottom, maxX - left, maxY - bottom};
}

// A shadow's alpha: the outline's coverage (from its distance field), blurred.
std::vector<float> ShadowAlphaOf(const std::vector<float>& d, int w, int h, int radius) {
    std::vector<float> alpha(d.size()), tmp;
    // Half covered on the outline itself, full from half a pixel inside, none from half a pixel
    // outside. So the field matters only close to the outline, and a reach of 2 is enough for
    // shadows.
    for (size_t i = 0; i < d.size(); ++i) alpha[i] = std::clamp(0.5f - d[i], 0.0f, 1.0f);
    for (int pass = 0; pass < 2; ++pass) {
        BoxBlur(alpha, tmp, w, h, radius, true);
        BoxBlur(alpha, tmp, w, h, radius, false);
    }
    return alpha;
}

}  // namespace

// Follows the root of the area, so it scales with the piece's side: 10000 square pixels give 5.5,
// while 400 would give 1.1 and are raised to 1.5.
float BevelWidth(float screenArea) { return std::clamp(0.055f * std::sqrt(std::max(screenArea, 0.0f)), 1.5f, 12.0f); }

namespace {

// The shadow's blur: two passes of a box this wide each way (about a Gaussian).
int ShadowBoxRadius(float bevelWidth) { return std::max(1, static_cast<int>(std::lround(0.4f * bevelWidth))); }

}  // namespace

// Each of the two passes spreads the edge by one radius, and a pixel more takes in the edge's own
// softness: a bevel of 5.5 has radius 2 and reaches 5. A sprite box with less room round the
// shadow cuts it off.
int ShadowReach(float bevelWidth) { return 2 * ShadowBoxRadius(bevelWidth) + 1; }

namespace {

// Takes its radius from the bevel as ShadowReach does; if the two differed, the room left for the
// blur would no longer fit it.
std::vector<float> ShadowAlpha(const std::vector<float>& d, int w, int h, float bevel) {
    return ShadowAlphaOf(d, w, h, ShadowBoxRadius(bevel));
}

}  // namespace

bool MakeRaisedSprite(std::span<const Vertex2D> vertices, std::span<const int> indices, const Texture* picture,
                      const RaisedLook& look, std::vector<uint8_t>& out) {
    const int w = look.width, h = look.height;
    if (w <= 0 || h <= 0 || indices.empty()) return false;
    const auto dx = static_cast<float>(look.left), dy = static_cast<float>(look.bottom);
    const std::vector<Segment> outline =
        look.outline.empty() ? Outline(vertices, indices, dx, dy) : RingOutline(look.outline, dx, dy);
    if (outline.size() < 3) return false;
    const float bevel = BevelWidth(Area(vertices, indices));
    // The bevel reads pixels up to `bevel` deep and a seated edge those up to 1.5 outside, each
    // with its neighbours for the slope. The field must not go flat before that.
    const float reach = look.shadow ? 2.0f : bevel + 2.5f;
    std::vector<float> d = SignedDistance(outline, w, h, reach);
    const auto size = static_cast<size_t>(w) * static_cast<size_t>(h);
    out.assign(size * 4, 0);

    if (look.shadow) {
        const std::vector<float> alpha = ShadowAlpha(d, w, h, bevel);
        // Here 0 means opaque, unlike for the shadow under a piece, where 0 means none.
        const float dark = look.shadowAlpha > 0 ? std::min(look.shadowAlpha, 1.0f) : 1.0f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                    static_cast<uint8_t>(std::lround(255 * dark * std::clamp(alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)], 0.0f, 1.0f)));
        return true;
    }

    std::vector<uint8_t> colour;
    // `out` is already sized and cleared by now, so its content means nothing after false.
    if (picture && !PictureUnder(vertices, *picture, look, colour)) return false;
    if (!picture) colour.assign(size * 4, 255);
    const PictureBox box = look.seated ? BoxOfPicture(vertices, look) : PictureBox{};
    const float relief = std::clamp(look.relief, 0.0f, 1.0f);
    auto at = [&](int x, int y) {
        return d[static_cast<size_t>(std::clamp(y, 0, h - 1)) * static_cast<size_t>(w) + static_cast<size_t>(std::clamp(x, 0, w - 1))];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dist = at(x, y);
            // A plain edge fades from half a pixel inside to half a pixel outside; a seated one a
            // pixel further out, from 0.5 to 1.5, and is then cut by the box.
            float cover = look.seated ? std::clamp(1.5f - dist, 0.0f, 1.0f) * box.Cover(x, y) : std::clamp(0.5f - dist, 0.0f, 1.0f);
            if (cover <= 0) continue;
            const size_t o = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            float shade = 0;
            if (relief > 0 && dist > -bevel) {
                // The outline's outward normal, from the distance field's slope.
                const float gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
                const float len = std::hypot(gx, gy);
                // Where the slopes cancel, as midway between two opposite edges, there is no
                // direction and the pixel stays unshaded.
                if (len > 1e-3f) {
                    const float facing = (gx * kLightX + gy * kLightY) / len;
                    const float t = std::clamp(-dist / bevel, 0.0f, 1.0f);
                    // Strongest at the outline, falling to nothing at depth `bevel`. Facing the
                    // light at half that depth with relief 1, shade is 0.25 and a colour of 200
                    // becomes 207; facing away it is -0.25 and gives 179.
                    shade = relief * facing * (1 - t) * (1 - t);
                }
            }
            for (size_t c = 0; c < 3; ++c) {
                const float p = colour[o + c];
                const float shaded = shade > 0 ? p + (255 - p) * shade * kLight : p * (1 + shade * kDark);
                out[o + c] = static_cast<uint8_t>(std::lround(std::clamp(shaded, 0.0f, 255.0f)));
            }
            out[o + 3] = static_cast<uint8_t>(std::lround(cover * static_cast<float>(colour[o + 3])));
        }
    }
    // Comes after the piece, whose finished alpha decides how much of the shadow shows.
    if (look.shadowAlpha > 0) {
        // The outline moved by the shadow's offset, its coverage blurred, under the piece.
        std::vector<Segment> moved = outline;
        for (Segment& seg : moved) {
            seg.ax += look.shadowShift.x, seg.bx += look.shadowShift.x;
            seg.ay += look.shadowShift.y, seg.by += look.shadowShift.y;
        }
        const std::vector<float> shadow = ShadowAlpha(SignedDistance(moved, w, h, 2.0f), w, h, bevel);
        const float dark = std::clamp(look.shadowAlpha, 0.0f, 1.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float s = dark * shadow[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                // Skipping these also keeps `both` above zero for the division below.
                if (s <= 0) continue;
                const size_t o = (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                // The piece over black in straight alpha: with a = 0.5 and s = 0.4, `both` is 0.7
                // and a colour of 200 becomes 200 * 0.5 / 0.7, about 143. Drawn at 0.7 that gives
                // 100 again, the piece's own share.
                const float a = out[o + 3] / 255.0f, both = a + s * (1 - a);
                // Black under the piece: its colour kept, weighed by its share of the alpha.
                for (size_t c = 0; c < 3; ++c) out[o + c] = static_cast<uint8_t>(std::lround(out[o + c] * a / both));
                out[o + 3] = static_cast<uint8_t>(std::lround(255 * both));
            }
    }
    return true;
}

}  // namespace eng
