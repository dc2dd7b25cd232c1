/*
 * Records in a suspended task's promise what it waits for, and turns an exception that leaves a
 * task into a log line.
 */
#include "platform/task/Task.h"

#include <exception>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace eng {

void Task::promise_type::unhandled_exception() {
    // A failing task ends; the game goes on.
    try {
        // Rethrows the exception being handled, only to learn its type. Returning normally lets
        // the coroutine go on to its final suspend.
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("Task failed: ") + e.what());
    } catch (...) {
        LogError("Task failed with an unknown error");
    }
}

void WaitForSeconds::await_suspend(Task::Handle h) const {
    // Turns the span into a fixed time: 2 seconds asked for at 12.5 are stored as 14.5.
    h.promise().wait = Wait{WaitKind::Seconds, Clock::Time() + seconds, 0, nullptr, {}};
}
void WaitForEndOfFrame::await_suspend(Task::Handle h) const {
    h.promise().wait = Wait{WaitKind::EndOfFrame, 0, Clock::Frame(), nullptr, {}};
}
void WaitForNextFrame::await_suspend(Task::Handle h) const {
    h.promise().wait = Wait{WaitKind::NextFrame, 0, Clock::Frame(), nullptr, {}};
}
void WaitUntil::await_suspend(Task::Handle h) const {
    // Reached only after await_ready called the condition once and got false.
    h.promise().wait = Wait{WaitKind::Condition, 0, 0, nullptr, condition};
}
void WaitForTask::await_suspend(Task::Handle h) const {
    // The state is not null here: an empty TaskRef counts as done, so await_ready skips the
    // suspension.
    h.promise().wait = Wait{WaitKind::OtherTask, 0, 0, task.State(), {}};
}

}  // namespace eng
