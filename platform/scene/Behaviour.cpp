/*
 * Runs the coroutines a behaviour owns. A step resumes a task until it suspends with a new wait or
 * ends, and ResumeTasks and ResumeFinishedWaits step the tasks whose wait is over. Ending has two
 * stages: the task is marked stopped and its shared state done, then ReapStoppedTasks destroys the
 * frame, which it refuses to do while a step is under way. Enable changes and persistence are
 * passed on to the world.
 */
#include "platform/scene/Behaviour.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/task/NextTick.h"

namespace eng {

Behaviour::~Behaviour() {
    for (auto& t : tasks)
        if (t->handle) t->handle.destroy();
}

void Behaviour::Configure(const nlohmann::json&) {}

TaskRef Behaviour::StartCoroutine(Task task) {
    // The frame now belongs to this behaviour, which has to destroy it in the reap or the
    // destructor.
    auto handle = task.Release();
    if (!handle) return TaskRef();
    TaskRef ref(handle.promise().state);
    // Each entry has its own allocation because a step may start more tasks: the vector can then
    // grow while Step still holds a reference to this entry.
    tasks.push_back(std::make_unique<Running>(Running{handle, false}));
    Step(*tasks.back());
    return ref;
}

void Behaviour::Step(Running& r) {
    if (r.stopped || !r.handle || r.handle.done()) return;
    r.handle.promise().wait = Wait{};
    // A count and not a flag, since a task can start another inside its own step: it goes 1, 2, 1,
    // 0, and frames stay until the outer step is over too.
    ++running;
    r.handle.resume();
    --running;
    if (r.handle.done()) {
        r.handle.promise().state->done = true;
        r.stopped = true;
    }
}

void Behaviour::StopAllCoroutines() {
    for (auto& t : tasks) {
        // Whoever waits for a stopped task must see it as done, or that wait would never end.
        if (!t->stopped && t->handle) t->handle.promise().state->done = true;
        t->stopped = true;
    }
    // Frames are freed by ReapStoppedTasks, never while one of them is running.
    if (running == 0) ReapStoppedTasks();
}

void Behaviour::StopCoroutine(const TaskRef& task) {
    if (!task.State()) return;
    for (auto& t : tasks) {
        // Tasks are matched by their shared state, so a reference to another behaviour's task, or
        // to one that has ended, changes nothing.
        if (t->stopped || !t->handle || t->handle.promise().state != task.State()) continue;
        t->handle.promise().state->done = true;
        t->stopped = true;
    }
    if (running == 0) ReapStoppedTasks();
}

size_t Behaviour::RunningTaskCount() const {
    return static_cast<size_t>(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t->stopped; }));
}

bool Behaviour::Ready(const Wait& wait, WaitKind phase) const {
    switch (wait.kind) {
        case WaitKind::EndOfFrame:
            // With wait.frame at 10, an end-of-frame wait is over in frame 10's own end pass,
            // while a next-frame wait needs frame 11 or later.
            return phase == WaitKind::EndOfFrame && wait.frame <= Clock::Frame();
        case WaitKind::NextFrame:
            return phase != WaitKind::EndOfFrame && wait.frame < Clock::Frame();
        case WaitKind::Seconds:
            return phase != WaitKind::EndOfFrame && Clock::Time() >= wait.until;
        case WaitKind::OtherTask:
            // Resumes as soon as the other task has ended, in whichever pass that happens.
            return !wait.other || wait.other->done;
        case WaitKind::Condition:
            return phase != WaitKind::EndOfFrame && (!wait.condition || wait.condition());
        case WaitKind::None:
            return phase != WaitKind::EndOfFrame;
    }
    return false;
}

double Behaviour::NextResumeTime() const {
    // A condition (a web request) is checked again about once a display frame.
    constexpr double CONDITION_POLL = 1.0 / 60.0;
    double next = NextTick::NEVER;
    for (const auto& t : tasks) {
        if (t->stopped || !t->handle) continue;
        const Wait& wait = t->handle.promise().wait;
        switch (wait.kind) {
            case WaitKind::Seconds:
                next = std::min(next, wait.until);
                break;
            case WaitKind::Condition:
                next = std::min(next, Clock::Time() + CONDITION_POLL);
                break;
            case WaitKind::OtherTask:
                // The end of the other task resumes this one, not the clock, so it adds no time.
                break;
            case WaitKind::None:
            case WaitKind::EndOfFrame:
            case WaitKind::NextFrame:
                // This task wants to go on now, so the times of the remaining tasks no longer
                // matter.
                return Clock::Time();
        }
    }
    return next;
}

bool Behaviour::ResumeTasks(WaitKind phase) {
    // Tasks started while resuming wait for the next pass; the wait they record
    // for the end of this frame still counts (frame index unchanged), except in
    // the end-of-frame pass itself, which takes only the tasks it found.
    const size_t count = tasks.size();
    // Due tasks are gathered before the first step, so one step cannot make another task due in
    // this pass. The pointers stay valid because reaping waits until the loop is over, and Step
    // skips a task that an earlier step has stopped.
    std::vector<Running*> due;
    for (size_t i = 0; i < count; ++i) {
        Running& r = *tasks[i];
        if (r.stopped || !r.handle) continue;
        const WaitKind kind = r.handle.promise().wait.kind;
        if (phase == WaitKind::EndOfFrame && kind != WaitKind::EndOfFrame && kind != WaitKind::OtherTask) continue;
        if (Ready(r.handle.promise().wait, phase)) due.push_back(&r);
    }
    for (Running* r : due) Step(*r);
    ReapStoppedTasks();
    return !due.empty();
}

// Each call takes a chain of waits at least one link further: when a task resumed here ends, a
// task waiting for it is due on the next call. A true result therefore means that calling again
// may find more.
bool Behaviour::ResumeFinishedWaits() {
    std::vector<Running*> due;
    for (const auto& t : tasks) {
        if (t->stopped || !t->handle) continue;
        const Wait& wait = t->handle.promise().wait;
        if (wait.kind == WaitKind::OtherTask && (!wait.other || wait.other->done)) due.push_back(t.get());
    }
    for (Running* r : due) Step(*r);
    ReapStoppedTasks();
    return !due.empty();
}

void Behaviour::ReapStoppedTasks() {
    if (running > 0) return;
    // The predicate also destroys the frame, which works because remove_if applies it exactly once
    // to each entry.
    auto it = std::remove_if(tasks.begin(), tasks.end(), [](const std::unique_ptr<Running>& t) {
        if (!t->stopped) return false;
        if (t->handle) t->handle.destroy();
        return true;
    });
    tasks.erase(it, tasks.end());
}

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // The flag is set before the world is told, so IsActiveAndEnabled already gives the new
    // answer. Without a world only the flag changes.
    if (auto* w = Owner().GetWorld()) w->RefreshEnableState(*this);
}

bool Behaviour::IsActiveAndEnabled() const { return enabled && Owner().ActiveInHierarchy(); }

void Behaviour::DontDestroyOnLoad() {
    // Has no effect while the owner is in no world.
    if (auto* w = Owner().GetWorld()) w->MarkPersistent(Owner());
}

}  // namespace eng
