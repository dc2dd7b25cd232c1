// The rate prompt: every fourth menu start until the player goes to the store
// (on a desktop, the software centre's page of the game).
#include "catalogue/MainScene.h"
#include "config/StoreLinks.h"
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

// Counts this start and prompts on each fourth one while RATED is 0: with 3 runs stored, 3 + 1 = 4
// divides by RATE_EVERY, and the next prompt comes at 8. The count is saved before the delay, so
// leaving the menu during it still counts.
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
    label->text += RateStoreName();
    Slide(rateDialog, Shown(rateDialog).y);
}

void MainScene::Rate() {
    EventManager::Sound("touch", 1.0f);
    Slide(rateDialog, Hidden(rateDialog).y);
    if (!DESKTOP_STORE) {
        // A phone always has its store: the prompt stays away even if the page did not open.
        Prefs::SetInt(keys::RATED, 1);
        Prefs::Save();
        app::OpenUrl(RateUrl());
        return;
    }
    // A desktop may have no software centre: then the player has not rated, and is asked again.
    if (!app::OpenUrl(RateUrl())) return;
    Prefs::SetInt(keys::RATED, 1);
    Prefs::Save();
}

// RATED stays 0, so the prompt returns four starts later.
void MainScene::NotNow() {
    EventManager::Sound("touch", 1.0f);
    Slide(rateDialog, Hidden(rateDialog).y);
}
