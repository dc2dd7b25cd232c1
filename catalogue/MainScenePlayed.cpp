// What the menu shows of the player's own games: the badge of a puzzle in
// progress, and the frame on the picture of the last puzzle when the menu comes
// back, so that Play replays it.
#include <algorithm>

#include "catalogue/MainScene.h"
#include "config/StoredGames.h"
#include "config/StoredKeys.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

using namespace eng;

void MainScene::ShowProgressBadge(SceneObject& thumb, const std::string& pictureKey) {
    if (SceneObject* badge = thumb.FindDescendant("Progress")) badge->SetActive(stored_games::InProgress(pictureKey));
}

void MainScene::NoteGrid(const std::vector<std::string>& pictureKeys) {
    rememberedInGrid = !remembered.empty() && std::find(pictureKeys.begin(), pictureKeys.end(), remembered) != pictureKeys.end();
}

void MainScene::FrameIfRemembered(SceneObject& thumb, const std::string& pictureKey) {
    if (!rememberedInGrid || pictureKey != remembered) return;
    PutBorderOn(thumb);
    ChoosePicture(pictureKey);
    StartCoroutine(BringIntoView(Handle(&thumb)));
}

Task MainScene::BringIntoView(Handle thumb) {
    // The grid places the new thumbnail at the start of the next frame.
    co_await WaitForNextFrame{};
    SceneObject* view = Find("Scroll View");
    if (!thumb || !view) co_return;
    auto* scroll = view->Get<ScrollView>();
    auto* viewRect = view->Get<RectTransform>();
    auto* cell = thumb->Get<RectTransform>();
    if (!scroll || !viewRect || !cell) co_return;
    // The thumbnail's edges, measured down from the top of the content.
    const float top = -thumb->LocalPosition().y - cell->sizeDelta.y / 2;
    const float bottom = top + cell->sizeDelta.y;
    const float margin = 12;
    if (top - margin < scroll->offset) scroll->offset = std::max(0.0f, top - margin);
    if (bottom + margin > scroll->offset + viewRect->Size().y) scroll->offset = bottom + margin - viewRect->Size().y;
    scroll->Apply();
}
