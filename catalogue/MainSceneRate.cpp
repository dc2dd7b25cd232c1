// The rate prompt: every fourth menu start until the player goes to the store.
#include "catalogue/MainScene.h"
#include "config/Settings.h"
#include "config/StoredKeys.h"
#include "platform/app/AppServices.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

constexpr int RATE_EVERY = 4;
constexpr double RATE_DELAY = 2.5;

}  // namespace

Task MainScene::CheckRate() {
    const int runs = Prefs::GetInt(keys::RUNS, 0);
    const int rated = Prefs::GetInt(keys::RATED, 0);
    Prefs::SetInt(keys::RUNS, runs + 1);
    Prefs::Save();
    if (rated == 0 && (runs + 1) % RATE_EVERY == 0) {
        co_await WaitForSeconds{RATE_DELAY};
        ShowRateDialog();
    }
    co_await WaitForNextFrame{};
}

void MainScene::ShowRateDialog() {
    auto* label = Require("RateTextLabel").Get<TextLabel>();
    label->text += ::Settings::AMAZON_VERSION ? "Amazon Store" : "Google Play";
    Slide(rateDialog, Shown(rateDialog).y);
}

void MainScene::Rate() {
    EventManager::Sound("touch", 1.0f);
    Slide(rateDialog, Hidden(rateDialog).y);
    Prefs::SetInt(keys::RATED, 1);
    Prefs::Save();
    app::OpenUrl(::Settings::AMAZON_VERSION ? ::Settings::AMAZON_RATE_URL : ::Settings::GOOGLEPLAY_RATE_URL);
}

void MainScene::NotNow() {
    EventManager::Sound("touch", 1.0f);
    Slide(rateDialog, Hidden(rateDialog).y);
}
