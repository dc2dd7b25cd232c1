#pragma once
#include <string>

// Times as the game shows them, of any length. Seconds are rounded to the
// nearest millisecond (halves away from zero); hours appear from the first hour on.
std::string ClockText(float seconds);     // "MM:SS" within the hour, then "H:MM:SS"
std::string DurationText(float seconds);  // "M minutes and S seconds.", then "H hours, M minutes and S seconds."
