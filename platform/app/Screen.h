#pragma once

namespace eng {

// The output size in pixels, set by the engine each frame (a fixed size in tests).
class Screen {
public:
    static float Width() { return width; }
    static float Height() { return height; }
    static void Set(float w, float h) {
        width = w;
        height = h;
    }

private:
    static inline float width = 1280;
    static inline float height = 720;
};

}  // namespace eng
