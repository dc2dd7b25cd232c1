// A downloaded picture's work in steps (the browser runs one a frame when they are long): the
// steps end with what the one-shot call gives, the same cache file and display copy, and a job
// in steps runs each of them, in order, before its main-thread half.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/PicturePipeline.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempFolder.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

struct StepsCase {
    const char* name;
    bool picture;       // the body decodes
    bool cachedBefore;  // a good copy is in the cache already
    // Calls of the step function the case takes, counting the last one, which returns false.
    int steps;
};

class PictureSteps : public ::testing::TestWithParam<StepsCase> {};

// An encoding that fails comes back as an empty vector, which the test's check on the body turns
// into a failure. Different `blue` values keep the downloaded picture apart from the one cached
// before.
std::vector<uint8_t> Jpeg(int width, int height, uint8_t blue) {
    auto bytes = EncodeJpeg(GradientPicture(width, height, blue), 90);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

TEST_P(PictureSteps, EndWithWhatTheOneShotCallGives) {
    const StepsCase c = GetParam();
    const std::vector<uint8_t> body = c.picture ? Jpeg(640, 480, 30) : std::vector<uint8_t>{'n', 'o', 't', ' ', 'a'};
    ASSERT_FALSE(body.empty());
    // A folder for each way, so that neither run finds the cache file the other has written.
    TempFolder stepped, oneShot;
    if (c.cachedBefore) {
        // The earlier copy differs from the body in size and colour, so if one way replaced it and
        // the other kept it, the files compared at the end would differ.
        for (TempFolder* folder : {&stepped, &oneShot})
            ASSERT_TRUE(files::WriteAllAtomic(folder->File("p.jpg"), Jpeg(320, 240, 200)));
    }

    const DisplayBox box{200, 150};
    const PictureResult expected = ProcessDownload(body, oneShot.File("p.jpg"), box);
    auto result = std::make_shared<PictureResult>();
    const auto step = ProcessDownloadInSteps(body, stepped.File("p.jpg"), box, result);
    // Starts at 1 because the loop does not count the call that returns false: true, true, true,
    // false makes 4, and a lone false makes 1.
    int steps = 1;
    while (step()) ++steps;

    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(result->decoded, expected.decoded);
    EXPECT_EQ(result->cached, expected.cached);
    // Stops the test on a mismatch, since the block below dereferences both displays.
    ASSERT_EQ(result->display.has_value(), expected.display.has_value());
    if (expected.display) {
        EXPECT_EQ(result->display->width, expected.display->width);
        EXPECT_EQ(result->display->height, expected.display->height);
        EXPECT_EQ(result->display->rgba, expected.display->rgba);
    }
    EXPECT_EQ(files::ReadAll(stepped.File("p.jpg")), files::ReadAll(oneShot.File("p.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Bodies, PictureSteps,
                         ::testing::Values(StepsCase{"Picture", true, false, 4},
                                           StepsCase{"PictureOverACachedOne", true, true, 4},
                                           StepsCase{"NotAPicture", false, false, 1},
                                           StepsCase{"NotAPictureOverACachedOne", false, true, 1}),
                         [](const ::testing::TestParamInfo<StepsCase>& param) { return std::string(param.param.name); });

TEST(JobSteps, RunInOrderUntilNoneIsLeftThenTheMainThreadHalfOnce) {
    std::vector<int> ran;
    int thens = 0;
    int next = 0;
    // The step returns true while more are left: it records 0 and 1 with `next` going to 1 and 2,
    // then records 2 and returns false at 3.
    Jobs::SubmitSteps(
        [&] {
            ran.push_back(next);
            return ++next < 3;
        },
        [&] {
            ++thens;
            EXPECT_EQ(ran.size(), 3u) << "every step before the main thread's half";
        });
    // Both lambdas hold references to the locals above, so the job has to finish before the test
    // returns.
    Jobs::Drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(thens, 1);
    // Draining again shows that the finished job left nothing queued that would run its second
    // half twice.
    Jobs::Drain();
    EXPECT_EQ(thens, 1);
}

}  // namespace
