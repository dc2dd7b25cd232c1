#pragma once
#include <array>
#include <string>

// The window sizes the layouts are checked at: the smallest phone-like landscape screen, common
// laptop and desktop sizes, a 2340x1080 phone and the largest desktop.
struct WindowSize {
    int width, height;
};

inline constexpr std::array<WindowSize, 9> kTestedWindowSizes{{{800, 480},
                                                               {960, 540},
                                                               {1024, 600},
                                                               {1280, 720},
                                                               {1366, 768},
                                                               {1600, 900},
                                                               {1920, 1080},
                                                               {2340, 1080},
                                                               {2560, 1440}}};

inline std::string WindowSizeName(const WindowSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}
