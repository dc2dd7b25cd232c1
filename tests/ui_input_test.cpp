// Pointer input through the UI: clicks reach the bound handlers, presses on
// controls are kept from the game, sliders follow a drag; rectangles land
// where their anchors and pivots put them on pixel and unit canvases.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "platform/ui/Widgets.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

// The handlers the test scene's controls are bound to, and what the game's
// Input showed it each frame.
class UiTestProbe : public Behaviour {
public:
    // The arguments of the clicks in the order they came, so both a missing and a doubled call
    // show.
    std::vector<int> picks;
    std::vector<float> changes;
    // These flags only ever go up. A test can run several frames and look once at the end, and
    // false means that no frame showed the event.
    bool sawPress = false, sawHeld = false, sawRelease = false;

    void Pick(int arg) { picks.push_back(arg); }
    // The call brings no value, so the slider is looked up by name and read. What is recorded is
    // therefore what a handler would find at that moment; the scene must have a "Volume" with a
    // Slider.
    void Changed() { changes.push_back(World::Current()->Find("Volume")->Get<Slider>()->Value()); }
    void Update() override {
        sawPress = sawPress || Input::PointerDown();
        sawHeld = sawHeld || Input::PointerHeld();
        sawRelease = sawRelease || Input::PointerUp();
    }
};

// On 1280x720, from the scene file.
const Vec2 ON_PLAY{600, 460};
// Positions are in pixels from the bottom-left corner, like the rectangles the layout gives.
const Vec2 ON_QUIT{640, 260};
const Vec2 ON_LOCKED{1040, 460};
// Two buttons overlap here: Play, whose argument is 7, and the cover, whose argument is 5. The
// number picked tells which of them took the press.
const Vec2 ON_COVER_OVER_PLAY{720, 460};
const Vec2 ON_BACKDROP{100, 100};
const Vec2 NOWHERE{1000, 650};
// The volume slider: 400 x 40 centred at (640, 110); its knob's radius keeps
// 20 pixels at each end out of the travel.
constexpr float SLIDER_LEFT = 440, SLIDER_Y = 110;
// Where the knob's centre stands for a value. The travel runs from x = 460 to x = 820, so 0.5 is
// at 640 and 0.75 at 730.
float SliderX(float value) { return SLIDER_LEFT + 20 + value * 360; }

class UiInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Done before any scene is loaded, as the scene names the probe and its methods by these
        // strings. GoogleTest runs this once per suite, so it runs for UiInputTest and again for
        // UiPresses.
        Registry::Register<UiTestProbe>("UiTestProbe", {{"Pick", Registry::Method(&UiTestProbe::Pick)},
                                                        {"Changed", Registry::Method(&UiTestProbe::Changed)}});
    }
    void SetUp() override {
        auto roots = Resources::DefaultRoots();
        // The test data goes in front of the usual roots, which stay in the list behind it. This
        // has to come before the load below.
        roots.insert(roots.begin(), JIGSAW_TEST_SOURCE_RESOURCES "/../tests/data");
        Resources::SetRoots(roots);
        h.Load("UiTestScene");
        h.Step();
        // A plain pointer to an object of the loaded scene: it must be fetched again if a test
        // loads another one.
        probe = &h.Logic<UiTestProbe>();
    }

    Slider& Volume() { return *h.Object("Volume").Get<Slider>(); }

    GameHarness h;
    UiTestProbe* probe = nullptr;
};

// gameSeesIt stands for press, hold and release together: a gesture belongs wholly to the UI or
// wholly to the game, as decided where it starts.
struct PressCase {
    const char* name;
    Vec2 press, release;
    std::vector<int> picks;
    bool gameSeesIt;
};
std::ostream& operator<<(std::ostream& out, const PressCase& c) { return out << c.name; }

class UiPresses : public UiInputTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(UiPresses, ClickOnlyWhenPressedAndReleasedOnTheSameButton) {
    const PressCase& c = GetParam();
    h.PointerDown(c.press);
    h.Step();
    // A frame between press and release, halfway along: from Play to Quit that is (620, 360). For
    // a tap it is the same point again.
    h.PointerMove((c.press + c.release) * 0.5f);
    h.Step();
    h.PointerUp(c.release);
    h.Step();
    EXPECT_EQ(probe->picks, c.picks);
    EXPECT_EQ(probe->sawPress, c.gameSeesIt);
    EXPECT_EQ(probe->sawHeld, c.gameSeesIt);
    // The release follows the press, not what lies under the pointer: let go off the button it
    // stays hidden from the game, and a press that began on nothing is released to the game even
    // over Play.
    EXPECT_EQ(probe->sawRelease, c.gameSeesIt);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, UiPresses,
    ::testing::Values(PressCase{"TapOnAButtonPassesItsArgument", ON_PLAY, ON_PLAY, {7}, false},
                      PressCase{"TapOnAnother", ON_QUIT, ON_QUIT, {3}, false},
                      PressCase{"TheTopmostOfOverlappingButtonsTakesIt", ON_COVER_OVER_PLAY, ON_COVER_OVER_PLAY, {5}, false},
                      PressCase{"ReleasedOffTheButton", ON_PLAY, NOWHERE, {}, false},
                      PressCase{"ReleasedOnAnotherButton", ON_PLAY, ON_QUIT, {}, false},
                      PressCase{"PressedElsewhereReleasedOnAButton", NOWHERE, ON_PLAY, {}, true},
                      PressCase{"ADisabledButtonLetsThePressThrough", ON_LOCKED, ON_LOCKED, {}, true},
                      PressCase{"ABackdropSwallowsThePress", ON_BACKDROP, ON_BACKDROP, {}, false},
                      PressCase{"NothingThere", NOWHERE, NOWHERE, {}, true}),
    [](const ::testing::TestParamInfo<PressCase>& test) { return std::string(test.param.name); });

TEST_F(UiInputTest, APressAndReleaseInOneFrameIsAClick) {
    // Both events arrive before a single step, as in a quick tap or a slow frame. A UI that only
    // compared the button's state between frames would miss the click.
    h.PointerDown(ON_PLAY);
    h.PointerUp(ON_PLAY);
    h.Step();
    EXPECT_EQ(probe->picks, (std::vector<int>{7}));
    EXPECT_FALSE(probe->sawPress);

    // The click above began and ended within one frame. If the UI still believed it held the
    // pointer, this press would be kept from the game.
    h.PointerDown(NOWHERE);
    h.Step();
    EXPECT_TRUE(probe->sawPress) << "the next press, elsewhere, reaches the game";
}

TEST_F(UiInputTest, DraggingASliderSetsItsValueAndTellsItsHandler) {
    ASSERT_FLOAT_EQ(Volume().Value(), 0.5f);
    // The drag ends at y = 170, while the slider covers only 90 to 130.
    h.Drag({SliderX(0.5f), SLIDER_Y}, {SliderX(0.75f), SLIDER_Y + 60}, 5);
    EXPECT_NEAR(Volume().Value(), 0.75f, 1e-4f) << "the drag follows x even off the track";
    // Stops the test here if no call came, because back() on an empty vector is undefined.
    ASSERT_FALSE(probe->changes.empty());
    EXPECT_NEAR(probe->changes.back(), 0.75f, 1e-4f);
    EXPECT_TRUE(probe->picks.empty());
    EXPECT_FALSE(probe->sawPress || probe->sawHeld || probe->sawRelease);

    // The end is at x = 340, left of the travel: (340 - 460) / 360 is about -0.33, which must be
    // held at 0.
    h.Drag({SliderX(0.75f), SLIDER_Y}, {SLIDER_LEFT - 100, SLIDER_Y}, 4);
    EXPECT_FLOAT_EQ(Volume().Value(), 0.0f);
    EXPECT_FLOAT_EQ(probe->changes.back(), 0.0f);

    // A press that starts beside the slider does not move it when it crosses.
    const size_t changes = probe->changes.size();
    // This drag ends right on the knob's place for 1, so a slider that took any held pointer would
    // jump from 0 to 1.
    h.Drag(NOWHERE, {SliderX(1), SLIDER_Y}, 4);
    EXPECT_FLOAT_EQ(Volume().Value(), 0.0f);
    EXPECT_EQ(probe->changes.size(), changes);
}

TEST_F(UiInputTest, ASliderPressSetsTheValueAtOnce) {
    h.PointerDown({SliderX(0.25f), SLIDER_Y});
    // No move has been sent: the press alone must carry the knob to the pointer, and tell the
    // handler once.
    h.Step();
    EXPECT_NEAR(Volume().Value(), 0.25f, 1e-4f);
    EXPECT_EQ(probe->changes.size(), 1u);
    h.PointerUp({SliderX(0.25f), SLIDER_Y});
    h.Step();
    EXPECT_EQ(probe->changes.size(), 1u) << "no change, no call";
}

// Anchors are fractions of the parent and the pivot a fraction of the rectangle itself. Size and
// position are in canvas units, expected in screen pixels from the bottom-left.
struct RectCase {
    const char* name;
    Canvas::Space space;
    float referenceHeight;
    int width, height;
    Vec2 anchorMin, anchorMax, pivot, size;
    Vec3 position;
    bool inPanel;  // under a 400x200 rect whose bottom-left sits at the screen centre
    Rect expected;  // screen pixels
};
std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.name; }

class UiRects : public ::testing::TestWithParam<RectCase> {};

// The size is added to the span between the anchors. With equal anchors it is the whole size; with
// anchors from 0 to 1 across 1280, a width of -40 leaves 1240.
std::shared_ptr<SceneObject> RectObject(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                                        Vec3 position) {
    auto object = std::make_shared<SceneObject>(name);
    auto* rect = object->Add<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->sizeDelta = size;
    object->SetLocalPosition(position);
    return object;
}

TEST_P(UiRects, AnchorsAndPivotPlaceTheRectangle) {
    const RectCase& c = GetParam();
    GameHarness h(c.width, c.height);
    auto canvasObject = std::make_shared<SceneObject>("Canvas");
    auto* canvas = canvasObject->Add<Canvas>();
    canvas->space = c.space;
    canvas->referenceHeight = c.referenceHeight;
    auto rect = RectObject("Placed", c.anchorMin, c.anchorMax, c.pivot, c.size, c.position);
    if (c.inPanel) {
        // The panel covers x 640 to 1040 and y 360 to 560. A 50 x 50 child in its top right corner
        // therefore starts at (990, 510).
        auto panel = RectObject("Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}, {0, 0, 0});
        panel->AddChild(rect);
        canvasObject->AddChild(panel);
    } else {
        canvasObject->AddChild(rect);
    }
    h.World().AddRoot(canvasObject);
    h.Step();

    // Optional, so that a rectangle the UI never collected fails as missing rather than as one at
    // zero.
    std::optional<Rect> placed;
    for (const UiElement& e : CollectUi(h.World()))
        if (e.object->Name() == "Placed") placed = e.screenRect;
    ASSERT_TRUE(placed.has_value());
    EXPECT_NEAR(placed->x, c.expected.x, 1e-2f);
    EXPECT_NEAR(placed->y, c.expected.y, 1e-2f);
    EXPECT_NEAR(placed->w, c.expected.w, 1e-2f);
    EXPECT_NEAR(placed->h, c.expected.h, 1e-2f);
}

constexpr auto PIXELS = Canvas::Space::Pixels;
constexpr auto UNITS = Canvas::Space::Units;

// Scale is screen height over reference height. At 1080/720 = 1.5 a 200 x 100 box becomes 300 x
// 150 and its margin of 10 becomes 15, so x is 1920 - 15 - 300 = 1605. For units on the portrait
// screen it is 1280/10 = 128: 4 x 2 becomes 512 x 256, and y is 1280 - 64 - 256 = 960.
INSTANTIATE_TEST_SUITE_P(
    Canvases, UiRects,
    ::testing::Values(
        RectCase{"PixelsCentred", PIXELS, 720, 1280, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0, 0},
                 false, {540, 310, 200, 100}},
        RectCase{"PixelsTopRightCorner", PIXELS, 720, 1280, 720, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-10, -10, 0},
                 false, {1070, 610, 200, 100}},
        RectCase{"PixelsStretchedAlongTheBottom", PIXELS, 720, 1280, 720, {0, 0}, {1, 0}, {0.5f, 0}, {-40, 60},
                 {0, 0, 0}, false, {20, 0, 1240, 60}},
        RectCase{"PixelsScaledUpOnALargerScreen", PIXELS, 720, 1920, 1080, {1, 1}, {1, 1}, {1, 1}, {200, 100},
                 {-10, -10, 0}, false, {1605, 915, 300, 150}},
        RectCase{"PixelsStretchedBothWaysScaled", PIXELS, 720, 1920, 1080, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100},
                 {0, 0, 0}, false, {75, 75, 1770, 930}},
        RectCase{"PixelsInTheCornerOfAPanel", PIXELS, 720, 1280, 720, {1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0, 0}, true,
                 {990, 510, 50, 50}},
        RectCase{"UnitsCentred", UNITS, 10, 1280, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {2, 1}, {0, 0, 0},
                 false, {568, 324, 144, 72}},
        RectCase{"UnitsNearTheBottomLeft", UNITS, 10, 1280, 720, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {0.5f, 0.25f, 0},
                 false, {36, 18, 72, 72}},
        RectCase{"UnitsTopCentreOnAPortraitScreen", UNITS, 10, 720, 1280, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {4, 2},
                 {0, -0.5f, 0}, false, {104, 960, 512, 256}}),
    [](const ::testing::TestParamInfo<RectCase>& test) { return std::string(test.param.name); });

// ---- canvases in layers ----

class WheelProbe : public Behaviour {
  public:
    bool sawWheel = false;
    void Update() override { sawWheel = sawWheel || Input::Wheel() != 0; }
};

// For a drag only the list's offset is checked; gameSeesIt counts in the wheel cases alone.
struct LayerCase {
    const char* name;
    Vec2 at;
    bool drag;  // else the wheel
    bool scrolls;
    bool gameSeesIt;
};
std::ostream& operator<<(std::ostream& out, const LayerCase& c) { return out << c.name; }

class UiLayers : public ::testing::TestWithParam<LayerCase> {};

// A long list on canvas 0 and, on canvas 5, a cover over its right part and
// beyond; the cover's canvas is first in the world, so only the sort order puts it on top.
TEST_P(UiLayers, ACoverOnAHigherCanvasKeepsTheWheelAndDragsFromWhatLiesUnderIt) {
    const LayerCase& c = GetParam();
    GameHarness h;
    auto coverCanvas = std::make_shared<SceneObject>("Cover Canvas");
    coverCanvas->Add<Canvas>()->sortOrder = 5;
    auto cover = RectObject("Cover", {0.5f, 0}, {0.9f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0, 0});
    auto* coverImage = cover->Add<UiImage>();
    // Makes the picture a target for the pointer; the cover has no control on it that could take
    // the input instead.
    coverImage->raycastTarget = true;
    coverCanvas->AddChild(cover);
    auto listCanvas = std::make_shared<SceneObject>("List Canvas");
    listCanvas->Add<Canvas>();
    auto list = RectObject("List", {0, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0, 0});
    auto* view = list->Add<ScrollView>();
    // The content hangs from the list's top edge and is 3000 high in a view of 720, so there is
    // room to scroll by more than any case asks.
    list->AddChild(RectObject("Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 3000}, {0, 0, 0}));
    listCanvas->AddChild(list);
    auto probeObject = std::make_shared<SceneObject>("Probe");
    auto* probe = probeObject->Add<WheelProbe>();
    h.World().AddRoot(coverCanvas);
    h.World().AddRoot(listCanvas);
    h.World().AddRoot(probeObject);
    // One frame lays everything out before the pointer is used.
    h.Step();

    if (c.drag) {
        // Dragging up by 100 pixels pulls the content up with the pointer, which makes the offset
        // positive, just as a wheel turn of -1 does.
        h.Drag(c.at, c.at + Vec2(0, 100), 5);
    } else {
        h.PointerMove(c.at);
        h.Wheel(-1);
        h.Step();
    }
    EXPECT_EQ(view->offset > 0, c.scrolls) << view->offset;
    if (!c.drag) {
        EXPECT_EQ(probe->sawWheel, c.gameSeesIt);
    }
}

// On 1280x720: the list spans x 0..960, the cover x 640..1152.
INSTANTIATE_TEST_SUITE_P(
    Canvases, UiLayers,
    ::testing::Values(LayerCase{"WheelOnTheList", {320, 360}, false, true, false},
                      LayerCase{"WheelOnTheCoverOverTheList", {800, 360}, false, false, false},
                      LayerCase{"WheelOnTheCoverAlone", {1050, 360}, false, false, false},
                      LayerCase{"WheelOverNoUi", {1220, 360}, false, false, true},
                      LayerCase{"DragOnTheList", {320, 300}, true, true, false},
                      LayerCase{"DragOnTheCoverOverTheList", {800, 300}, true, false, false}),
    [](const ::testing::TestParamInfo<LayerCase>& test) { return std::string(test.param.name); });

}  // namespace
