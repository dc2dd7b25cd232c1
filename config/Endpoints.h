#pragma once
#include <string>

// Where the game's content comes from; fixed when the game is built.
std::string FeedBaseUrl();  // ends in "/"
// Tests point the game at a server of their own; empty restores the built-in address.
void SetFeedBaseUrl(const std::string& base);
