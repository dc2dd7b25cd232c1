#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void AddFan(Geometry& g, Vec2 center, const std::vector<Vec2>& rim, Color color, Rect uvRect, Vec2 uvMin = {0, 0},
            Vec2 uvMax = {1, 1}) {
    auto uvOf = [&](Vec2 p) {
        const Vec2 f(uvRect.w > 0 ? (p.x - uvRect.x) / uvRect.w : 0.5f, uvRect.h > 0 ? 1 - (p.y - uvRect.y) / uvRect.h : 0.5f);
        return uvMin + f * (uvMax - uvMin);
    };
    const int base = static_cast<int>(g.vertices.size());
    g.vertices.push_back(MakeVertex(center, uvOf(center), color));
    for (const Vec2& p : rim) g.vertices.push_back(MakeVertex(p, uvOf(p), color));
    const int n = static_cast<int>(rim.size());
    for (int i = 0; i < n; ++i) {
        g.indices.push_back(base);
        g.indices.push_back(base + 1 + i);
        g.indices.push_back(base + 1 + (i + 1) % n);
    }
}

}  // namespace

Vertex2D MakeVertex(Vec2 p, Vec2 uv, Color c) {
    return {p.x, p.y, uv.x, uv.y, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

void AddQuad(Geometry& g, const Vec2 corners[4], Color color) {
    const int base = static_cast<int>(g.vertices.size());
    const Vec2 uvs[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) g.vertices.push_back(MakeVertex(corners[i], uvs[i], color));
    for (int i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(base + i);
}

namespace {

std::vector<Vec2> RoundedRim(Rect r, float radius, int segments) {
    std::vector<Vec2> rim;
    const Vec2 centers[4] = {{r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int s = 0; s <= segments; ++s) {
            const float a = (corner + static_cast<float>(s) / segments) * 1.5707963f;
            rim.push_back(centers[corner] + radius * Vec2(std::cos(a), std::sin(a)));
        }
    return rim;
}

int CornerSegments(float radius) { return std::clamp(static_cast<int>(radius / 2), 4, 12); }

}  // namespace

void AddRoundedRect(Geometry& g, Rect r, float radius, Color color, Vec2 uvMin, Vec2 uvMax) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius < 0.5f) {
        // A fan around the centre rather than two triangles: SDL 2.26 turns a two-triangle
        // rectangle into a blit whose source rectangle can reach past a cropped picture's edge.
        const std::vector<Vec2> rim = {{r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, {r.x, r.y}, {r.x + r.w, r.y}};
        AddFan(g, {r.x + r.w / 2, r.y + r.h / 2}, rim, color, r, uvMin, uvMax);
        return;
    }
    AddFan(g, {r.x + r.w / 2, r.y + r.h / 2}, RoundedRim(r, radius, CornerSegments(radius)), color, r, uvMin, uvMax);
}

void AddRoundedFrame(Geometry& g, Rect r, float radius, float thickness, Color color) {
    radius = std::clamp(radius, thickness, std::min(r.w, r.h) * 0.5f);
    const int segments = CornerSegments(radius);
    const auto outer = RoundedRim(r, radius, segments);
    const auto inner = RoundedRim({r.x + thickness, r.y + thickness, r.w - 2 * thickness, r.h - 2 * thickness},
                                  radius - thickness, segments);
    const int base = static_cast<int>(g.vertices.size());
    const int n = static_cast<int>(outer.size());
    for (int i = 0; i < n; ++i) {
        g.vertices.push_back(MakeVertex(outer[i], {0.5f, 0.5f}, color));
        g.vertices.push_back(MakeVertex(inner[i], {0.5f, 0.5f}, color));
    }
    for (int i = 0; i < n; ++i) {
        const int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
        for (int k : {a, a + 1, b, b, a + 1, b + 1}) g.indices.push_back(k);
    }
}

void CoverCrop(float pictureAspect, float rectAspect, Vec2& uvMin, Vec2& uvMax) {
    uvMin = {0, 0};
    uvMax = {1, 1};
    if (pictureAspect <= 0 || rectAspect <= 0) return;
    if (pictureAspect > rectAspect) {
        const float keep = rectAspect / pictureAspect;
        uvMin.x = (1 - keep) / 2;
        uvMax.x = 1 - uvMin.x;
    } else {
        const float keep = pictureAspect / rectAspect;
        uvMin.y = (1 - keep) / 2;
        uvMax.y = 1 - uvMin.y;
    }
}

void AddCircle(Geometry& g, Vec2 center, float radius, Color color) {
    std::vector<Vec2> rim;
    const int segments = std::clamp(static_cast<int>(radius), 12, 48);
    for (int s = 0; s < segments; ++s) {
        const float a = s * 6.2831853f / segments;
        rim.push_back(center + radius * Vec2(std::cos(a), std::sin(a)));
    }
    AddFan(g, center, rim, color, {center.x - radius, center.y - radius, 2 * radius, 2 * radius});
}

}  // namespace eng
