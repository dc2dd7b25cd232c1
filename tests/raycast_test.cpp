// Ray casts against box and polygon colliders under moved, scaled and turned
// parents; world bounds through the hierarchy; the camera's screen/world
// conversions.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/core/EngineContext.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

using namespace eng;

namespace {

// Absolute tolerance, fine for world units near 10. Pixel comparisons below pass 1e-2 instead: at
// 1280 neighbouring floats already lie about 1.2e-4 apart, more than this value.
constexpr float EPS = 1e-4f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float eps = EPS) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Both corners are compared, so bounds whose min and max were swapped by the half turn would fail
// here.
void ExpectBounds(const Bounds& b, const Vec3& min, const Vec3& max) {
    ExpectNear(b.min, min);
    ExpectNear(b.max, max);
}

// The board: a parent at (10, 0, 5), scaled 2 and turned 180 degrees about y,
// so local (x, y, z) lands at (10 - 2x, 2y, 5 - 2z).
//   "Box":   a unit box at local (1, 0, 0): world x 7..9, y -1..1, z 4..6.
//   "Shape": the triangle (0,0) (1,0) (0,1) at local (0.5, 0, 1): world z = 3,
//            corners (9, 0) (7, 0) (9, 2); mirrored in x by the turn.
//   "Tile":  a Plane mesh under the box, at (0, 0, 0.25) scaled (1, 1, 0.5).
// "Front": a small box at the world origin side, last in scene order.
class RaycastTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto board = std::make_shared<SceneObject>("Board");
        board->SetLocalPosition({10, 0, 5});
        board->SetLocalScale({2, 2, 2});
        board->SetLocalEulerAngles({0, 180, 0});

        auto box = std::make_shared<SceneObject>("Box");
        box->SetLocalPosition({1, 0, 0});
        boxCollider = box->Add<BoxCollider>();

        // In world space the tile's centre is z = 5 - 2 * 0.25 = 4.5 and its depth 2 * 0.5 = 1,
        // hence z 4..5. It has a renderer but no collider, so no ray case lists it.
        auto tile = std::make_shared<SceneObject>("Tile");
        tile->SetLocalPosition({0, 0, 0.25f});
        tile->SetLocalScale({1, 1, 0.5f});
        tileRenderer = tile->Add<MeshRenderer>();
        tileRenderer->mesh = Mesh::Builtin("Plane");
        box->AddChild(tile);

        auto shape = std::make_shared<SceneObject>("Shape");
        shape->SetLocalPosition({0.5f, 0, 1});
        polygon = shape->Add<PolygonCollider>();
        polygon->points = {{0, 0}, {1, 0}, {0, 1}};

        board->AddChild(box);
        board->AddChild(shape);
        // The children are attached before the board joins the world. The raw pointers kept in the
        // fixture outlive the local shared_ptrs because the world and the parents hold the
        // objects.
        this->board = world.AddRoot(board);

        auto front = std::make_shared<SceneObject>("Front");
        front->SetLocalPosition({8.2f, 0.4f, 0});
        frontCollider = front->Add<BoxCollider>();
        // The near face is at z = -0.1, so a ray from z = -10 meets it at 9.9, before the board's
        // shapes, though this object was added last. A result left in scene order would fail.
        frontCollider->size = {0.2f, 0.2f, 0.2f};
        this->front = world.AddRoot(front);
    }

    // Declared before the world, so it is built first and destroyed last, after the world and its
    // objects are gone.
    EngineContext context;
    World world;
    SceneObject* board = nullptr;
    SceneObject* front = nullptr;
    BoxCollider* boxCollider = nullptr;
    BoxCollider* frontCollider = nullptr;
    PolygonCollider* polygon = nullptr;
    MeshRenderer* tileRenderer = nullptr;
};

// An expected hit: the name of the object that owns the collider, and the distance counted in
// lengths of the ray's direction.
struct Hit {
    std::string name;
    float distance;
};

struct RayCase {
    const char* name;
    Ray ray;
    std::vector<Hit> hits;  // nearest first
};
// Makes gtest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const RayCase& c) { return out << c.name; }

class RaycastCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

// Runs each case through both queries: RaycastAll must give the listed hits in order, and Raycast
// must agree with its first entry.
TEST_P(RaycastCases, HitNearestFirst) {
    const RayCase& c = GetParam();
    const auto hits = RaycastAll(c.ray);
    // Fatal on purpose: the loop indexes both lists with the same i.
    ASSERT_EQ(hits.size(), c.hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].collider->Owner().Name(), c.hits[i].name) << i;
        EXPECT_NEAR(hits[i].distance, c.hits[i].distance, EPS) << i;
        // The point has to follow from the distance, which ties distance to multiples of the
        // direction, whatever its length.
        ExpectNear(hits[i].point, c.ray.origin + c.ray.direction * hits[i].distance);
    }
    const auto nearest = Raycast(c.ray);
    ASSERT_EQ(nearest.has_value(), !c.hits.empty());
    if (nearest) {
        EXPECT_EQ(nearest->collider, hits.front().collider);
    }
}

// Unit length, so distances along it are world units.
const Vec3 FORWARD{0, 0, 1};

// From z = -10 the polygon's plane at z 3 is 13 away and the box's near face at z 4 is 14; a
// direction of length 2 halves both. The turned hypotenuse runs from (7, 0) to (9, 2), so at x =
// 7.5 the triangle reaches only y = 0.5 and a ray at y = 0.9 passes above it. A ray that starts on
// a surface or inside the box does not hit that collider, and neither does one parallel to the
// polygon's plane.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastCases,
    ::testing::Values(
        RayCase{"ThroughAllThree", {{8.2f, 0.4f, -10}, FORWARD}, {{"Front", 9.9f}, {"Shape", 13}, {"Box", 14}}},
        RayCase{"ThroughPolygonAndBox", {{8.5f, 0.4f, -10}, FORWARD}, {{"Shape", 13}, {"Box", 14}}},
        RayCase{"PastTheTurnedHypotenuse", {{7.5f, 0.9f, -10}, FORWARD}, {{"Box", 14}}},
        RayCase{"WhereTheUnturnedShapesWouldBe", {{9.5f, 0.4f, -10}, FORWARD}, {}},
        RayCase{"BoxCornerGrownByTheParentScale", {{7.1f, -0.9f, -10}, FORWARD}, {{"Box", 14}}},
        RayCase{"DistanceInUnitsOfTheDirection", {{8.5f, 0.4f, -10}, {0, 0, 2}}, {{"Shape", 6.5f}, {"Box", 7}}},
        RayCase{"StartingOnThePolygonsPlane", {{8.5f, 0.4f, 3}, FORWARD}, {{"Box", 1}}},
        RayCase{"StartingOnTheBoxFace", {{7.5f, 0.9f, 4}, FORWARD}, {}},
        RayCase{"StartingInsideTheBox", {{8.5f, 0.4f, 5}, FORWARD}, {}},
        RayCase{"PointingAway", {{8.5f, 0.4f, -10}, {0, 0, -1}}, {}},
        RayCase{"ParallelToThePolygonPlane", {{0, 0.4f, 2.5f}, {1, 0, 0}}, {}},
        RayCase{"SidewaysThroughTheBox", {{0, 0, 5}, {1, 0, 0}}, {{"Box", 7}}}),
    [](const ::testing::TestParamInfo<RayCase>& test) { return std::string(test.param.name); });

TEST_F(RaycastTest, InactiveDisabledAndDestroyedCollidersAreNotHit) {
    const Ray ray{{8.2f, 0.4f, -10}, FORWARD};
    // Switching off the parent takes both child colliders out; Front is a root of its own and
    // stays.
    board->SetActive(false);
    auto hits = RaycastAll(ray);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, frontCollider);

    // The board is still inactive, so with this collider off nothing is left to hit.
    frontCollider->enabled = false;
    EXPECT_FALSE(Raycast(ray).has_value());

    // Both are switched back on first, so that only the destroy can explain Front's absence from
    // the next result.
    frontCollider->enabled = true;
    board->SetActive(true);
    world.Destroy(front);  // pending until the end of the frame, yet already not hit
    hits = RaycastAll(ray);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, polygon);
    EXPECT_EQ(hits[1].collider, boxCollider);
}

TEST_F(RaycastTest, WorldBoundsFollowTheHierarchy) {
    ExpectBounds(boxCollider->WorldBounds(), {7, -1, 4}, {9, 1, 6});
    // The polygon is flat, so its bounds have no depth: min and max share z = 3.
    ExpectBounds(polygon->WorldBounds(), {7, 0, 3}, {9, 2, 3});
    ExpectBounds(tileRenderer->WorldBounds(), {7, 0, 4}, {9, 0, 5});
    ExpectBounds(frontCollider->WorldBounds(), {8.1f, 0.3f, -0.1f}, {8.3f, 0.5f, 0.1f});

    tileRenderer->mesh = nullptr;  // no mesh: the object's position alone
    const Vec3 tileAt = tileRenderer->Owner().Position();
    // Through two parents: x = 10 - 2 * 1 = 8, and z = 5 - 2 * 0.25 = 4.5.
    ExpectNear(tileAt, {8, 0, 4.5f});
    ExpectBounds(tileRenderer->WorldBounds(), tileAt, tileAt);

    // Moving the root alone must shift the child's bounds at once, with no frame in between. The
    // box's centre goes to 0 - 2 * 1 = -2, so x spans -3..-1.
    board->SetLocalPosition({0, 0, 0});
    ExpectBounds(boxCollider->WorldBounds(), {-3, -1, -1}, {-1, 1, 1});
}

struct CameraCase {
    const char* name;
    float width, height;
    Vec3 camera;
    float orthographicSize;
    float viewWidth;  // world units across the screen
};
std::ostream& operator<<(std::ostream& out, const CameraCase& c) { return out << c.name; }

class CameraConversions : public ::testing::TestWithParam<CameraCase> {
protected:
    void SetUp() override {
        const CameraCase& c = GetParam();
        // The view's width depends on the screen's proportions, so the size is set before any
        // conversion is asked for.
        Screen::Set(c.width, c.height);
        auto object = std::make_shared<SceneObject>("Main Camera");
        object->SetTag("MainCamera");
        object->SetLocalPosition(c.camera);
        camera = object->Add<Camera>();
        camera->orthographicSize = c.orthographicSize;
        world.AddRoot(object);
    }
    EngineContext context;  // the screen size set here goes with the test
    World world;
    Camera* camera = nullptr;
};

TEST_P(CameraConversions, MapTheScreenOntoTheViewRectangleAndBack) {
    const CameraCase& c = GetParam();
    // orthographicSize is half the view's height, so it serves as halfH unchanged.
    const float halfW = c.viewWidth / 2, halfH = c.orthographicSize;
    EXPECT_NEAR(camera->ViewHeight(), 2 * c.orthographicSize, EPS);
    EXPECT_NEAR(camera->ViewWidth(), c.viewWidth, EPS);

    const float depth = 0.3f;
    // Screen (0, 0) is the lower left corner of the view, and the screen z is the distance in
    // front of the camera, added to the camera's z.
    ExpectNear(camera->ScreenToWorld({0, 0, depth}), c.camera + Vec3(-halfW, -halfH, depth));
    ExpectNear(camera->ScreenToWorld({c.width, c.height, depth}), c.camera + Vec3(halfW, halfH, depth));
    ExpectNear(camera->ScreenToWorld({c.width / 2, c.height / 2, 0}), c.camera);
    ExpectNear(camera->WorldToScreen(c.camera + Vec3(halfW, -halfH, 7)), {c.width, 0, 7}, 1e-2f);

    // The last point, (-50, 2000), lies off the screen: conversions must extend past the edges
    // without clamping.
    for (const Vec3 screen : {Vec3(0, 0, 0), Vec3(13, 700, 1), Vec3(c.width, c.height / 3, 2), Vec3(-50, 2000, 0.3f)})
        ExpectNear(camera->WorldToScreen(camera->ScreenToWorld(screen)), screen, 1e-2f);
    for (const Vec3 point : {Vec3(0, 0, 0), Vec3(-3.5f, 2.25f, 4), Vec3(100, -100, -10)})
        ExpectNear(camera->ScreenToWorld(camera->WorldToScreen(point)), point, 1e-3f);
}

// Expected width is 2 * size * width / height: 10 * 1280 / 720 = 160 / 9, 8 * 720 / 1280 = 4.5, 15
// * 1024 / 768 = 20.
INSTANTIATE_TEST_SUITE_P(Screens, CameraConversions,
                         ::testing::Values(CameraCase{"Landscape1280x720", 1280, 720, {0, 0, -10}, 5, 160.0f / 9},
                                           CameraCase{"Portrait720x1280", 720, 1280, {3, -2, -10}, 4, 4.5f},
                                           CameraCase{"Tablet1024x768", 1024, 768, {1.5f, 0.5f, -5}, 7.5f, 20}),
                         [](const ::testing::TestParamInfo<CameraCase>& test) { return std::string(test.param.name); });

TEST_F(RaycastTest, AScreenPointRayFromTheMainCameraHitsWhatIsDrawnThere) {
    Screen::Set(1280, 720);
    auto spare = std::make_shared<SceneObject>("Spare Camera");
    // Far from the board, so a ray built from this camera by mistake would miss everything.
    spare->SetLocalPosition({-100, -100, -10});
    auto* spareCamera = spare->Add<Camera>();
    world.AddRoot(spare);
    auto camera = std::make_shared<SceneObject>("Main Camera");
    camera->SetTag("MainCamera");
    camera->SetLocalPosition({8, 1, -10});
    auto* mainCamera = camera->Add<Camera>();
    SceneObject* mainObject = world.AddRoot(camera);

    ASSERT_EQ(Camera::Main(), mainCamera) << "the tagged camera, though another comes first";
    const Vec3 onShape{8.5f, 0.4f, 3};
    const Vec3 screen = mainCamera->WorldToScreen(onShape);
    // Only x and y are passed on; the ray's start and direction come from the main camera.
    const Ray ray = ScreenPointToRay({screen.x, screen.y});
    ExpectNear(ray.direction, FORWARD);
    // The ray starts 0.3 in front of the camera's z of -10.
    EXPECT_NEAR(ray.origin.z, -9.7f, EPS);
    const auto hit = Raycast(ray);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, polygon);
    ExpectNear(hit->point, onShape, 1e-3f);

    // Without a tagged camera, Main() settles for an untagged one instead of returning null.
    mainObject->SetTag("Untagged");
    EXPECT_EQ(Camera::Main(), spareCamera);
}

}  // namespace
