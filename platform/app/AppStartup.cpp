/*
 * Finds the folder for the game's data and runs the start and stop steps around the settings
 * store, where Prefs is attached only after the store's Open call and detached before its Close.
 */
#include "platform/app/AppStartup.h"

#include <SDL.h>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicOutput.h"
#include "platform/core/Jobs.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"

namespace eng {

std::string PersistentFolder(const AppOptions& options) {
    if (!options.dataFolder.empty()) return options.dataFolder;
    char* pref = SDL_GetPrefPath(options.organisation.c_str(), options.application.c_str());
    // SDL gives null when it can't provide the folder, and the working directory then stands in.
    // Trailing slashes are dropped below, but a lone "/" stays.
    std::string path = pref ? pref : ".";
    SDL_free(pref);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void OpenAppServices(SettingsStore& store) {
    AudioDevice::Init();
    MusicOutput::Enable(MusicOutput::Mode::Device);
    OpenSettingsStore(store);
}

void OpenSettingsStore(SettingsStore& store) {
    store.Open(DataFolder::Path() + "/settings.db");
    Prefs::Attach(&store);
}

void PrepareAppFirstScene(const AppOptions& options) {
    if (options.prepareFirstScene) options.prepareFirstScene(options.firstScene, options.width, options.height);
}

void CloseAppServices(SettingsStore& store) {
    // Jobs and web requests end first, while Prefs is still attached to the store.
    Jobs::Drain();
    WebClient::Shutdown();
    Prefs::Attach(nullptr);
    store.Close();
    AudioDevice::Shutdown();
}

}  // namespace eng
