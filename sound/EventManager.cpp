#include "sound/EventManager.h"

#include <algorithm>
#include <atomic>

#include "platform/core/EngineContext.h"

namespace {

using HandlerVector = std::vector<SoundEvent>;
using HandlerList = EventManager::HandlerList;

#if defined(__cpp_lib_atomic_shared_ptr)
using AtomicList = std::atomic<HandlerList>;
#else
// The browser build's C++ library has no atomic shared_ptr, and the browser build has one thread.
struct AtomicList {
    HandlerList value;
    HandlerList load() const { return value; }
    void store(HandlerList next) { value = std::move(next); }
    bool compare_exchange_weak(HandlerList& expected, HandlerList next) {
        if (value != expected) {
            expected = value;
            return false;
        }
        value = std::move(next);
        return true;
    }
};
#endif

// Each game (its engine context) has its own list; null stands for an empty one.
struct SoundEvents {
    AtomicList handlers;
};

AtomicList& OnSoundEvent() { return eng::EngineContext::Current().Own<SoundEvents>().handlers; }

// Replaces the list by edit(current) until no other thread changed it in
// between. An edit that returns null leaves the list as it is.
template <class Edit>
void Update(Edit&& edit) {
    auto& handlers = OnSoundEvent();
    HandlerList current = handlers.load();
    for (;;) {
        HandlerList next = edit(current);
        if (!next) return;
        if (handlers.compare_exchange_weak(current, next)) return;
    }
}

HandlerVector Copy(const HandlerList& list) { return list ? *list : HandlerVector{}; }

}  // namespace

void EventManager::Subscribe(SoundEvent handler) {
    if (!handler.call) return;
    Update([&](const HandlerList& current) {
        auto next = Copy(current);
        next.push_back(handler);
        return std::make_shared<const HandlerVector>(std::move(next));
    });
}

void EventManager::Unsubscribe(SoundEvent handler) {
    Update([&](const HandlerList& current) -> HandlerList {
        if (!current) return nullptr;
        const auto last = std::find(current->rbegin(), current->rend(), handler);
        if (last == current->rend()) return nullptr;
        auto next = *current;
        next.erase(next.begin() + (std::distance(last, current->rend()) - 1));
        return std::make_shared<const HandlerVector>(std::move(next));
    });
}

void EventManager::Sound(const std::string& name, float pinch) {
    const HandlerList handlers = OnSoundEvent().load();
    if (!handlers || handlers->empty()) return;
    for (const SoundEvent& handler : *handlers) handler(name, pinch);
}

EventManager::HandlerList EventManager::Handlers() {
    HandlerList handlers = OnSoundEvent().load();
    return handlers ? handlers : std::make_shared<const HandlerVector>();
}
