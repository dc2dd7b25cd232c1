#pragma once
#include <nlohmann/json.hpp>

#include "common/wire/Feed.h"
#include "server/PictureCredits.h"
#include <string>
#include <string_view>
#include <vector>

namespace content {

inline constexpr int kFeedVersion = wire::feed::kVersion;

// The base address as pictures are named under it: without trailing slashes.
std::string TrimBaseUrl(std::string_view base_url);
// "<base>/pictures/<folder>/<file>", the file name percent-encoded.
std::string PictureUrl(std::string_view base_url, std::string_view folder, std::string_view file);
// The feed of one category (keys in this order): {"version": 1, "items": [{"image": "<picture url>"}, ...]}
// in the order of `files`. A picture with a record in `credits` has
// "credit": {"author": "...", "license": "..."} after its "image"; the others stay as they were.
nlohmann::ordered_json FeedDocument(std::string_view base_url, std::string_view folder,
                                    const std::vector<std::string>& files, const PictureCredits& credits = {});

}  // namespace content
