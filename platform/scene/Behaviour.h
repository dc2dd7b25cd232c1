#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Part.h"
#include "platform/task/Task.h"

namespace eng {

// A logic object: Start once before its first tick, Update every frame tick,
// enable/disable/destroy hooks, and the tasks it owns.
class Behaviour : public Part {
public:
    ~Behaviour() override;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The app went to the background, or is about to quit; the scene is still whole.
    virtual void OnAppBackground() {}
    virtual void OnAppQuit() {}
    // Fields set in the scene file ("fields" of the part); called before Awake.
    virtual void Configure(const nlohmann::json& fields);

    // Starts a task: its first step runs at once, inside this call.
    TaskRef StartCoroutine(Task task);
    // Ends every task of this behaviour; a task that calls this ends at its next wait.
    void StopAllCoroutines();
    // Ends one task of this behaviour (nothing if it has ended already).
    void StopCoroutine(const TaskRef& task);
    size_t RunningTaskCount() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Marks the owner's root to survive scene loads.
    void DontDestroyOnLoad();

    const std::string& ClassName() const { return className; }

    // Engine side: resumes the tasks whose wait of this kind is over; true if any did.
    bool ResumeTasks(WaitKind phase);
    // Resumes tasks whose awaited task has ended since; true if any did.
    bool ResumeFinishedWaits();
    void ReapStoppedTasks();
    // The game time by which one of its tasks wants to go on: now for a task that waits for
    // a frame, its time for one that waits for seconds, a poll away for a condition; NEVER
    // when all wait for other tasks (or none runs).
    double NextResumeTime() const;

private:
    friend class World;
    friend class Registry;
    struct Running {
        Task::Handle handle;
        bool stopped = false;
    };
    void Step(Running& running);
    bool Ready(const Wait& wait, WaitKind phase) const;

    std::vector<std::unique_ptr<Running>> tasks;
    bool enabled = true;
    bool started = false;
    bool awoken = false;
    bool wasLive = false;  // last reported enable state
    int running = 0;       // tasks being resumed right now (reaping waits for them)
    std::string className;
};

}  // namespace eng
