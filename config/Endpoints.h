#pragma once
#include <string>

// Where the game's content comes from; fixed when the game is built.
std::string FeedBaseUrl();  // ends in "/"
