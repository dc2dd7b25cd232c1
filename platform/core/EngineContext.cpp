#include "platform/core/EngineContext.h"

#include <stdexcept>

namespace eng {

EngineContext::EngineContext() : previous(current.load()) {
    EngineContext& around = Current();
    adService = around.adService;
    contentServer = around.contentServer;
    urlOpener = around.urlOpener;
    {
        std::lock_guard<std::mutex> lock(around.making);
        for (size_t slot = 0; slot < OWNED_SLOTS; ++slot) {
            const Held* held = around.owned[slot].load();
            if (Held* copy = held ? held->PassOn() : nullptr) {
                madeOrder[madeCount++] = copy;
                owned[slot].store(copy);
            }
        }
    }
    current.store(this, std::memory_order_release);
}

// Owners end in the reverse order they began (each is a local or a member); one that ends out of
// order is taken out of the chain all the same.
EngineContext::~EngineContext() {
    // While the game's parts go they may still reach this context (a manager unsubscribing).
    DestroyOwned();
    if (current.load() == this) {
        current.store(previous, std::memory_order_release);
        return;
    }
    for (EngineContext* c = current.load(); c; c = c->previous)
        if (c->previous == this) c->previous = previous;
}

// One at a time, without the lock: the worker, joined as it goes, may still finish a job that
// asks for another part (made again here, and gone in a later turn).
void EngineContext::DestroyOwned() {
    for (;;) {
        Held* held = nullptr;
        {
            std::lock_guard<std::mutex> lock(making);
            if (madeCount == 0) return;
            held = madeOrder[--madeCount];
            for (auto& slot : owned)
                if (slot.load() == held) slot.store(nullptr);
        }
        delete held;
    }
}

size_t EngineContext::TakeSlot() {
    static std::atomic<size_t> next{0};
    const size_t slot = next++;
    if (slot >= OWNED_SLOTS) throw std::logic_error("EngineContext: more game parts than slots");
    return slot;
}

// Made outside the lock, as making one part may ask for another (the resource roots for the
// folder given on the command line). Another thread may make the same part at the same time:
// the first one kept wins.
EngineContext::Held* EngineContext::Make(size_t slot, Held* (*make)()) {
    std::unique_ptr<Held> made(make());
    std::unique_ptr<Held> lost;
    std::lock_guard<std::mutex> lock(making);
    if (Held* held = owned[slot].load()) {
        lost = std::move(made);  // gone after the lock
        return held;
    }
    if (madeCount == static_cast<int>(OWNED_SLOTS)) throw std::logic_error("EngineContext: more parts than slots");
    Held* held = made.release();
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
