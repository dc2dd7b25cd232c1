// The picture cache kept within its budget, at start and after downloads: never the
// chosen picture, one in or near the view, one of the player's own, or one a puzzle in
// progress is cut from.
#include <set>

#include "catalogue/MainScene.h"
#include "catalogue/MyPictures.h"
#include "catalogue/PictureCacheBudget.h"
#include "catalogue/ThumbContext.h"
#include "config/StoredKeys.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"

using namespace eng;

void MainScene::TrimPictureCache() {
    std::set<std::string> kept = {Prefs::GetString(keys::IMAGE, "")};
    for (const std::string& key : my_pictures::List()) kept.insert(key);
    for (const auto& weak : thumbs)
        if (const auto context = weak.lock(); context && context->near) kept.insert(context->url_md5);
    picture_cache::Trim(DataFolder::Path(), [&kept](const std::string& key) {
        if (kept.contains(key)) return true;
        for (int pieces : {12, 48, 108})
            if (Prefs::HasKey(keys::Progress(key, pieces))) return true;
        return false;
    });
}
