#pragma once
#include <cstdint>
#include <span>

#include "platform/render/VisibleMeshes.h"

namespace eng {

class World;

// A hash of everything a frame of the world shows: the camera, each visible mesh (its
// triangles, picture and version, colour, shadow, world transform, drawing order) and each UI
// element (rectangle, clip, picture, colours, text, slider value, pressed state), and the
// output size. Equal fingerprints draw the same picture, so the engine draws only when the
// fingerprint changes, whatever changed it: a setter, a field written directly, a picture
// that arrived.
uint64_t SceneFingerprint(const World& world, int width, int height);

// The same for a run of visible meshes alone (a cached layer's key).
uint64_t MeshesFingerprint(std::span<const MeshItem> meshes, int width, int height);

}  // namespace eng
