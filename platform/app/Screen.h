#pragma once

#include "platform/core/EngineContext.h"

namespace eng {

// The output size in pixels, set by the engine each frame (a fixed size in tests).
class Screen {
public:
    static float Width() { return EngineContext::Current().screenWidth; }
    static float Height() { return EngineContext::Current().screenHeight; }
    static void Set(float w, float h) {
        EngineContext& c = EngineContext::Current();
        c.screenWidth = w;
        c.screenHeight = h;
    }
};

}  // namespace eng
