// A task that waits for a motion sees it end, wherever the object sits: under a
// scaled canvas a position read back can miss the target by more than the
// position equality allows, and the waiter must not depend on it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Behaviour.h"
#include "platform/task/Motion.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

struct MotionCase {
    float parentScale;
    Vec3 target;
};

class Mover : public Behaviour {};

Task WaitFor(Behaviour* owner, Task motion, bool* ended) {
    co_await owner->StartCoroutine(std::move(motion));
    *ended = true;
}

class MotionEnd : public ::testing::TestWithParam<MotionCase> {
  protected:
    void SetUp() override {
        auto parentObject = std::make_shared<SceneObject>("Canvas");
        parentObject->SetLocalScale(Vec3(GetParam().parentScale));
        auto childObject = std::make_shared<SceneObject>("Dialog");
        mover = childObject->Add<Mover>();
        parentObject->AddChild(childObject);
        object = Handle(childObject.get());
        h.World().AddRoot(parentObject);
    }
    GameHarness h;
    Mover* mover = nullptr;
    Handle object;
};

TEST_P(MotionEnd, AMoveWaitedForEndsTheFrameAfterItArrives) {
    bool ended = false;
    mover->StartCoroutine(WaitFor(mover, MovePosition(object, GetParam().target, 0.3f), &ended));
    h.StepSeconds(0.3f);
    h.Step(2);
    EXPECT_TRUE(ended);
    const Vec3 d = object->Position() - GetParam().target;
    EXPECT_LT(glm::length(d), 1e-3f * glm::length(GetParam().target) + 1e-6f);
}

TEST_P(MotionEnd, AScaleWaitedForEndsOnTheExactScale) {
    bool ended = false;
    mover->StartCoroutine(WaitFor(mover, ScaleUniform(object, 0.4f, 0.08f), &ended));
    h.StepSeconds(0.08f);
    h.Step(2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(object->LocalScale(), Vec3(0.4f));
}

// Canvas scales of the window sizes players have, and targets far from the origin.
INSTANTIATE_TEST_SUITE_P(Motion, MotionEnd,
                         ::testing::Values(MotionCase{1.0f, {640, 1080, 0}}, MotionCase{1.0671875f, {683, 1152, 0}},
                                           MotionCase{0.625f, {400, 720, 0}}, MotionCase{1.25f, {800, 1350, 0}},
                                           MotionCase{1.7f, {1.3f, -2.9f, -1}}, MotionCase{2.49f, {-7.1f, 3.3f, -1}}));

}  // namespace
