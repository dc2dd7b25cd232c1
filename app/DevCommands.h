#pragma once
#include <string>

// Puts a picture file into the picture cache under its picture key and stores
// that key (and a piece count, when given) so the next puzzle shows it.
int PutPicture(const std::string& file, int pieces, const std::string& dataFolder);
