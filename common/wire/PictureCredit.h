#pragma once
#include <string>

// Who made a picture and under which licence: the server reads it from its credits file and
// writes it into the feed (wire/Feed.h), the game reads it back, keeps it and shows it.
struct PictureCredit {
    std::string author;
    std::string license;
    bool operator==(const PictureCredit&) const = default;
};
