/*
 * Applies the stored sound and music volumes when the menu starts, 1 if none is stored, quits on
 * the back button, and opens the game scene once a puzzle size is chosen.
 */
#include "catalogue/MainScene.h"

#include "config/StoredKeys.h"
#include "platform/app/AppServices.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "sound/EventManager.h"

using namespace eng;

void MainScene::Start() {
    EventManager::Sound("soundvolume", Prefs::GetFloat(keys::SOUND_VOLUME, 1));
    EventManager::Sound("musicvolume", Prefs::GetFloat(keys::MUSIC_VOLUME, 1));
}

void MainScene::Update() {
    if (Input::BackDown()) app::Quit();
}

void MainScene::SetSize(int size) {
    EventManager::Sound("touch", 1.0f);
    Prefs::SetInt(keys::SIZE, size);
    // Saved before the scene change, so the chosen size is already stored when GameScene is
    // loaded.
    Prefs::Save();
    RunGameScene();
}

void MainScene::RunGameScene() { LoadScene("GameScene"); }

void RegisterMainScene() {
    Registry::Register<MainScene>("MainScene", {{"SetSize", Registry::Method(&MainScene::SetSize)},
                                                {"RunGameScene", Registry::Method(&MainScene::RunGameScene)}});
}
