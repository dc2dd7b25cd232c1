#pragma once
#include <string>

// Times as the game shows them. Seconds are rounded to the nearest millisecond
// (halves away from zero) and whole hours are dropped.
std::string ClockText(float seconds);     // "MM:SS", each at least two digits
std::string DurationText(float seconds);  // "M minutes and S seconds.", singular for 1
