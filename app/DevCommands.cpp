/*
 * Re-encodes a local picture as JPEG into the picture cache and only then records its key in the
 * settings, so an unreadable picture or a failed write leaves the stored choice alone.
 */
#include "app/DevCommands.h"

#include <cstdio>
#include <filesystem>

#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "platform/core/Hash.h"
#include "platform/image/Image.h"
#include "platform/storage/Files.h"
#include "platform/storage/SettingsStore.h"

int PutPicture(const std::string& file, int pieces, const std::string& dataFolder) {
    const auto bytes = eng::files::ReadAll(file);
    const auto image = bytes ? eng::DecodeImage(*bytes) : std::nullopt;
    if (!image) {
        std::fprintf(stderr, "%s: not a readable JPEG or PNG picture\n", file.c_str());
        return 1;
    }
    const auto jpeg = eng::EncodeJpeg(*image, PICTURE_CACHE_QUALITY);
    // The picture key is the MD5 of the picture's address, as for downloaded pictures.
    const std::string url = "file://" + std::filesystem::absolute(file).lexically_normal().string();
    // The normalised absolute path gives ./a.jpg and a.jpg one key, so a repeat run reuses the
    // same cache file.
    const std::string key = eng::Md5Hex(url);
    eng::DataFolder::SetPath(dataFolder);
    const std::string target = PictureCachePath(key);
    // A failed encode leaves jpeg empty and ends here too, under the same message.
    if (!jpeg || !eng::files::WriteAllAtomic(target, *jpeg)) {
        std::fprintf(stderr, "cannot write %s\n", target.c_str());
        return 1;
    }
    eng::SettingsStore store;
    // A failure from here on returns 1 without a message of its own, and the cached JPEG stays.
    if (!store.Open(eng::DataFolder::Path() + "/settings.db")) return 1;
    store.SetString(keys::IMAGE, key);
    store.SetString(keys::IMAGE_CREDIT, "");  // an own picture has no credit to show
    if (pieces > 0) store.SetInt(keys::SIZE, pieces);
    if (!store.Save()) return 1;
    std::printf("picture %s cached as %s.jpg (%dx%d)%s\n", file.c_str(), key.c_str(), image->width, image->height,
                pieces > 0 ? (", " + std::to_string(pieces) + " pieces").c_str() : "");
    return 0;
}
