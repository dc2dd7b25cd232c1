#pragma once
#include <span>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

// A piece's outline as curves: a closed chain of cubic Béziers, for each its start and its two
// handles; each curve ends where the next one starts, the last where the first starts. Stored
// so, it is flattened for the size it is drawn at instead of showing the facets of a polygon
// cut for another size.

// How far a collider strays from its curves at most (local units, the boards 4 units wide): a
// fraction of a pixel on the largest board any screen shows.
inline constexpr float kColliderChord = 2e-4f;

// The chain as a closed polygon (first point once, at the start): each curve cut into equal
// steps of its parameter, as few as keep every chord within `tolerance` of its curve (at most
// kMaxStepsPerCurve). The steps depend on the curve's shape only, not its direction, so two
// pieces flatten their common edge to the same points. Empty for fewer than one curve.
void FlattenOutline(std::span<const Vec2> controls, float tolerance, std::vector<Vec2>& out);
std::vector<Vec2> FlattenOutline(std::span<const Vec2> controls, float tolerance);

inline constexpr int kMaxStepsPerCurve = 256;

}  // namespace eng
