#pragma once
#include <string>
#include <vector>

namespace eng {
class TextRenderer;
class World;
}  // namespace eng

// What a player would call a broken layout, on the screen as it stands now: a one-line label
// whose text is wider than its box, anything drawn partly off the screen, two controls a press
// could reach that lie over each other, or the texts of two labels drawn over each other.
// Measured with the fonts and pixel sizes the renderer draws at. Things wholly off the screen
// (dialogs slid away), scrolled out of their view or covered by a dialog are not looked at.
// One line per fault, naming the objects.
std::vector<std::string> LayoutFaults(const eng::World& world, eng::TextRenderer& fonts, float screenWidth,
                                      float screenHeight);
