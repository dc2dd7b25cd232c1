#pragma once
#include <string>

// Where the game's content comes from; fixed when the game is built.
std::string FeedBaseUrl();  // ends in "/"
// The cross-promotion script on the same server.
std::string PromoServerUrl();
// Tests point the game at a server of their own; empty restores the built-in address.
void SetFeedBaseUrl(const std::string& base);
