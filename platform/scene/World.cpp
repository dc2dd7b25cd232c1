/*
 * Keeps scene objects alive in two root lists, one for the loaded scene and one for trees that
 * survive a switch, with a flat list of their behaviours beside them. Objects enter through
 * AddRoot, AddChild or SwitchScene, and Register then wakes what is active. The frame phases work
 * from the flat list and test each behaviour's flags again just before calling it, since game code
 * may change them in between. Destroy merely marks and queues; ApplyDestroys later runs the
 * farewell callbacks and takes the objects out.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <stdexcept>

#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/scene/AudioSourcePart.h"
#include "platform/scene/Behaviour.h"
#include "platform/task/NextTick.h"

namespace eng {
namespace {

// Walks depth first, a parent's parts before its children's, which sets the order in which
// behaviours wake, start and update.
void CollectBehaviours(SceneObject& object, std::vector<Behaviour*>& out) {
    for (const auto& part : object.Parts())
        if (auto* b = dynamic_cast<Behaviour*>(part.get())) out.push_back(b);
    for (const auto& child : object.Children()) CollectBehaviours(*child, out);
}

void VisitTree(SceneObject& object, const std::function<void(SceneObject&)>& visitor) {
    visitor(object);
    // The index and the fresh size() on each round keep the walk valid when the visitor appends
    // children, and those are visited too.
    for (size_t i = 0; i < object.Children().size(); ++i) VisitTree(*object.Children()[i], visitor);
}

// As VisitTree, until `visitor` is true; whether it was.
bool VisitTreeUntil(SceneObject& object, const std::function<bool(SceneObject&)>& visitor) {
    if (visitor(object)) return true;
    for (size_t i = 0; i < object.Children().size(); ++i)
        if (VisitTreeUntil(*object.Children()[i], visitor)) return true;
    return false;
}

SceneObject& RootOf(SceneObject& object) {
    SceneObject* o = &object;
    while (o->Parent()) o = o->Parent();
    return *o;
}

}  // namespace

World::World() { EngineContext::Current().world = this; }

// Unloads while this world is still the current one, so OnDisable and OnDestroy handlers can use
// the global shorthands. The slot is cleared only if no other world has taken it since.
World::~World() {
    UnloadAll();
    if (World*& current = EngineContext::Current().world; current == this) current = nullptr;
}

SceneObject* World::AddRoot(std::shared_ptr<SceneObject> root) {
    SceneObject* raw = root.get();
    // The world pointer, the root list and the new structure version must all be in place before
    // Register, because Awake may ask for them.
    root->SetWorldRecursive(this);
    roots.push_back(std::move(root));
    StructureChanged();
    Register(*raw);
    return raw;
}

SceneObject* World::AddChild(SceneObject& parent, std::shared_ptr<SceneObject> child) {
    SceneObject* raw = child.get();
    parent.AddChild(std::move(child));
    Register(*raw);
    return raw;
}

void World::Register(SceneObject& object) {
    std::vector<Behaviour*> found;
    CollectBehaviours(object, found);
    // The whole tree is listed before the first one wakes. Iterating over `found` rather than
    // `behaviours` lets an Awake add further objects without invalidating the loop.
    behaviours.insert(behaviours.end(), found.begin(), found.end());
    for (Behaviour* b : found) RefreshEnableState(*b);
    // Sources that play when they come to life; a copy that destroyed itself on waking stays silent.
    VisitTree(object, [](SceneObject& o) {
        auto* a = o.Get<AudioSourcePart>();
        if (a && !o.PendingDestroy() && o.ActiveInHierarchy()) a->Wake();
    });
}

// Awake runs once, the first time the owner is active, even for a behaviour that is not enabled.
// OnEnable and OnDisable follow changes of the live state only. With enabled false and an active
// owner, Awake runs, live equals wasLive (both false) and the method returns; enabling it later
// gives OnEnable alone.
void World::RefreshEnableState(Behaviour& b) {
    const bool activeInScene = b.Owner().ActiveInHierarchy() && !b.Owner().PendingDestroy();
    if (activeInScene && !b.awoken) {
        b.awoken = true;
        b.Awake();
    }
    // Computed after Awake, which may itself have disabled the behaviour or destroyed its owner.
    const bool live = b.awoken && b.enabled && b.Owner().ActiveInHierarchy() && !b.Owner().destroyed;
    if (live == b.wasLive) return;
    // Stored before the callback, so a nested refresh from inside it sees the new state and does
    // not call it twice.
    b.wasLive = live;
    if (live) {
        b.OnEnable();
    } else {
        b.OnDisable();
    }
}

// Covers the whole subtree, since a descendant's state depends on its ancestors. One that is
// inactive in its own right stays as it was.
void World::ActiveChanged(SceneObject& object, bool nowActive) {
    std::vector<Behaviour*> found;
    CollectBehaviours(object, found);
    for (Behaviour* b : found) {
        // A deactivated object's tasks end, as they would on a phone.
        if (!nowActive) b->StopAllCoroutines();
        RefreshEnableState(*b);
    }
}

// Returns a copy so that callbacks may add behaviours during the loop. It holds plain pointers, so
// a callback must use the deferred Destroy, not ApplyDestroys or SwitchScene, which can free
// objects still listed.
std::vector<Behaviour*> World::LiveBehaviours() const {
    std::vector<Behaviour*> live;
    for (Behaviour* b : behaviours)
        if (b->wasLive) live.push_back(b);
    return live;
}

void World::StartNewBehaviours() {
    // Start may append behaviours; the index loop survives that and starts the live ones among
    // them in the same pass. Those not live now get their Start in a later call.
    for (size_t i = 0; i < behaviours.size(); ++i) {
        Behaviour* b = behaviours[i];
        if (b->wasLive && !b->started) {
            b->started = true;
            b->Start();
        }
    }
}

void World::UpdateBehaviours() {
    for (Behaviour* b : LiveBehaviours())
        if (b->started && b->wasLive) b->Update();
}

void World::NotifyAppBackground() {
    for (Behaviour* b : LiveBehaviours())
        if (b->started && b->wasLive) b->OnAppBackground();
}

void World::NotifyAppQuit() {
    for (Behaviour* b : LiveBehaviours())
        if (b->started && b->wasLive) b->OnAppQuit();
}

bool World::ResumeTasks(bool endOfFrame) {
    bool resumed = false;
    const std::vector<Behaviour*> snapshot = behaviours;
    for (Behaviour* b : snapshot) {
        // Only the owner's activity counts: tasks of a disabled behaviour go on while its object
        // is active.
        if (!b->Owner().ActiveInHierarchy()) continue;
        // The call stands left of `||` so that an earlier success cannot short-circuit it away.
        resumed = b->ResumeTasks(endOfFrame ? WaitKind::EndOfFrame : WaitKind::None) || resumed;
    }
    // A task that waits for another goes on in the same pass in which that one ended,
    // whichever behaviour owns either of them.
    for (bool progress = true; progress;) {
        progress = false;
        for (Behaviour* b : std::vector<Behaviour*>(behaviours))
            if (b->Owner().ActiveInHierarchy()) progress = b->ResumeFinishedWaits() || progress;
        resumed = resumed || progress;
    }
    return resumed;
}

double World::NextWakeTime() const {
    if (!destroyQueue.empty() || !pendingScene.empty()) return Clock::Time();
    double next = NextTick::NEVER;
    for (const Behaviour* b : behaviours) {
        if (b->wasLive && !b->started) return Clock::Time();
        // Inactive owners are left out because ResumeTasks would skip them, and the frame would be
        // spent for nothing.
        if (b->Owner().ActiveInHierarchy()) next = std::min(next, b->NextResumeTime());
    }
    return next;
}

void World::Visit(const std::function<void(SceneObject&)>& visitor) const {
    for (size_t i = 0; i < roots.size(); ++i) VisitTree(*roots[i], visitor);
    for (size_t i = 0; i < persistentRoots.size(); ++i) VisitTree(*persistentRoots[i], visitor);
}

bool World::VisitUntil(const std::function<bool(SceneObject&)>& visitor) const {
    for (size_t i = 0; i < roots.size(); ++i)
        if (VisitTreeUntil(*roots[i], visitor)) return true;
    for (size_t i = 0; i < persistentRoots.size(); ++i)
        if (VisitTreeUntil(*persistentRoots[i], visitor)) return true;
    return false;
}

// With duplicate names the first match in scene order wins. Inactive or doomed objects do not end
// the walk, so a later namesake can still be found.
SceneObject* World::Find(const std::string& name) const {
    SceneObject* found = nullptr;
    VisitUntil([&](SceneObject& o) {
        if (o.Name() == name && o.ActiveInHierarchy() && !o.PendingDestroy()) found = &o;
        return found != nullptr;
    });
    return found;
}

SceneObject* World::FindAnyByName(const std::string& name) const {
    SceneObject* found = nullptr;
    VisitUntil([&](SceneObject& o) {
        if (o.Name() == name && !o.PendingDestroy()) found = &o;
        return found != nullptr;
    });
    return found;
}

SceneObject* World::FindWithTag(const std::string& tag) const {
    SceneObject* found = nullptr;
    VisitUntil([&](SceneObject& o) {
        if (o.Tag() == tag && o.ActiveInHierarchy() && !o.PendingDestroy()) found = &o;
        return found != nullptr;
    });
    return found;
}

std::vector<SceneObject*> World::FindAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> found;
    Visit([&](SceneObject& o) {
        if (o.Tag() == tag && o.ActiveInHierarchy() && !o.PendingDestroy()) found.push_back(&o);
    });
    return found;
}

// The flag makes a repeated call harmless and queues an object once. It stays in the tree until
// ApplyDestroys.
void World::Destroy(SceneObject* object) {
    if (!object || object->destroyed) return;
    object->destroyed = true;
    destroyQueue.emplace_back(object);
}

// Only the position can be kept; rotation and scale stay local. A root at x 5 moved under an
// unrotated, unscaled parent at x 3 gets local x 2 when kept, otherwise it ends up at world x 8.
void World::Reparent(SceneObject& object, SceneObject* newParent, bool keepWorldPosition) {
    // Must be read before detaching, as it depends on the old parent.
    const Vec3 world = object.Position();
    // Holds the object alive while neither a parent nor a root list does.
    std::shared_ptr<SceneObject> owned;
    if (SceneObject* parent = object.Parent()) {
        owned = parent->DetachChild(&object);
    } else {
        owned = object.shared_from_this();
        roots.erase(std::remove(roots.begin(), roots.end(), owned), roots.end());
        persistentRoots.erase(std::remove(persistentRoots.begin(), persistentRoots.end(), owned), persistentRoots.end());
    }
    if (newParent) {
        newParent->AddChild(owned);
    } else {
        roots.push_back(owned);
    }
    StructureChanged();
    if (keepWorldPosition) object.SetPosition(world);
}

// Moves the whole tree, so everything under the same root survives with the object. A root already
// moved is not in `roots` and returns early, never listed twice.
void World::MarkPersistent(SceneObject& object) {
    SceneObject& root = RootOf(object);
    root.persistent = true;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == &root; });
    if (it == roots.end()) return;
    persistentRoots.push_back(*it);
    roots.erase(it);
    StructureChanged();
}

// Handlers run while the object is still attached and knows its world. `object` must not refer to
// an element of the root lists, since erasing there would change it; callers pass a copy.
void World::DestroyNow(const std::shared_ptr<SceneObject>& object) {
    std::vector<Behaviour*> found;
    CollectBehaviours(*object, found);
    for (Behaviour* b : found) {
        if (b->wasLive) {
            b->wasLive = false;
            b->OnDisable();
        }
        // OnDestroy is paired with Awake: a behaviour that never woke gets neither.
        if (b->awoken) b->OnDestroy();
        b->StopAllCoroutines();
    }
    behaviours.erase(std::remove_if(behaviours.begin(), behaviours.end(),
                                    [&](Behaviour* b) { return std::find(found.begin(), found.end(), b) != found.end(); }),
                     behaviours.end());
    if (SceneObject* parent = object->Parent()) {
        parent->DetachChild(object.get());
    } else {
        auto drop = [&](std::vector<std::shared_ptr<SceneObject>>& list) {
            list.erase(std::remove(list.begin(), list.end(), object), list.end());
        };
        drop(roots);
        drop(persistentRoots);
    }
    object->SetWorldRecursive(nullptr);
    StructureChanged();
}

void World::ApplyDestroys() {
    // Destroys queued by OnDestroy handlers run in the same pass.
    while (!destroyQueue.empty()) {
        std::vector<Handle> queue;
        // Handlers may queue more destroys, so the loop runs over a swapped-out list.
        queue.swap(destroyQueue);
        for (const Handle& h : queue) {
            SceneObject* o = h.Get();
            // A queued child can already be gone with its parent, destroyed earlier in the pass.
            if (!o) continue;
            DestroyNow(o->shared_from_this());
        }
    }
}

void World::SwitchScene(const std::string& name, std::vector<std::shared_ptr<SceneObject>> newRoots) {
    ApplyDestroys();
    // A copy, because DestroyNow erases from `roots`. Persistent roots are left alone.
    const auto old = roots;
    for (const auto& root : old) DestroyNow(root);
    // Cleared after the old scene's handlers and before the new objects wake: a scene requested by
    // the former is dropped, one requested in an Awake stands.
    pendingScene.clear();
    sceneName = name;
    gameTakesKeys = false;
    // Every object of the new scene exists before the first of them wakes up.
    for (auto& root : newRoots) {
        root->SetWorldRecursive(this);
        // Copied, not moved, as newRoots is walked again for Register.
        roots.push_back(root);
    }
    StructureChanged();
    for (auto& root : newRoots) Register(*root);
}

// Unlike SwitchScene, this takes the persistent trees too.
void World::UnloadAll() {
    ApplyDestroys();
    auto all = roots;
    all.insert(all.end(), persistentRoots.begin(), persistentRoots.end());
    for (const auto& root : all) DestroyNow(root);
}

// These shorthands need a current world; they do not test for null.
SceneObject* Find(const std::string& name) { return World::Current()->Find(name); }
SceneObject& Require(const std::string& name) {
    // Find sees active objects only, so an inactive one counts as missing and throws.
    if (SceneObject* found = Find(name)) return *found;
    const std::string what = "Scene " + World::Current()->SceneName() + " has no active object \"" + name + "\"";
    LogError(what);
    throw std::logic_error(what);
}
SceneObject* FindWithTag(const std::string& tag) { return World::Current()->FindWithTag(tag); }
std::vector<SceneObject*> FindAllWithTag(const std::string& tag) { return World::Current()->FindAllWithTag(tag); }
void Destroy(SceneObject* object) { World::Current()->Destroy(object); }
// Stores the name only; a second request before the switch replaces the first.
void LoadScene(const std::string& sceneName) { World::Current()->RequestScene(sceneName); }

}  // namespace eng
