// The finish sequence: best time, message, the bigger board, the dialog.
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"

using namespace eng;

namespace {

constexpr float FINISH_BOARD_SCALE = 3;
constexpr float SEAM_FADE_DURATION = 0.45f;

}  // namespace

std::string GameScene::DurationText(float seconds) { return ::DurationText(seconds); }

Task GameScene::ShowFinishDialog() {
    const std::string key = keys::BestTime(Prefs::GetString(keys::IMAGE, ""), Prefs::GetInt(keys::SIZE, 0));
    const float best = Prefs::GetFloat(key, 0);
    const float played = time;
    if (best == 0 || best > played) {
        Prefs::SetFloat(key, played);
        Prefs::Save();
    }
    std::string message = "Your time: " + DurationText(played);
    if (best > 0) message += " <color=#BDBDBDFF>Best time: " + DurationText(best) + "</color>";
    // Without a clock on screen the finish says how long it took, and calls nothing a record.
    if (relaxed) message = "Finished in " + DurationText(played);
    SceneObject* timeMessage = Find("TimeMessage");
    if (!timeMessage) co_return;
    timeMessage->Get<TextLabel>()->text = message;
    co_await WaitForSeconds{0.2};

    SceneObject* board = FindWithTag("Puzzle");
    if (!board) co_return;
    panel->SetActive(false);
    SceneObject* up = Find("ScrollUp");
    if (!up) co_return;
    up->SetActive(false);
    SceneObject* down = Find("ScrollDown");
    if (!down) co_return;
    down->SetActive(false);
    // The bigger board covers the place of the credit line.
    if (SceneObject* credit = Find("Picture Credit")) credit->SetActive(false);
    // As large as the room below the top bar allows, and wholly in it.
    const BoardPlace place = FinishedBoardPlace(*board, FINISH_BOARD_SCALE);
    StartCoroutine(MoveTo(Handle(board), place.position, 0.3f));
    co_await StartCoroutine(ScaleTo(Handle(board), place.scale, 0.3f));
    // The picture made for the bigger board comes with the next frames; the seams go meanwhile.
    StartCoroutine(FadeSeams(SEAM_FADE_DURATION));

    co_await WaitForSeconds{0.6};

    const Vec3 p = finishDialog->Position();
    StartCoroutine(MoveTo(finishDialog, {p.x, FinishShownY(), p.z}, 0.3f));
}
