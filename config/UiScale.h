#pragma once
#include <array>
#include <string>

// The player's text size: the menus, the dialogs and the puzzle's controls drawn at 100, 125 or
// 150 %. Kept in the settings store with the other ways to play.
namespace ui_scale {

inline constexpr std::array<int, 3> STEPS{100, 125, 150};

// The stored size, one of STEPS (anything else reads as 100).
int Stored();
// Stores one of STEPS and saves; puts it in force at once.
void Store(int percent);
// Puts the stored size in force for every canvas that follows it.
void Apply();
// The step after `percent`, round again after the largest.
int Next(int percent);
// "125 %".
std::string Label(int percent);

}  // namespace ui_scale
