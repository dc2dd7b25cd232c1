#pragma once
#include <string>

// Adds a picture file to My pictures, with the download's checks, and has the
// menu open on it: the next puzzle can be that picture.
int AddPicture(const std::string& file, const std::string& dataFolder);
