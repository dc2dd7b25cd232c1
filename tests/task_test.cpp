// Tasks owned by behaviours: when each kind of wait resumes (frame and phase),
// how tasks end (stopped, owner destroyed or deactivated, thrown), and that
// their coroutine frames are freed when they end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/scene/Behaviour.h"
#include "platform/task/Task.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

// The frame phase the engine is in, as far as tasks can tell: a marker behaviour
// made before every other one sets it first in each phase.
std::string phase;

struct Moment {
    uint64_t frame = 0;
    std::string phase;
    bool operator==(const Moment&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Moment& m) { return out << "frame " << m.frame << ", " << m.phase; }

Moment Now() { return {Clock::Frame(), phase}; }

class TaskPhaseMarker : public Behaviour {
public:
    void Start() override {
        // Both loops run up to their first wait here, so neither names a phase until the engine
        // first resumes it.
        StartCoroutine(MarkTaskPhase());
        StartCoroutine(MarkEndOfFrame());
    }
    void Update() override { phase = "update"; }

private:
    static Task MarkTaskPhase() {
        for (;;) {
            // A wait of zero seconds still ends only in a task phase, once a frame; if it finished
            // at once this loop would never return.
            co_await WaitForSeconds{0};
            phase = "tasks";
        }
    }
    static Task MarkEndOfFrame() {
        for (;;) {
            co_await WaitForEndOfFrame{};
            phase = "end of frame";
        }
    }
};

// Runs whatever the test puts in `onUpdate`.
class TaskProbe : public Behaviour {
public:
    std::function<void(TaskProbe&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

// Lives in a coroutine frame; counts the frames that still exist.
struct FrameGuard {
    // Runs when the coroutine body is entered and is undone when its frame is destroyed, whether
    // the body finished, threw or was stopped at a wait. Copies are deleted so the count stays
    // exact.
    explicit FrameGuard(int* count) : alive(count) { ++*alive; }
    ~FrameGuard() { --*alive; }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    int* alive;
};

using Moments = std::vector<Moment>;

// Parameters are copied into the coroutine frame, but the list behind the pointer is not: it has
// to outlive the task. The same goes for the other helpers that take pointers.
Task AfterSeconds(double seconds, Moments* out) {
    co_await WaitForSeconds{seconds};
    out->push_back(Now());
}
Task AfterEndOfFrame(Moments* out) {
    co_await WaitForEndOfFrame{};
    out->push_back(Now());
}
Task AfterNextFrame(Moments* out) {
    co_await WaitForNextFrame{};
    out->push_back(Now());
}
Task AfterTask(TaskRef other, Moments* out) {
    co_await other;
    out->push_back(Now());
}
Task AfterCondition(const bool* flag, Moments* out) {
    // Lives in the coroutine frame for the whole wait, and reads the flag anew at each check.
    const WaitUntil flagSet{[flag] { return *flag; }};
    co_await flagSet;
    out->push_back(Now());
}
Task Sleep(double seconds) { co_await WaitForSeconds{seconds}; }
Task UntilEndOfFrame() { co_await WaitForEndOfFrame{}; }
Task StartsAndAwaits(Behaviour* owner, Moments* out) {
    co_await owner->StartCoroutine(Sleep(0.5));
    out->push_back(Now());
}

Task SetFlagThenWait(bool* flag) {
    *flag = true;
    // The wait keeps the task unfinished after the flag is set, so a test can tell started from
    // done.
    co_await WaitForNextFrame{};
}
Task NoWaitAtAll(bool* flag) {
    *flag = true;
    // Makes this a coroutine although it never waits.
    co_return;
}

// Counts one resume per frame for as long as it lives.
Task CountFrames(int* alive, int* resumes) {
    // Waits before it counts, so starting it adds nothing: two frames later the count is 2.
    FrameGuard guard(alive);
    for (;;) {
        co_await WaitForNextFrame{};
        ++*resumes;
    }
}
Task WaitLong(int* alive, bool* resumed) {
    FrameGuard guard(alive);
    // Far beyond the few frames of a usual run: at 0.25 seconds a frame it takes 4000 frames.
    co_await WaitForSeconds{1000};
    *resumed = true;
}
Task WaitForever(int* alive, bool* resumed) {
    FrameGuard guard(alive);
    const WaitUntil never{[] { return false; }};
    co_await never;
    *resumed = true;
}
Task StopsEveryTask(Behaviour* owner, int* alive, std::vector<std::string>* steps) {
    FrameGuard guard(alive);
    co_await WaitForNextFrame{};
    steps->push_back("before stop");
    // Called from inside a task of that very owner. The running body goes on to its next wait, so
    // the second step is recorded but the third must not be.
    owner->StopAllCoroutines();
    steps->push_back("after stop");
    co_await WaitForNextFrame{};
    steps->push_back("after the next wait");
}
Task ThrowsAfterAFrame(int* alive) {
    FrameGuard guard(alive);
    co_await WaitForNextFrame{};
    throw std::runtime_error("piece lost");
}
Task ThrowsAtOnce(int* alive) {
    FrameGuard guard(alive);
    throw std::runtime_error("bad start");
    // Never reached, but its presence makes the function a coroutine, so the exception is raised
    // inside a task instead of coming straight out of a plain call.
    co_return;
}

constexpr float DT = 0.25f;  // exact in binary, so game time sums without rounding

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        phase = "before the first frame";
        auto marker = std::make_shared<SceneObject>("Phase marker");
        marker->Add<TaskPhaseMarker>();
        h.World().AddRoot(marker);

        auto parentObject = std::make_shared<SceneObject>("Parent");
        auto probeObject = std::make_shared<SceneObject>("Probe");
        probe = probeObject->Add<TaskProbe>();
        parentObject->AddChild(probeObject);
        parent = h.World().AddRoot(parentObject);
        owner = probeObject.get();

        // Made after the probe, so its tasks come later in a pass; the wait cases use this order
        // both ways.
        auto otherObject = std::make_shared<SceneObject>("Other");
        other = otherObject->Add<TaskProbe>();
        h.World().AddRoot(otherObject);
    }

    // Frames of DT seconds; between frames the phase reads so.
    void Run(int frames = 1) {
        h.Step(frames, DT);
        // A task resumed outside a frame would record this name and fail the comparison.
        phase = "between frames";
    }

    // What the tasks point at belongs to the fixture, declared before the
    // harness: a task still waiting when a test ends is destroyed with the
    // harness, and its frame's guards still write here.
    int alive = 0;
    int resumes = 0;
    bool flag = false;
    bool resumed = false;
    bool foreverResumed = false;
    Moments moments;
    std::vector<std::string> steps;

    GameHarness h;
    SceneObject* parent = nullptr;
    SceneObject* owner = nullptr;
    TaskProbe* probe = nullptr;
    TaskProbe* other = nullptr;  // a behaviour made after the probe
};

TEST_F(TaskTest, TheFirstStepRunsInsideStartCoroutine) {
    bool ran = false;
    const TaskRef waiting = probe->StartCoroutine(SetFlagThenWait(&ran));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(waiting.Done());
    EXPECT_EQ(probe->RunningTaskCount(), 1u);

    bool finished = false;
    const TaskRef done = probe->StartCoroutine(NoWaitAtAll(&finished));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(done.Done());
    // Still the waiting task alone: a task that finishes in its first step is not kept.
    EXPECT_EQ(probe->RunningTaskCount(), 1u);
}

struct WaitCase {
    const char* name;
    // Starts the task in the probe's Update of frame 2 (game time 0.5).
    std::function<void(TaskProbe& probe, TaskProbe& other, Moments* out, bool* flag)> start;
    uint64_t flagFrame;  // the frame whose Update sets the flag (0: never)
    Moment expected;
};

std::ostream& operator<<(std::ostream& out, const WaitCase& c) { return out << c.name; }

class TaskWaits : public TaskTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(TaskWaits, ResumeAtTheRightFrameAndPhase) {
    const WaitCase& c = GetParam();
    probe->onUpdate = [this, &c](TaskProbe& p) {
        if (Clock::Frame() == 2) c.start(p, *other, &moments, &flag);
        if (Clock::Frame() == c.flagFrame) flag = true;
    };
    // Eight frames reach 2.0 seconds, past the latest expected frame, 5, so a second resume would
    // show in the size.
    Run(8);
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments.front(), c.expected);
    EXPECT_EQ(probe->RunningTaskCount(), 0u);
}

// Frame n runs at n times 0.25 seconds. Started in frame 2, at 0.5, a wait of 0.5 ends at 1.0,
// which is frame 4; a wait of 0.6 ends at 1.1, between frames 4 and 5, and resumes in frame 5. The
// cases expecting "update" cover waits already satisfied, which do not suspend the task at all.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TaskWaits,
    ::testing::Values(
        WaitCase{"SecondsByGameTime",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) { p.StartCoroutine(AfterSeconds(0.5, out)); }, 0,
                 {4, "tasks"}},
        WaitCase{"SecondsBetweenFrameTimes",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) { p.StartCoroutine(AfterSeconds(0.6, out)); }, 0,
                 {5, "tasks"}},
        WaitCase{"EndOfFrameOfTheSameFrame",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) { p.StartCoroutine(AfterEndOfFrame(out)); }, 0,
                 {2, "end of frame"}},
        WaitCase{"NextFrame",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) { p.StartCoroutine(AfterNextFrame(out)); }, 0,
                 {3, "tasks"}},
        WaitCase{"TaskOfALaterBehaviour",
                 [](TaskProbe& p, TaskProbe& o, Moments* out, bool*) {
                     // The awaited sleep is later in the pass than the task waiting for it, yet
                     // the waiter must resume in the same frame 4, not a frame late.
                     p.StartCoroutine(AfterTask(o.StartCoroutine(Sleep(0.5)), out));
                 },
                 0, {4, "tasks"}},
        WaitCase{"TaskOfAnEarlierBehaviour",
                 [](TaskProbe& p, TaskProbe& o, Moments* out, bool*) {
                     o.StartCoroutine(AfterTask(p.StartCoroutine(Sleep(0.5)), out));
                 },
                 0, {4, "tasks"}},
        WaitCase{"TaskItStartedItself",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) { p.StartCoroutine(StartsAndAwaits(&p, out)); }, 0,
                 {4, "tasks"}},
        WaitCase{"TaskEndingAtTheEndOfTheFrame",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) {
                     // Both resumes fall in the end of frame 2; the waiter is not put off to the
                     // tasks of frame 3.
                     p.StartCoroutine(AfterTask(p.StartCoroutine(UntilEndOfFrame()), out));
                 },
                 0, {2, "end of frame"}},
        WaitCase{"TaskAlreadyDone",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool*) {
                     // A local is enough, since NoWaitAtAll writes it before StartCoroutine
                     // returns and has no further use for it.
                     bool ignored = false;
                     p.StartCoroutine(AfterTask(p.StartCoroutine(NoWaitAtAll(&ignored)), out));
                 },
                 0, {2, "update"}},
        WaitCase{"ConditionMetInALaterUpdate",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool* flag) { p.StartCoroutine(AfterCondition(flag, out)); },
                 4, {4, "tasks"}},
        WaitCase{"ConditionAlreadyMet",
                 [](TaskProbe& p, TaskProbe&, Moments* out, bool* flag) {
                     *flag = true;
                     p.StartCoroutine(AfterCondition(flag, out));
                 },
                 0, {2, "update"}}),
    [](const ::testing::TestParamInfo<WaitCase>& test) { return std::string(test.param.name); });

TEST_F(TaskTest, AConditionMetBetweenFramesResumesInTheNextTaskPhase) {
    Run();
    probe->StartCoroutine(AfterCondition(&flag, &moments));
    // Frames 2 and 3 pass with the flag down. Raised after them, it is not noticed until the task
    // phase of frame 4.
    Run(2);
    EXPECT_TRUE(moments.empty());
    flag = true;
    Run();
    EXPECT_EQ(moments, (Moments{{4, "tasks"}}));
}

TEST_F(TaskTest, StopAllCoroutinesEndsEveryTaskAndFreesItsFrame) {
    const TaskRef counting = probe->StartCoroutine(CountFrames(&alive, &resumes));
    const TaskRef waiting = probe->StartCoroutine(WaitLong(&alive, &resumed));
    const TaskRef forever = probe->StartCoroutine(WaitForever(&alive, &foreverResumed));
    Run(2);
    ASSERT_EQ(alive, 3);
    ASSERT_EQ(resumes, 2);

    probe->StopAllCoroutines();
    // Checked right after the stop, with no engine step between: the coroutine frames are freed
    // within the call.
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(counting.Done());
    EXPECT_TRUE(waiting.Done());
    EXPECT_TRUE(forever.Done());
    EXPECT_EQ(probe->RunningTaskCount(), 0u);

    // Twice the 1000 seconds WaitLong asks for, so a wait left behind would have resumed by now.
    h.StepSeconds(2000, 10.0f);
    EXPECT_EQ(resumes, 2);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(foreverResumed);
}

TEST_F(TaskTest, StopAllCoroutinesFromInsideATaskEndsItAtItsNextWait) {
    // Started first, so it resumes first and stops the counting task before that one's turn in the
    // same pass.
    const TaskRef stopper = probe->StartCoroutine(StopsEveryTask(probe, &alive, &steps));
    const TaskRef counting = probe->StartCoroutine(CountFrames(&alive, &resumes));
    ASSERT_EQ(alive, 2);

    Run();
    EXPECT_EQ(steps, (std::vector<std::string>{"before stop", "after stop"}));
    EXPECT_EQ(resumes, 0) << "a task stopped earlier in the same pass must not resume";
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(stopper.Done());
    EXPECT_TRUE(counting.Done());

    Run(3);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(resumes, 0);
}

TEST_F(TaskTest, DestroyingTheOwnerFreesItsFramesAtTheEndOfTheFrame) {
    const TaskRef counting = probe->StartCoroutine(CountFrames(&alive, &resumes));
    probe->StartCoroutine(WaitLong(&alive, &resumed));
    Moments& released = moments;
    // Belongs to another behaviour, so it outlives the probe and shows that a waiter is let go
    // when the awaited task is destroyed rather than finished.
    other->StartCoroutine(AfterTask(counting, &released));

    int aliveInUpdate = -1;
    other->onUpdate = [&](TaskProbe&) {
        if (Clock::Frame() == 2) {
            Destroy(owner);
            // Destroy is deferred: both coroutine frames still exist here and are gone once the
            // engine's frame ends.
            aliveInUpdate = alive;
        }
    };
    Run(2);
    EXPECT_EQ(aliveInUpdate, 2);
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(counting.Done());

    Run();
    EXPECT_EQ(released, (Moments{{3, "tasks"}})) << "a task awaiting a destroyed owner's task goes on";
    EXPECT_FALSE(resumed);
}

struct DeactivateCase {
    const char* name;
    // When true, only the parent is switched off; the probe's own object is left alone and becomes
    // inactive just through its parent.
    bool parentOnly;
};

class TaskDeactivation : public TaskTest, public ::testing::WithParamInterface<DeactivateCase> {};

TEST_P(TaskDeactivation, EndsTheOwnersTasks) {
    const TaskRef counting = probe->StartCoroutine(CountFrames(&alive, &resumes));
    probe->StartCoroutine(WaitLong(&alive, &resumed));
    Run(2);
    ASSERT_EQ(resumes, 2);

    SceneObject* switched = GetParam().parentOnly ? parent : owner;
    switched->SetActive(false);
    // Unlike destroying the owner, this ends the tasks inside the call.
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(counting.Done());
    EXPECT_EQ(probe->RunningTaskCount(), 0u);

    Run(2);
    // Switching back on must not revive the old tasks, even after more time than the long wait
    // needed.
    switched->SetActive(true);
    h.StepSeconds(2000, 10.0f);
    EXPECT_EQ(resumes, 2);
    EXPECT_FALSE(resumed);
}

INSTANTIATE_TEST_SUITE_P(Objects, TaskDeactivation,
                         ::testing::Values(DeactivateCase{"Owner", false}, DeactivateCase{"Parent", true}),
                         [](const ::testing::TestParamInfo<DeactivateCase>& test) {
                             return std::string(test.param.name);
                         });

TEST_F(TaskTest, ATaskThatThrowsEndsWithALogLineAndTheGameGoesOn) {
    int updates = 0;
    probe->onUpdate = [&updates](TaskProbe&) { ++updates; };
    const TaskRef counting = probe->StartCoroutine(CountFrames(&alive, &resumes));

    TaskRef failedAtOnce;
    // The exception ends only this task; its guard goes with it, which takes the count from 2 back
    // to 1.
    EXPECT_NO_THROW(failedAtOnce = probe->StartCoroutine(ThrowsAtOnce(&alive)));
    EXPECT_TRUE(failedAtOnce.Done());
    EXPECT_TRUE(h.Log().Contains("Task failed: bad start"));

    const TaskRef failing = probe->StartCoroutine(ThrowsAfterAFrame(&alive));
    EXPECT_NO_THROW(Run());
    EXPECT_TRUE(h.Log().Contains("Task failed: piece lost"));
    EXPECT_TRUE(failing.Done());
    EXPECT_EQ(alive, 1) << "only the counting task's frame is left";
    EXPECT_EQ(probe->RunningTaskCount(), 1u);

    Run(3);
    // One frame with the failing task plus three more: neither count lost a frame to the failure.
    EXPECT_EQ(resumes, 4);
    EXPECT_EQ(updates, 4);
    EXPECT_FALSE(counting.Done());
}

}  // namespace
