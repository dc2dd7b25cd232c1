/*
 * Imports one picture file into the data folder, lists it in My pictures and stores it as the
 * menu's last position, returning 0 when all of it was saved and 1 otherwise.
 */
#include "app/AddPicture.h"

#include <cstdio>

#include "catalogue/MyPictures.h"
#include "config/StoredKeys.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"

int AddPicture(const std::string& file, const std::string& dataFolder) {
    // Set first, because the import and the settings file both take their place from it.
    eng::DataFolder::SetPath(dataFolder);
    const auto imported = my_pictures::Import(file, eng::DataFolder::Path());
    if (imported.key.empty()) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), imported.error.c_str());
        return 1;
    }
    eng::SettingsStore store;
    if (!store.Open(eng::DataFolder::FilePath("settings.db"))) return 1;
    eng::Prefs::Attach(&store);
    my_pictures::Add(imported.key);
    // The menu opens on My pictures with this one framed.
    eng::Prefs::SetInt(keys::LAST_CAT, my_pictures::CATEGORY);
    eng::Prefs::SetString(keys::LAST_PICTURE, imported.key);
    const bool saved = eng::Prefs::Save();
    // The store is a local, so Prefs must let go of it before it is destroyed.
    eng::Prefs::Attach(nullptr);
    if (saved) std::printf("picture %s added to My pictures as %s\n", file.c_str(), imported.key.c_str());
    return saved ? 0 : 1;
}
