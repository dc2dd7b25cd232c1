// When the app loop wakes for its next frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/app/FramePacer.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double REFRESH = 1.0 / 60.0;

// untilDue counts from the start of the last frame and not from now: with 0.5 the frame is due at
// 10.5, so at 10.001 the wait is 0.499. INF means nothing is due.
struct PaceCase {
    const char* name;
    double now, untilDue;
    bool inputCame;
    double expectedWait;
};
void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

class FramePacerTest : public ::testing::TestWithParam<PaceCase> {};

// The last frame began at 10 s.
TEST_P(FramePacerTest, WaitsForInputOrTheDueFrameButNotLessThanARefresh) {
    const auto& c = GetParam();
    const eng::FramePacer pacer(REFRESH);
    const double wait = pacer.WaitBefore(c.now, 10.0, c.untilDue, c.inputCame);
    // The difference of two infinities is not a number, so a tolerance cannot compare them.
    if (std::isinf(c.expectedWait)) {
        EXPECT_TRUE(std::isinf(wait));
    } else {
        EXPECT_NEAR(wait, c.expectedWait, 1e-9);
    }
}

// Input at 10.002 still waits until 10.0167, one refresh after the last frame. An overdue frame,
// due at 11 and asked for at 12, gives 0 and not -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacerTest,
    ::testing::Values(PaceCase{"NothingDueWaitsForInputAlone", 10.001, INF, false, INF},
                      PaceCase{"ClockSecondDueLater", 10.001, 0.5, false, 0.499},
                      PaceCase{"MotionRunsAtTheRefreshRate", 10.001, 0, false, REFRESH - 0.001},
                      PaceCase{"InputSoonAfterAFrameWaitsForTheRefresh", 10.002, 0.5, true, REFRESH - 0.002},
                      PaceCase{"InputAfterTheRefreshRunsAtOnce", 10.5, INF, true, 0},
                      PaceCase{"OverdueRunsAtOnce", 12.0, 1.0, false, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
