#pragma once
// The binary form of a template, as the jigsaw cutter writes the board
// templates: the same object tree a JSON template holds, but with the meshes
// and outlines as packed arrays, so a cold load is one read and a few copies
// instead of parsing a quarter of a million JSON numbers. Only what a board
// needs is representable: objects (name, tag, active, transform, children)
// with at most a MeshRenderer (colour and mesh) and a PolygonCollider.
//
// Little-endian, every record 4-byte aligned:
//   Header
//   objects, depth first, each:
//     ObjectRecord, name bytes, tag bytes (zero-padded to 4)
//     if kHasMesh:     MeshRecord, float xy[vertices], float uv[vertices],
//                      uint8 rgba[vertices], uint16 index[indices] (zero-padded to 4)
//     if kHasOutline:  uint32 curves, float xy[3 * curves]   (version 2 on)
//     if kHasCollider: uint32 count, float xy[count]
// The outline is the piece's true shape, a closed chain of cubic curves: for each, its start and
// its two handles; it ends where the next one starts, the last where the first starts. The
// engine flattens it for the size it is drawn at. An object flagged kColliderOnOutline has no
// collider record: its collider is its outline, flattened finely when read.
// Version 1 files (no outline) are still read.
// Written by the cutter (tools/jigsaw_cutter), read by the engine (platform/resources/BinaryTemplate).
#include <zlib.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace common::binary_template {

static_assert(std::endian::native == std::endian::little, "templates are stored little-endian");

inline constexpr char kExtension[] = ".bin";
inline constexpr char kMagic[4] = {'J', 'T', 'P', 'L'};
// Raise with any change of the layout below; files of a version outside these are refused.
inline constexpr uint32_t kVersion = 2;
inline constexpr uint32_t kOldestVersion = 1;

// What the reader accepts at most; anything larger is a damaged file, not a board.
inline constexpr uint32_t kMaxFileBytes = 64u << 20;
inline constexpr uint32_t kMaxObjects = 100000;
inline constexpr uint32_t kMaxDepth = 64;
inline constexpr uint32_t kMaxTextBytes = 1024;
inline constexpr uint32_t kMaxVertices = 65535;  // indices are 16 bits
inline constexpr uint32_t kMaxIndices = 3u << 20;
inline constexpr uint32_t kMaxColliderPoints = 65535;
inline constexpr uint32_t kMaxOutlineCurves = 4096;

struct Header {
    char magic[4];
    uint32_t version;
    uint32_t fileBytes;  // the whole file, header included: a cut-short file shows at once
    uint32_t checksum;   // CRC-32 (zlib's) of every byte after the header
    uint32_t objectCount;
};
static_assert(sizeof(Header) == 20);
inline constexpr size_t kChecksumOffset = offsetof(Header, checksum);

enum ObjectFlags : uint32_t {
    kActive = 1u << 0,
    kHasMesh = 1u << 1,
    kHasCollider = 1u << 2,
    kHasOutline = 1u << 3,         // needs kHasMesh
    kColliderOnOutline = 1u << 4,  // needs kHasOutline, not with kHasCollider
};

struct ObjectRecord {
    uint32_t flags;
    uint32_t childCount;  // the next childCount subtrees are its children
    uint32_t nameBytes;
    uint32_t tagBytes;
    float position[3];
    float euler[3];
    float scale[3];
};
static_assert(sizeof(ObjectRecord) == 52);

struct MeshRecord {
    float color[4];  // the material colour, 0..1
    uint32_t vertexCount;
    uint32_t indexCount;  // a multiple of 3
};
static_assert(sizeof(MeshRecord) == 24);

inline constexpr size_t Padded(size_t bytes) { return (bytes + 3) & ~size_t{3}; }

// What Header::checksum holds for a whole file of `bytes` (at most kMaxFileBytes).
inline uint32_t Checksum(const uint8_t* file, size_t bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    if (bytes > sizeof(Header)) crc = crc32(crc, file + sizeof(Header), static_cast<uInt>(bytes - sizeof(Header)));
    return static_cast<uint32_t>(crc);
}

}  // namespace common::binary_template
