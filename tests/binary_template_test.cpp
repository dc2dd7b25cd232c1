// Board templates in binary form: they hold exactly what the JSON form of the
// same board holds, and a damaged, cut-short or foreign file is refused with
// an error that names the file and the fault, before anything of it is used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/resources/BinaryTemplate.h"
#include "common/BinaryTemplateFormat.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateFile.h"
#include "platform/storage/Files.h"

using namespace eng;
namespace bt = common::binary_template;

namespace {

using Bytes = std::vector<uint8_t>;

// The twelve-piece board from the generated prefabs. The table of damages below counts on its
// contents, such as thirteen objects and a first piece named Piece_0_0.
const std::string kBoardFile = std::string(JIGSAW_TEST_GENERATED_DIR "/Prefabs/Puzzle12") + bt::kExtension;

// Reads the file on the first call and hands the same bytes to every later one. A file that cannot
// be read becomes an empty buffer here, so a test that indexes into the bytes has to check for
// that itself.
const Bytes& Board12() {
    static const Bytes bytes = files::ReadAll(kBoardFile).value_or(Bytes{});
    return bytes;
}

// Copies raw bytes, so the offset needs no alignment, but nothing checks it: offset plus the size
// of T must lie inside the buffer. T decides how many bytes are overwritten, which is why integer
// callers spell it out: a plain 3 would go in as an int.
template <typename T>
void Put(Bytes& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}
template <typename T>
T Get(const Bytes& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Where the first piece's records start: after the header and the board's
// own record (which has no mesh), and after the piece's record and texts.
size_t ObjectEnd(const Bytes& bytes, size_t record) {
    // The record gives the lengths of the name and tag that follow it. Each is padded on its own,
    // so the two paddings are added rather than the padding of their sum.
    const auto object = Get<bt::ObjectRecord>(bytes, record);
    return record + sizeof object + bt::Padded(object.nameBytes) + bt::Padded(object.tagBytes);
}
size_t FirstPieceRecord(const Bytes& bytes) { return ObjectEnd(bytes, sizeof(bt::Header)); }
size_t FirstMeshRecord(const Bytes& bytes) { return ObjectEnd(bytes, FirstPieceRecord(bytes)); }
// Offset of the first mesh index, found by skipping the per-vertex data: four floats, 16 bytes,
// and then 4 more bytes for each vertex. With 100 vertices that is 1600 bytes plus the padded 400.
// The vertex count is read from the buffer, so call this before damaging that count.
size_t FirstIndex(const Bytes& bytes) {
    const size_t mesh = FirstMeshRecord(bytes);
    const size_t n = Get<bt::MeshRecord>(bytes, mesh).vertexCount;
    return mesh + sizeof(bt::MeshRecord) + 2 * n * sizeof(float) * 2 + bt::Padded(4 * n);
}

// Has to be the last change made to the buffer, as any later write would leave the checksum stale.
// The sum is computed first, with the old checksum still in place, and then stored over it.
void Reseal(Bytes& bytes) {
    Put<uint32_t>(bytes, bt::kChecksumOffset, bt::Checksum(bytes.data(), bytes.size()));
}

// One way to spoil a good template. The change is made in place and may resize the buffer; the
// error is only a part of the expected message, so it can leave out sizes that depend on the
// board.
struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
    bool resealed;  // checksum made to match again, to reach the checks behind it
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// It makes a failing case print its name instead of a dump of the struct.
void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }

// Rows that are not resealed expect their own error although the checksum is left as it was; only
// OneByteFlipped expects the checksum error itself. The counts sit just past a limit: the board
// has 13 objects, so 14 asks for one too many and 12 leaves the root with more children than
// remain. 70000 vertices are refused as a number, while 60000 pass that check and then run out of
// data.
const Damage kDamages[] = {
    {"Empty", [](Bytes& b) { b.clear(); }, false, "cut short: 0 bytes"},
    {"ShorterThanTheHeader", [](Bytes& b) { b.resize(11); }, false, "cut short: 11 bytes"},
    {"ForeignFile", [](Bytes& b) { std::memcpy(b.data(), "{\"ob", 4); }, false, "not a binary template"},
    {"NewerVersion", [](Bytes& b) { Put<uint32_t>(b, offsetof(bt::Header, version), 3); }, false,
     "binary template version 3; this game reads versions 1 to 2"},
    {"VersionZero", [](Bytes& b) { Put<uint32_t>(b, offsetof(bt::Header, version), 0); }, false,
     "binary template version 0; this game reads versions 1 to 2"},
    {"CutInHalf", [](Bytes& b) { b.resize(b.size() / 2); }, false, " bytes"},
    {"CutAtTheEnd", [](Bytes& b) { b.pop_back(); }, false, "cut short: "},
    {"BytesAfterTheEnd", [](Bytes& b) { b.insert(b.end(), {0, 0, 0, 0}); }, false, "4 bytes past the template's end"},
    {"OneByteFlipped", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }, false, "checksum does not match"},
    {"NoObjects", [](Bytes& b) { Put<uint32_t>(b, offsetof(bt::Header, objectCount), 0); }, false,
     "holds no object"},
    {"MoreObjectsCountedThanStored",
     [](Bytes& b) { Put<uint32_t>(b, offsetof(bt::Header, objectCount), 14); }, false, "cut short: an object record"},
    {"FewerObjectsCountedThanStored",
     [](Bytes& b) { Put<uint32_t>(b, offsetof(bt::Header, objectCount), 12); }, false,
     "more children than the file has objects"},
    {"UnknownFlags",
     [](Bytes& b) { Put<uint32_t>(b, FirstPieceRecord(b) + offsetof(bt::ObjectRecord, flags), 0x80u | bt::kActive); },
     true, "unknown object flags"},
    {"HugeName",
     [](Bytes& b) { Put<uint32_t>(b, FirstPieceRecord(b) + offsetof(bt::ObjectRecord, nameBytes), 1u << 30); }, true,
     "an object name of 1073741824 bytes"},
    {"PositionNotANumber",
     [](Bytes& b) {
         // The value is a float, so only the first four bytes of the position change; one bad
         // component is enough for the refusal.
         Put(b, FirstPieceRecord(b) + offsetof(bt::ObjectRecord, position), std::numeric_limits<float>::quiet_NaN());
     },
     true, "a transform value is not a number in object Piece_0_0"},
    {"TooManyVertices",
     [](Bytes& b) { Put<uint32_t>(b, FirstMeshRecord(b) + offsetof(bt::MeshRecord, vertexCount), 70000); }, true,
     "70000 mesh vertices in object Piece_0_0"},
    {"MoreVerticesThanStored",
     [](Bytes& b) { Put<uint32_t>(b, FirstMeshRecord(b) + offsetof(bt::MeshRecord, vertexCount), 60000); }, true,
     "cut short: mesh"},
    {"IndicesNotTriangles",
     [](Bytes& b) {
         // Taking one from a whole number of triangles leaves two indices over: 300 becomes 299,
         // which is 99 triangles and 2.
         const size_t at = FirstMeshRecord(b) + offsetof(bt::MeshRecord, indexCount);
         Put<uint32_t>(b, at, Get<uint32_t>(b, at) - 1);
     },
     true, "do not form triangles"},
    {"IndexOutOfRange", [](Bytes& b) { Put<uint16_t>(b, FirstIndex(b), 65000); }, true,
     "mesh index 65000 out of range in object Piece_0_0"},
};

class DamagedBinaryTemplate : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBinaryTemplate, IsRefusedNamingTheFileAndTheFault) {
    // The damages write at fixed or computed offsets without bounds checks, so an empty buffer
    // must stop the test here.
    ASSERT_FALSE(Board12().empty()) << "no board template at " << kBoardFile;
    // A copy, because the loaded bytes are shared by all the cases.
    Bytes bytes = Board12();
    GetParam().apply(bytes);
    // Resealing writes into the header, so rows that cut the buffer shorter than that must leave
    // the flag false.
    if (GetParam().resealed) Reseal(bytes);
    try {
        ReadBinaryTemplate(bytes, "Prefabs/Damaged.bin");
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "a damaged template was read";
    } catch (const ResourceError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Resource Prefabs/Damaged.bin: "), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().error), std::string::npos) << what;
    }
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique, so
// the names in the table have to keep to that.
std::string DamageName(const ::testing::TestParamInfo<Damage>& d) { return d.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, DamagedBinaryTemplate, ::testing::ValuesIn(kDamages), DamageName);

TEST(BinaryTemplate, TheUndamagedBoardReads) {
    // The counterpart to the damages: a reader that refused everything would pass all of those and
    // fail here.
    const auto roots = ReadBinaryTemplate(Board12(), kBoardFile);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front().children.size(), 12u);
}

// Compares without tolerance, so a coordinate that differs by one rounding step between the two
// forms is a failure.
void ExpectSameMesh(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.uvs, b.uvs);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.outline, b.outline);
    EXPECT_EQ(a.boundsMin, b.boundsMin);
    EXPECT_EQ(a.boundsMax, b.boundsMax);
}

// Walks both trees in step, parents before children. The nested traces put the path of object
// names into a failure message.
void ExpectSameTree(const ObjectPrototype& a, const ObjectPrototype& b) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.euler, b.euler);
    EXPECT_EQ(a.scale, b.scale);
    // A fatal check ends only this call, which keeps the loop below from indexing past the shorter
    // list; the caller goes on with the next sibling.
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) {
        EXPECT_EQ(a.parts[i].type, b.parts[i].type);
        // Of the part's data only the colour is compared. A missing colour reads as null, so it
        // matches when both lack it and fails when one has it.
        EXPECT_EQ(a.parts[i].data.value("color", nlohmann::json()), b.parts[i].data.value("color", nlohmann::json()));
        EXPECT_EQ(a.parts[i].points, b.parts[i].points);
        // Both have a mesh or neither does, so testing one pointer is enough before dereferencing
        // both.
        ASSERT_EQ(a.parts[i].mesh == nullptr, b.parts[i].mesh == nullptr);
        if (a.parts[i].mesh) ExpectSameMesh(*a.parts[i].mesh, *b.parts[i].mesh);
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) ExpectSameTree(a.children[i], b.children[i]);
}

// The cutter wrote the same board in JSON as well; read through the engine,
// both forms give the very same numbers.
TEST(BinaryTemplate, HoldsExactlyWhatTheJsonFormHolds) {
    const std::string jsonFile = JIGSAW_TEST_JSON_BOARD;
    const auto json = files::ReadAll(jsonFile);
    ASSERT_TRUE(json) << "no JSON board at " << jsonFile;
    const auto fromJson = ReadTemplateFile(*json, jsonFile);
    // Both forms go through the same entry point, unlike the tests above, which call the binary
    // reader directly.
    const auto fromBinary = ReadTemplateFile(Board12(), kBoardFile);
    ASSERT_EQ(fromJson.size(), 1u);
    ASSERT_EQ(fromBinary.size(), 1u);
    ExpectSameTree(fromBinary.front(), fromJson.front());
}

}  // namespace
