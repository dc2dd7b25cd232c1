#pragma once
#include <string>

// Where the game's content comes from: the address the game was built with,
// unless the command line (--server, JIGSAW_SERVER) names another.
std::string FeedBaseUrl();  // ends in "/"
// The cross-promotion script on the same server.
std::string PromoServerUrl();
// Another server (the command line, tests); empty restores the built-in address.
void SetFeedBaseUrl(const std::string& base);
