#pragma once
#include <vector>

#include "platform/render/RenderBackend.h"

namespace eng {

// Screen-space geometry for UI drawing (pixels, bottom-left origin).
struct Geometry {
    std::vector<Vertex2D> vertices;
    std::vector<int> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

Vertex2D MakeVertex(Vec2 p, Vec2 uv, Color c);
// A rectangle from four corners (bottom-left, top-left, top-right, bottom-right), uv covering 0..1.
void AddQuad(Geometry& g, const Vec2 corners[4], Color color);
// An axis-aligned rounded rectangle.
void AddRoundedRect(Geometry& g, Rect r, float radius, Color color);
void AddCircle(Geometry& g, Vec2 center, float radius, Color color);

}  // namespace eng
