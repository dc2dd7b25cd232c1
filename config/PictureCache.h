#pragma once
#include <string>

// The picture cache: every picture the game shows is kept in the data folder
// under its key (the MD5 of its address, or of its bytes for the player's own), re-encoded as JPEG.
inline constexpr int PICTURE_CACHE_QUALITY = 75;

// "<folder>/<key>.jpg". Work on the worker thread passes the folder it was given.
std::string PictureCachePath(const std::string& folder, const std::string& key);
// The same in the data folder.
std::string PictureCachePath(const std::string& key);
