#pragma once
#include <string>

// Times as the game shows them, of any length. Seconds are rounded to the
// nearest millisecond (halves away from zero); hours appear from the first hour on.
std::string ClockText(float seconds);     // "MM:SS" within the hour, then "H:MM:SS"
std::string DurationText(float seconds);
// The thumbnail's best-time badge, five characters at most: "MM:SS" within the hour, then
// hours and minutes ("1h02", "12h30"), then whole hours ("100h").
std::string BadgeText(float seconds);  // "M minutes and S seconds.", then "H hours, M minutes and S seconds."
