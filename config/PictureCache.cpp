/*
 * Builds cache paths; one overload calls the other, so the naming rule stands once.
 */
#include "config/PictureCache.h"

#include "platform/storage/Files.h"

std::string PictureCachePath(const std::string& folder, const std::string& key) { return folder + "/" + key + ".jpg"; }

std::string PictureCachePath(const std::string& key) { return PictureCachePath(eng::DataFolder::Path(), key); }
