#pragma once
#include <span>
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
// An axis-aligned rounded rectangle; the picture's part from uvMin to uvMax (v = 0 at the top) covers it.
void AddRoundedRect(Geometry& g, Rect r, float radius, Color color, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
// Only the border of a rounded rectangle, `thickness` wide, inside the rectangle.
void AddRoundedFrame(Geometry& g, Rect r, float radius, float thickness, Color color);
// The part of a picture of the given aspect (w / h) that fills a rectangle of another aspect, centred.
void CoverCrop(float pictureAspect, float rectAspect, Vec2& uvMin, Vec2& uvMax);
void AddCircle(Geometry& g, Vec2 center, float radius, Color color);

// Whether some triangle spans more than `size` pixels across or up. Empty `indices`: the
// vertices are a plain triangle list. Indices must be in range.
bool HasTriangleLargerThan(std::span<const Vertex2D> vertices, std::span<const int> indices, float size);
// Appends the triangles to `g` cut along the lines x = k * cell and y = k * cell (k whole), so no
// piece spans more than a cell. Positions, uvs and colours are interpolated, so the pieces show
// what the triangle showed; an edge two triangles share is cut at the same points on both sides,
// so their pieces meet without cracks. Pieces wholly outside `view` are left out, and so are
// triangles with non-finite corners. Every piece gets three vertices of its own.
void AddCutAlongGrid(Geometry& g, std::span<const Vertex2D> vertices, std::span<const int> indices,
                     float cell, const Rect& view);

}  // namespace eng
