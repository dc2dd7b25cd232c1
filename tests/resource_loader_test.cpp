// Templates and scenes from JSON resources: the tree an instance gets, what
// instances share, and the errors for files that are missing or wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempFolder.h"

using namespace eng;

namespace {

// Adjacent string literals are joined at compile time, so the build must define
// JIGSAW_TEST_SOURCE_RESOURCES as a quoted literal. A case further down appends another literal in
// the same way.
#define TEST_DATA JIGSAW_TEST_SOURCE_RESOURCES "/../tests/data"

// Logic class named by the test resources. It records the fields it was configured with and counts
// its awakenings, so tests can see both what the loader passed on and when the object woke.
class LoaderTestProbe : public Behaviour {
public:
    std::string label;
    int weight = 0;
    int awakened = 0;
    void Configure(const nlohmann::json& fields) override {
        // An absent field falls back to the default given here; one of the wrong JSON type makes
        // value() throw.
        label = fields.value("label", std::string());
        weight = fields.value("weight", 0);
    }
    void Awake() override { ++awakened; }
};

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Names in the given order, so one comparison checks both content and order.
std::vector<std::string> NamesOf(const std::vector<std::shared_ptr<SceneObject>>& objects) {
    std::vector<std::string> names;
    for (const auto& o : objects) names.push_back(o->Name());
    return names;
}

class ResourceLoader : public ::testing::Test {
protected:
    // Must run before a resource naming the class is loaded. The fixtures derived below inherit it
    // and gtest calls it for each suite, so in one process the same name is registered repeatedly.
    static void SetUpTestSuite() { Registry::Register<LoaderTestProbe>("LoaderTestProbe"); }
    void SetUp() override {
        auto roots = Resources::DefaultRoots();
        // The test data goes first and the game's own roots stay behind it, so a name found in
        // both comes from the test data while names such as Sounds/touch still resolve.
        roots.insert(roots.begin(), TEST_DATA);
        Resources::SetRoots(roots);
    }
};

// Checks one template from root to grandchild: transform, parts with their fields, child order and
// tags, and last the moment its logic wakes.
TEST_F(ResourceLoader, ATemplateInstantiatesItsWholeTree) {
    const auto crate = Resources::Instantiate("Prefabs/LoaderTree");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->Name(), "Crate");
    EXPECT_EQ(crate->Tag(), "Cargo");
    EXPECT_TRUE(crate->ActiveSelf());
    EXPECT_EQ(crate->Parent(), nullptr);
    ExpectNear(crate->LocalPosition(), {1, 2, 3});
    ExpectNear(crate->LocalScale(), {2, 2, 1});
    ExpectNear(crate->LocalRotation() * Vec3(1, 0, 0), {0, 0, -1});  // a quarter turn about y

    const auto* mesh = crate->Get<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->mesh, nullptr);
    EXPECT_EQ(mesh->mesh->positions.size(), 4u);
    // Two triangles that share the edge from corner 0 to corner 2, so four positions are enough
    // for the rectangle.
    EXPECT_EQ(mesh->mesh->indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ExpectNear(mesh->mesh->boundsMin, {0, 0, 0});
    ExpectNear(mesh->mesh->boundsMax, {2, 1, 0});
    EXPECT_EQ(mesh->material.color, Color::FromBytes(255, 0, 0, 128));
    const auto* box = crate->Get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    ExpectNear(box->center, {0, 0.5f, 0});
    ExpectNear(box->size, {2, 1, 0.1f});
    auto* probe = crate->Get<LoaderTestProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->ClassName(), "LoaderTestProbe");
    EXPECT_EQ(probe->label, "crate");
    EXPECT_EQ(probe->weight, 7);

    ASSERT_EQ(crate->Children().size(), 2u);
    SceneObject* lid = crate->FindChild("Lid");
    ASSERT_NE(lid, nullptr);
    // Children keep a fixed order: Lid is found by name and is also the first entry.
    EXPECT_EQ(lid, crate->Children()[0].get());
    EXPECT_EQ(lid->Parent(), crate.get());
    EXPECT_EQ(lid->Tag(), "Cover");
    EXPECT_EQ(crate->Children()[1]->Tag(), "Untagged");
    ExpectNear(lid->LocalPosition(), {0, 1, 0});
    ASSERT_NE(lid->Get<PolygonCollider>(), nullptr);
    EXPECT_EQ(lid->Get<PolygonCollider>()->points, (std::vector<Vec2>{{0, 0}, {2, 0}, {1, 1}}));
    ASSERT_NE(lid->Get<MeshRenderer>(), nullptr);
    // Pointer equality: a built-in mesh is one shared object, not a copy for each renderer.
    EXPECT_EQ(lid->Get<MeshRenderer>()->mesh, Mesh::Builtin("Quad"));
    SceneObject* label = crate->FindChild("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->ActiveSelf());
    // This lookup goes deeper than the direct children that FindChild is used for above.
    EXPECT_NE(crate->FindDescendant("Label Text"), nullptr);
    EXPECT_EQ(crate->FindDescendant("Second root, not instantiated"), nullptr);

    // Logic wakes when the tree joins a world, not before.
    EXPECT_EQ(probe->awakened, 0);
    World world;
    world.AddRoot(crate);
    EXPECT_EQ(probe->awakened, 1);
}

TEST_F(ResourceLoader, InstancesShareMeshesButNothingElse) {
    const auto a = Resources::Instantiate("Prefabs/LoaderTree");
    // The given position and rotation replace the template's own; they are not added to them. The
    // x axis ends up at (-1, 0, 0), so this Quat is a half turn: its last argument is not w, or it
    // would be the identity.
    const auto b = Resources::Instantiate("Prefabs/LoaderTree", {5, 6, 7}, Quat(0, 0, 0, 1));
    ASSERT_NE(a.get(), b.get());
    EXPECT_EQ(a->Get<MeshRenderer>()->mesh, b->Get<MeshRenderer>()->mesh);
    EXPECT_NE(a->Get<MeshRenderer>(), b->Get<MeshRenderer>());
    EXPECT_NE(a->Get<BoxCollider>(), b->Get<BoxCollider>());
    EXPECT_NE(a->Get<LoaderTestProbe>(), b->Get<LoaderTestProbe>());
    EXPECT_NE(a->FindChild("Lid"), b->FindChild("Lid"));

    ExpectNear(b->LocalPosition(), {5, 6, 7});
    ExpectNear(b->LocalRotation() * Vec3(1, 0, 0), {-1, 0, 0});
    ExpectNear(a->LocalPosition(), {1, 2, 3});
    // Changes one instance, then looks at the other and at a freshly made third. The third would
    // come out without points if instances handed out the stored template's own parts.
    b->Get<BoxCollider>()->size = {9, 9, 9};
    b->FindChild("Lid")->Get<PolygonCollider>()->points.clear();
    ExpectNear(a->Get<BoxCollider>()->size, {2, 1, 0.1f});
    EXPECT_EQ(a->FindChild("Lid")->Get<PolygonCollider>()->points.size(), 3u);
    EXPECT_EQ(Resources::Instantiate("Prefabs/LoaderTree")->FindChild("Lid")->Get<PolygonCollider>()->points.size(), 3u);
}

TEST_F(ResourceLoader, ASceneGivesItsRootsInFileOrder) {
    const auto roots = Resources::LoadSceneObjects("LoaderScene");
    EXPECT_EQ(NamesOf(roots), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_NE(roots[0]->Get<LoaderTestProbe>(), nullptr);
    EXPECT_NE(roots[1]->FindChild("Second Child"), nullptr);
}

// The prefetch returns the textures themselves, and holding them in kept keeps them alive. Finding
// the same pointer through LoadTexture shows that nothing was decoded twice.
TEST_F(ResourceLoader, APrefetchedScenesPicturesAreTheOnesItsLoadFinds) {
    const auto kept = Resources::PrefetchSceneTextures("GameScene");
    ASSERT_FALSE(kept.empty());
    const std::shared_ptr<Texture> background = Resources::LoadTexture("Art/background");
    EXPECT_NE(std::find(kept.begin(), kept.end(), background), kept.end()) << "decoded once, ahead of the scene's load";
    // Prefetching an unknown scene is no error, whereas loading one throws ResourceError, as the
    // MissingScene case below expects.
    EXPECT_TRUE(Resources::PrefetchSceneTextures("NoSuchScene").empty());
    EXPECT_TRUE(Resources::PrefetchSceneTextures("LoaderScene").empty()) << "a scene without pictures";
}

// Writes a scene to a scratch root, prefetches it, deletes the file and then loads it. The load
// can succeed only from what the prefetch kept.
TEST_F(ResourceLoader, APrefetchedSceneLoadsWithoutReadingItsFileAgain) {
    TempFolder root;
    std::filesystem::create_directories(root.File("Scenes"));
    const std::string file = root.File("Scenes/Ahead.json");
    ASSERT_TRUE(files::WriteAllAtomic(
        file, R"({"objects": [{"name": "Backdrop", "parts": [{"type": "MeshRenderer", "mesh": {"plane": [1, 1]},
                 "texture": "Art/background"}]}]})"));
    // Replaces the roots chosen by SetUp for this test; the next test's SetUp sets them anew. The
    // default roots are still needed for Art/background.
    auto roots = Resources::DefaultRoots();
    roots.insert(roots.begin(), root.Path());
    Resources::SetRoots(roots);
    const auto kept = Resources::PrefetchSceneTextures("Ahead");
    // Exactly one entry, and the same object that LoadTexture returns.
    EXPECT_EQ(kept, std::vector{Resources::LoadTexture("Art/background")});
    std::filesystem::remove(file);
    EXPECT_EQ(NamesOf(Resources::LoadSceneObjects("Ahead")), std::vector<std::string>{"Backdrop"}) << "read once, ahead";
}

// A resource that must fail to load. scene selects the loader, and each of messageParts has to
// occur somewhere in the error's text.
struct BadResource {
    const char* name;
    std::string path;
    bool scene;
    std::vector<std::string> messageParts;
};
std::ostream& operator<<(std::ostream& out, const BadResource& c) { return out << c.name; }

class ResourceErrors : public ResourceLoader, public ::testing::WithParamInterface<BadResource> {};

TEST_P(ResourceErrors, ThrowResourceErrorNamingTheFile) {
    const BadResource& c = GetParam();
    // A plain try block instead of EXPECT_THROW, because the message has to be examined too.
    try {
        if (c.scene) {
            Resources::LoadSceneObjects(c.path);
        } else {
            Resources::Instantiate(c.path);
        }
        // Reached only if the load returned normally.
        ADD_FAILURE() << "no error for " << c.path;
    } catch (const ResourceError& e) {
        const std::string message = e.what();
        for (const auto& part : c.messageParts) EXPECT_NE(message.find(part), std::string::npos) << message;
    } catch (const std::exception& e) {
        // Any other standard exception, such as a JSON library error let through unwrapped, counts
        // as a failure.
        ADD_FAILURE() << "not a ResourceError: " << e.what();
    }
}

// The expected parts name the file and, for many cases, the offending word as well: an unknown
// part type must report both Prefabs/LoaderUnknownPart.json and Wobbler. A scene is requested by
// its bare name but reported with the Scenes/ folder in front.
INSTANTIATE_TEST_SUITE_P(
    Files, ResourceErrors,
    ::testing::Values(
        BadResource{"MissingTemplate", "Prefabs/LoaderMissing", false, {"Prefabs/LoaderMissing"}},
        BadResource{"MissingScene", "LoaderMissingScene", true, {"Scenes/LoaderMissingScene"}},
        BadResource{"MalformedJson", "Prefabs/LoaderMalformed", false, {"Prefabs/LoaderMalformed.json", "not valid JSON"}},
        BadResource{"UnknownPartType", "Prefabs/LoaderUnknownPart", false, {"Prefabs/LoaderUnknownPart.json", "Wobbler"}},
        BadResource{"UnknownLogicClass", "Prefabs/LoaderUnknownClass", false,
                    {"Prefabs/LoaderUnknownClass", "NoSuchLogic"}},
        BadResource{"VectorOfTwo", "Prefabs/LoaderBadVector", false, {"Prefabs/LoaderBadVector.json", "position"}},
        BadResource{"WordsForNumbers", "Prefabs/LoaderBadField", false, {"Prefabs/LoaderBadField"}},
        BadResource{"UnknownBuiltinMesh", "Prefabs/LoaderUnknownMesh", false,
                    {"Prefabs/LoaderUnknownMesh.json", "Sphere"}},
        BadResource{"NoObjects", "Prefabs/LoaderNoObjects", false, {"Prefabs/LoaderNoObjects"}}),
    [](const ::testing::TestParamInfo<BadResource>& test) { return std::string(test.param.name); });

struct UnsafePath {
    const char* name;
    std::string path;
};
std::ostream& operator<<(std::ostream& out, const UnsafePath& c) { return out << c.name; }

class UnsafeResourcePaths : public ResourceLoader, public ::testing::WithParamInterface<UnsafePath> {};

// The two entry points refuse differently: FindFile returns an empty optional, while Instantiate
// throws a ResourceError that quotes the path as it was given.
TEST_P(UnsafeResourcePaths, AreRefusedEvenWhereAFileIsThere) {
    const std::string& path = GetParam().path;
    EXPECT_FALSE(Resources::FindFile(path, {".json", ".ogg"}).has_value());
    try {
        Resources::Instantiate(path);
        ADD_FAILURE() << "loaded " << path;
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

// The first path would come out as Prefabs/LoaderTree once its dots were resolved, and that
// template exists; it must be refused for its form, not for a missing file. The second climbs two
// folders from tests/data to reach the game's resources beside it. The backslash is doubled only
// for C++; the path holds one.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnsafeResourcePaths,
    ::testing::Values(UnsafePath{"UpAndBackIn", "Prefabs/../Prefabs/LoaderTree"},
                      UnsafePath{"UpToTheSiblingRoot", "../../resources/Sounds/touch"},
                      UnsafePath{"Absolute", TEST_DATA "/Prefabs/LoaderTree"},
                      UnsafePath{"Backslashes", "Prefabs\\LoaderTree"}, UnsafePath{"Empty", ""}),
    [](const ::testing::TestParamInfo<UnsafePath>& test) { return std::string(test.param.name); });

// Counterpart to the refusals above: the same template and sound are found under plain relative
// names, so those cases do not pass merely because the files are absent.
TEST_F(ResourceLoader, SafePathsOfTheSameFilesAreFound) {
    EXPECT_TRUE(Resources::FindFile("Prefabs/LoaderTree", {".json"}).has_value());
    EXPECT_TRUE(Resources::FindFile("Sounds/touch", {".wav", ".ogg"}).has_value()) << "from the next root";
}

}  // namespace
