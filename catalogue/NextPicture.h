#pragma once
#include <optional>
#include <string>

#include "config/PictureCredit.h"

// The picture the finish dialog's "Next" goes on with: the one after `key` in the
// category as the menu lists it (its cached feed, or My pictures), going round to
// the first, skipping pictures that are not in the picture cache. nullopt when no
// other picture of the category is there to play.
struct NextPicture {
    std::string key;
    std::optional<PictureCredit> credit;
};
std::optional<NextPicture> NextPictureAfter(int category, const std::string& key);
