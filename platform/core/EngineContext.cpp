#include "platform/core/EngineContext.h"

#include <stdexcept>

namespace eng {

EngineContext::EngineContext() : previous(current) {
    const EngineContext& around = Current();
    adService = around.adService;
    contentServer = around.contentServer;
    urlOpener = around.urlOpener;
    current = this;
}

// Owners end in the reverse order they began (each is a local or a member); one that ends out of
// order is taken out of the chain all the same.
EngineContext::~EngineContext() {
    // While the game's parts go they may still reach this context (a manager unsubscribing).
    DestroyOwned();
    if (current == this) {
        current = previous;
        return;
    }
    for (EngineContext* c = current; c; c = c->previous)
        if (c->previous == this) c->previous = previous;
}

void EngineContext::DestroyOwned() {
    for (int i = madeCount.load() - 1; i >= 0; --i) {
        Held* held = madeOrder[i];
        for (auto& slot : owned)
            if (slot.load() == held) slot.store(nullptr);
        delete held;
    }
    madeCount = 0;
}

size_t EngineContext::TakeSlot() {
    static std::atomic<size_t> next{0};
    const size_t slot = next++;
    if (slot >= OWNED_SLOTS) throw std::logic_error("EngineContext: more game parts than slots");
    return slot;
}

// Another thread may ask for the same part at the same time: one of them makes it.
EngineContext::Held* EngineContext::Make(size_t slot, Held* (*make)()) {
    std::lock_guard<std::mutex> lock(making);
    if (Held* held = owned[slot].load()) return held;
    Held* held = make();
    madeOrder[madeCount++] = held;
    owned[slot].store(held, std::memory_order_release);
    return held;
}

EngineContext& EngineContext::Unowned() {
    // Never destroyed: whatever runs at exit may still ask for the time.
    static EngineContext* const unowned = new EngineContext(Unlinked{});
    return *unowned;
}

}  // namespace eng
