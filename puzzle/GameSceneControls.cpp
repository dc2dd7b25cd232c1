// The in-game controls: menu, settings dialog, volumes, hint, pause, next.
#include "catalogue/NextPicture.h"  // the menu's order of pictures is the one Next follows
#include "config/ChosenCredit.h"
#include "config/StoredKeys.h"
#include "platform/app/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// The dialog hangs from its top edge on a canvas 50 units high, so a top edge at -35 is below the
// screen at any dialog scale.
constexpr float SETTINGS_HIDDEN_Y = -35;
constexpr float SETTINGS_SLIDE = 0.2f;

// The key does double duty: it names the stored preference and the event that applies the volume
// at once.
void StoreVolume(const std::string& sliderName, const std::string& key) {
    const float v = Require(sliderName).Get<Slider>()->Value();
    Prefs::SetFloat(key, v);
    Prefs::Save();
    EventManager::Sound(key, v);
}

// The height is in screen pixels: on a screen 800 high, Pause() passes 400 for the middle and 1200
// to park the label above the top edge.
void PlaceLabel(SceneObject& label, float y) {
    const Vec3 p = label.Position();
    label.SetPosition({p.x, y, p.z});
}

// While paused the pause control offers what a press on it does: play.
constexpr const char* PAUSE_ICON = "\ue034";
constexpr const char* PLAY_ICON = "\ue037";

void ShowPauseIcon(bool paused) {
    if (SceneObject* icon = Find("PauseButton Icon"))
        if (auto* label = icon->Get<TextLabel>()) label->text = paused ? PLAY_ICON : PAUSE_ICON;
}

}  // namespace

void GameScene::MainMenu() {
    EventManager::Sound("touch", 1.0f);
    LeaveToMenu();
}

void GameScene::Next() {
    EventManager::Sound("touch", 1.0f);
    // The next picture of the category, at the same piece count; the menu when there is none.
    const auto next = NextPictureAfter(Prefs::GetInt(keys::LAST_CAT, 1), Prefs::GetString(keys::IMAGE, ""));
    if (!next) {
        LeaveToMenu();
        return;
    }
    // Progress is saved while the stored image key still names the picture being left; the new key
    // and its credit then go into one save, before the scene that reads them loads.
    SaveProgress();
    Prefs::SetString(keys::IMAGE, next->key);
    StoreChosenCredit(next->credit);
    Prefs::Save();
    LoadScene("GameScene");
}

void GameScene::Settings() {
    EventManager::Sound("touch", 1.0f);
    // The flag flips before the slide ends, so the back key and FitDialogs() already see the new
    // state.
    settingsVisible = !settingsVisible;
    const float y = settingsVisible ? SettingsShownY() : SETTINGS_HIDDEN_Y;
    const Vec3 p = settingsDialog->Position();
    StartCoroutine(MoveTo(settingsDialog, {p.x, y, p.z}, SETTINGS_SLIDE));
}

void GameScene::SoundVolume() { StoreVolume("Sound Slider", keys::SOUND_VOLUME); }

void GameScene::MusicVolume() { StoreVolume("Music Slider", keys::MUSIC_VOLUME); }

void GameScene::Hint() {
    EventManager::Sound("touch", 1.0f);
    hint->SetActive(!hint->ActiveSelf());
}

void GameScene::Pause() {
    EventManager::Sound("touch", 1.0f);
    if (pause) {
        pause = false;
        // Only the Paused reason is cleared; a hold for an ad or an unseen window stays until
        // RefreshClockHold() lifts it.
        clockHold.Set(ClockHoldReason::Paused, false);
        PlaceLabel(*pauseLabel, 1.5f * Screen::Height());
        ShowPauseIcon(false);
        // Muting never touches the stored volumes, so they can be read back here, with full volume
        // if none is stored.
        EventManager::Sound("soundvolume", Prefs::GetFloat(keys::SOUND_VOLUME, 1));
        EventManager::Sound("musicvolume", Prefs::GetFloat(keys::MUSIC_VOLUME, 1));
    } else {
        pause = true;
        clockHold.Set(ClockHoldReason::Paused, true);
        PlaceLabel(*pauseLabel, 0.5f * Screen::Height());
        ShowPauseIcon(true);
        EventManager::Sound("soundvolume", 0);
        EventManager::Sound("musicvolume", 0);
    }
}
