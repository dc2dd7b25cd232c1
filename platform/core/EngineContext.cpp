#include "platform/core/EngineContext.h"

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
    if (current == this) {
        current = previous;
        return;
    }
    for (EngineContext* c = current; c; c = c->previous)
        if (c->previous == this) c->previous = previous;
}

EngineContext& EngineContext::Unowned() {
    // Never destroyed: whatever runs at exit may still ask for the time.
    static EngineContext* const unowned = new EngineContext(Unlinked{});
    return *unowned;
}

}  // namespace eng
