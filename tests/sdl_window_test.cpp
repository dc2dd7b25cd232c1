/*
 * Checks how window and touch positions become output pixels, what one poll does to the input
 * state, and how a window icon is chosen. Output coordinates have their origin at the bottom left
 * with y growing upwards, so both conversions flip y. The conversion tests need no window, while
 * the polling and icon tests open a real SdlWindow under the dummy driver. The icon tests follow a
 * list of candidate files in order and judge the outcome by the return value and the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/SdlWindow.h"
#include "platform/app/WindowIcon.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempFolder.h"

namespace {

using eng::Vec2;

// The window size and the output size are separate because a high-density display has more pixels
// than window units.
struct PointCase {
    const char* name;
    Vec2 point, windowSize, outputSize, expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PointCase.
void PrintTo(const PointCase& c, std::ostream* out) { *out << c.name; }

class WindowPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(WindowPointTest, FlipsAndScalesToOutputPixels) {
    const auto& c = GetParam();
    // The point is scaled by output over window size, then y is flipped. In HighDpiDoubles the
    // scale is 2, so (100, 50) becomes x = 200 and y = 600 - 100 = 500.
    const Vec2 p = eng::WindowPointToOutput(c.point, c.windowSize, c.outputSize);
    EXPECT_FLOAT_EQ(p.x, c.expected.x);
    EXPECT_FLOAT_EQ(p.y, c.expected.y);
}

// A window size of zero is taken as scale 1: (10, 20) keeps x = 10 and gets y = 600 - 20 = 580.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPointTest,
    ::testing::Values(PointCase{"TopLeftIsTopOfOutput", {0, 0}, {800, 600}, {800, 600}, {0, 600}},
                      PointCase{"BottomRight", {800, 600}, {800, 600}, {800, 600}, {800, 0}},
                      PointCase{"Middle", {200, 150}, {800, 600}, {800, 600}, {200, 450}},
                      PointCase{"HighDpiDoubles", {100, 50}, {400, 300}, {800, 600}, {200, 500}},
                      PointCase{"ZeroWindowSizeDoesNotDivide", {10, 20}, {0, 0}, {800, 600}, {10, 580}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Touch positions run from 0 to 1, so no window size is needed. For (0.25, 0.75), x = 0.25 * 1080
// = 270 and y = (1 - 0.75) * 1920 = 480.
TEST(TouchPoint, NormalisedCoordinatesCoverTheOutput) {
    const Vec2 topLeft = eng::TouchPointToOutput({0, 0}, {1080, 1920});
    const Vec2 bottomRight = eng::TouchPointToOutput({1, 1}, {1080, 1920});
    const Vec2 quarter = eng::TouchPointToOutput({0.25f, 0.75f}, {1080, 1920});
    EXPECT_FLOAT_EQ(topLeft.y, 1920);
    EXPECT_FLOAT_EQ(bottomRight.x, 1080);
    EXPECT_FLOAT_EQ(bottomRight.y, 0);
    EXPECT_FLOAT_EQ(quarter.x, 270);
    EXPECT_FLOAT_EQ(quarter.y, 480);
}

// The test process runs with SDL's dummy video driver, which still makes windows.
TEST(SdlWindow, OpensHeadlessAndPollingKeepsLastingState) {
    auto window = eng::SdlWindow::Create("test", 320, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->Handle(), nullptr);
    EXPECT_FLOAT_EQ(window->OutputSize().x, 320);
    EXPECT_FLOAT_EQ(window->OutputSize().y, 200);

    eng::InputState input;
    // Every field starts at a value other than its default, so both clearing and keeping show up
    // after the poll.
    input.pointerDown = input.pointerUp = input.backDown = true;
    input.wheel = 3;
    input.pointerHeld = true;
    input.pointerPosition = {5, 6};
    window->PollInput(input);
    // Presses, releases and wheel steps belong to a single poll and are reset, or one click would
    // count again in the next frame. The held state and the position last until an event changes
    // them.
    EXPECT_FALSE(input.pointerDown);
    EXPECT_FALSE(input.pointerUp);
    EXPECT_FALSE(input.backDown);
    EXPECT_EQ(input.wheel, 0);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_EQ(input.pointerPosition, Vec2(5, 6));
}

}  // namespace

// ---- The window icon: the hicolor icon beside the data folder ----

TEST(WindowIcon, TheFirstIconThatDecodesIsSetAndNoneIsALogLine) {
    eng::TempFolder temp;
    const std::string folder = temp.Path();
    // The first candidate belongs to the first default root. The icon must really exist there,
    // since the first two cases expect it to load.
    const std::string shipped =
        eng::HicolorIconFiles(eng::Resources::DefaultRoots(), "com.pebblepine.jigsawtrails", 128).front();
    eng::files::WriteAllAtomic(folder + "/garbage.png", std::string("no PNG at all"));
    // One byte over the limit, the smallest file that has to be turned down for its size.
    eng::files::WriteAllAtomic(folder + "/huge.png", std::string(eng::kMaxWindowIconBytes + 1, '\x89'));
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool set;
        const char* logged;  // part of the log line, "" for none
    };
    // Candidates are tried in order. A missing file followed by a good one logs nothing, so the
    // log line appears only when the whole list has failed.
    const std::vector<Case> cases = {
        {"the shipped icon", {shipped}, true, ""},
        {"after a missing one", {folder + "/missing.png", shipped}, true, ""},
        {"missing", {folder + "/missing.png"}, false, "No window icon: "},
        {"no PNG", {folder + "/garbage.png"}, false, "does not decode"},
        {"too big", {folder + "/huge.png"}, false, "No window icon: "},
        {"no data folder", {}, false, "No window icon: no data folder"},
    };
    // One window serves all cases and may still carry an earlier icon, so the return value is what
    // tells whether this call set one.
    auto window = eng::SdlWindow::Create("icon", 64, 64);
    ASSERT_NE(window, nullptr);
    for (const auto& c : cases) {
        // A new capture for each case keeps the lines of one case from satisfying the next.
        eng::LogCapture log;
        EXPECT_EQ(eng::SetWindowIcon(window->Handle(), c.files), c.set) << c.name;
        if (*c.logged) {
            EXPECT_TRUE(log.ContainsSubstring(c.logged)) << c.name;
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.name;
        }
    }
}

// Each data folder gives one candidate, in the order of the roots, and the size is written as
// 64x64. The ".." stays in the path unresolved, so the comparison is plain text and the folders
// need not exist.
TEST(WindowIcon, LiesBesideEachDataFolderAsADesktopInstallsIt) {
    EXPECT_EQ(eng::HicolorIconFiles({"/usr/share/jigsaw", "/opt/x"}, "com.example.game", 64),
              (std::vector<std::string>{"/usr/share/jigsaw/../icons/hicolor/64x64/apps/com.example.game.png",
                                        "/opt/x/../icons/hicolor/64x64/apps/com.example.game.png"}));
}
