/*
 * Keeps an ordered list of picture keys in the settings and turns a file of the player's into a
 * cached picture. The two halves meet only through the key: Import writes the picture and returns
 * its key without listing it, and Add puts a key in the list. Add starts from List, which filters
 * what was stored, so a bad entry is gone from the settings after the next Add.
 */
#include "catalogue/MyPictures.h"

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

#include "catalogue/PicturePipeline.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "config/StoredList.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"

using namespace eng;

namespace my_pictures {
namespace {

// Only capital hexadecimal digits pass; a key in small letters is dropped from the list.
bool IsPictureKey(const std::string& key) {
    return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

}  // namespace

std::vector<std::string> List() {
    const auto stored = stored_list::Read(keys::MY_PICTURES);
    if (!stored) {
        LogInfo("The list of my pictures is damaged; it starts afresh");
        return {};
    }
    std::vector<std::string> pictures;
    for (const std::string& key : *stored)
        if (IsPictureKey(key) && pictures.size() < MAX_PICTURES) pictures.push_back(key);
    return pictures;
}

void Add(const std::string& key) {
    std::vector<std::string> pictures = List();
    // Taking the key out first makes a repeated Add move it to the front.
    pictures.erase(std::remove(pictures.begin(), pictures.end(), key), pictures.end());
    pictures.insert(pictures.begin(), key);
    // With 100 pictures listed, a new key makes 101, so the last one loses its file and its entry;
    // a key already listed leaves the count as it was.
    while (pictures.size() > MAX_PICTURES) {
        files::Delete(PictureCachePath(pictures.back()));
        pictures.pop_back();
    }
    Prefs::SetString(keys::MY_PICTURES, nlohmann::json(pictures).dump());
    Prefs::Save();
}

Imported Import(const std::string& file, const std::string& dataFolder, size_t maxBytes) {
    const auto bytes = files::ReadAll(file, maxBytes);
    if (!bytes) return {"", "cannot read it, or it is larger than a picture may be"};
    const std::string key = Md5Hex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const PictureResult result = ProcessDownload(*bytes, PictureCachePath(dataFolder, key));
    // Asked before result.cached, so that a file that does not decode is not blamed on the cache.
    if (!result.decoded)
        return {"", "not a JPEG or PNG picture the game can use (at most " + std::to_string(kMaxImageSide) +
                        " pixels a side and " + std::to_string(kMaxImagePixels / (1024 * 1024)) + " million pixels)"};
    if (!result.cached) return {"", "the picture cache cannot be written"};
    return {key, ""};
}

}  // namespace my_pictures
