#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "common/Categories.h"
#include "platform/net/WebClient.h"

// The player's own pictures: the sixth category, kept on this device. The list
// (picture keys, newest first) lives in the settings store under
// keys::MY_PICTURES; each picture is in the picture cache under the MD5 of the
// file it came from, so adding the same file twice lists it once.
namespace my_pictures {

inline constexpr int CATEGORY = common::kMyPicturesCategory;
// Adding one more lets the oldest go, with its cached picture.
inline constexpr size_t MAX_PICTURES = 100;

std::vector<std::string> List();
// Puts the picture first in the list and saves.
void Add(const std::string& key);

struct Imported {
    std::string key;    // set when the picture is in the cache
    std::string error;  // why not, otherwise
};
// Reads the file (no larger than a download may be), decodes it with the
// download's limits and re-encodes it into the picture cache of `dataFolder`.
// Touches no setting, so it may run on the worker (the limit is read by the caller).
Imported Import(const std::string& file, const std::string& dataFolder,
                size_t maxBytes = eng::WebClient::GetLimits().maxBodyBytes);

}  // namespace my_pictures
