#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineContext.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace eng {

class Behaviour;

// The loaded scene plus the objects that survive scene loads. Lookups, destroy
// at the end of the frame, the behaviour life cycle and scene switching.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the game code talks to (one at a time).
    static World* Current() { return EngineContext::Current().world; }

    // Adds a root object (and its tree) to the loaded scene; its behaviours wake up.
    SceneObject* AddRoot(std::shared_ptr<SceneObject> root);
    // Adds `child` under `parent` (already in this world).
    SceneObject* AddChild(SceneObject& parent, std::shared_ptr<SceneObject> child);

    // Lookups skip objects destroyed this frame.
    SceneObject* Find(const std::string& name) const;  // active objects only
    SceneObject* FindWithTag(const std::string& tag) const;
    std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
    SceneObject* FindAnyByName(const std::string& name) const;  // also inactive
    template <class T>
    T* FindPart() const {
        T* found = nullptr;
        VisitUntil([&](SceneObject& o) {
            if (!o.PendingDestroy()) found = o.Get<T>();
            return found != nullptr;
        });
        return found;
    }

    void Destroy(SceneObject* object);  // effective at the end of the frame
    // Moves an object under another parent (or to the scene's roots), keeping its world position if asked.
    void Reparent(SceneObject& object, SceneObject* newParent, bool keepWorldPosition);
    void MarkPersistent(SceneObject& object);

    // Scene switching: the request takes effect after the current frame.
    void RequestScene(const std::string& sceneName) { pendingScene = sceneName; }
    const std::string& PendingScene() const { return pendingScene; }
    const std::string& SceneName() const { return sceneName; }
    // Whether the scene's game takes the arrow keys and the pad's d-pad itself this frame (the
    // puzzle, while no dialog is open); otherwise they move the focus over the controls.
    // Cleared by every scene switch.
    void SetGameTakesKeys(bool takes) { gameTakesKeys = takes; }
    bool GameTakesKeys() const { return gameTakesKeys; }
    // Replaces the loaded scene's objects with the roots the loader gives.
    void SwitchScene(const std::string& name, std::vector<std::shared_ptr<SceneObject>> roots);
    void UnloadAll();

    // Frame phases.
    void StartNewBehaviours();
    void UpdateBehaviours();
    // True if any task went on.
    bool ResumeTasks(bool endOfFrame);
    void ApplyDestroys();
    // The game time by which the world needs its next frame: now for behaviours yet to start,
    // destroys or a scene switch waiting, else the earliest task wake-up (NextTick::NEVER if none).
    double NextWakeTime() const;
    // Tells the started behaviours that the app went to the background, or quits.
    void NotifyAppBackground();
    void NotifyAppQuit();

    // Visits every object in scene order: the loaded scene first, then the objects that survive loads.
    void Visit(const std::function<void(SceneObject&)>& visitor) const;
    // The same walk, stopped at the first object for which `visitor` is true; whether there was one.
    bool VisitUntil(const std::function<bool(SceneObject&)>& visitor) const;
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return roots; }
    const std::vector<std::shared_ptr<SceneObject>>& PersistentRoots() const { return persistentRoots; }

    // A registry of the world's parts (its cameras, its renderers, its UI in drawing order): an
    // `Index` made from the world (`explicit Index(const World&)`), kept until objects or parts
    // come or go, then made anew when next asked for. A frame asks; it walks no tree.
    template <class Index>
    const Index& Registered() const {
        std::unique_ptr<RegistryBase>& slot = registries[std::type_index(typeid(Index))];
        if (!slot || slot->version != structureVersion) slot = std::make_unique<Kept<Index>>(*this, structureVersion);
        return static_cast<const Kept<Index>&>(*slot).index;
    }
    // Objects or parts came or went, or an object moved in the hierarchy.
    void StructureChanged() { ++structureVersion; }

    // Behaviour bookkeeping, called by SceneObject and Behaviour.
    void ActiveChanged(SceneObject& object, bool nowActive);
    void RefreshEnableState(Behaviour& behaviour);

private:
    struct RegistryBase {
        explicit RegistryBase(uint64_t madeAt) : version(madeAt) {}
        virtual ~RegistryBase() = default;
        uint64_t version;
    };
    template <class Index>
    struct Kept final : RegistryBase {
        Kept(const World& world, uint64_t madeAt) : RegistryBase(madeAt), index(world) {}
        Index index;
    };

    void Register(SceneObject& object);
    void Unregister(SceneObject& object);
    void DestroyNow(const std::shared_ptr<SceneObject>& object);
    std::vector<Behaviour*> LiveBehaviours() const;

    std::vector<std::shared_ptr<SceneObject>> roots;
    std::vector<std::shared_ptr<SceneObject>> persistentRoots;
    std::vector<Behaviour*> behaviours;  // every behaviour in the world, in creation order
    std::vector<Handle> destroyQueue;
    std::string pendingScene;
    std::string sceneName;
    bool gameTakesKeys = false;
    uint64_t structureVersion = 0;
    mutable std::unordered_map<std::type_index, std::unique_ptr<RegistryBase>> registries;
};

// Shorthands for the game code.
SceneObject* Find(const std::string& name);
// An object the scene file must hold: one missing is a broken scene, so this throws
// a std::logic_error naming it (and logs it) rather than hand back null.
SceneObject& Require(const std::string& name);
SceneObject* FindWithTag(const std::string& tag);
std::vector<SceneObject*> FindAllWithTag(const std::string& tag);
void Destroy(SceneObject* object);
void LoadScene(const std::string& sceneName);

}  // namespace eng
