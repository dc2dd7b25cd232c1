// The puzzle in progress: stored at every drop and whenever the player leaves,
// laid out again exactly when the same picture and size are chosen, forgotten
// when the puzzle is finished or started over.
#include <algorithm>
#include <map>

#include "config/StoredGames.h"
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/LooseDepth.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// A move's end comes a little after its duration (the frame that finds it there).
constexpr double MOVE_MARGIN = 0.1;
// A loose piece stays this far left of the tray's edge when a narrower window would put it under the tray.
constexpr float TRAY_CLEARANCE = 0.5f;
// Where a piece held since the last store goes when that store does not know it.
constexpr float HELD_LOOSE_Z = depth::LOOSE_FIRST;

// A piece held off the board goes back to where the last store had it.
void KeepHeld(PuzzleProgress& progress, const std::optional<PuzzleProgress>& stored, const std::string& name,
              Vec3 position) {
    if (stored) {
        if (std::find(stored->home.begin(), stored->home.end(), name) != stored->home.end()) {
            progress.home.push_back(name);
            return;
        }
        for (const auto& loose : stored->loose) {
            if (loose.name != name) continue;
            progress.loose.push_back(loose);
            return;
        }
    }
    progress.loose.push_back({name, {position.x, position.y, HELD_LOOSE_Z}});
}

}  // namespace

void GameScene::NoteMove(const Handle& piece, Vec3 position, float duration) {
    if (!piece || piece->Tag() != "Piece") return;
    keeping.targets[piece->Name()] = {position, Clock::Time() + duration + MOVE_MARGIN};
}

Vec3 GameScene::RestingPosition(const Handle& piece) const {
    const auto target = keeping.targets.find(piece->Name());
    if (target != keeping.targets.end() && Clock::Time() < target->second.until) return target->second.position;
    return piece->Position();
}

PuzzleProgress GameScene::CaptureProgress() const {
    PuzzleProgress progress;
    progress.picture = keeping.picture;
    progress.size = keeping.size;
    progress.time = time;
    progress.scroll = currentScrollPosition;
    progress.scrollLength = scrollLength;
    const float edge = PanelLeftEdge();
    for (const Handle& piece : pieces) {
        const std::string& name = piece->Name();
        progress.order.push_back(name);
        if (piece == currentPiece && !fromPanel) {
            KeepHeld(progress, keeping.stored, name, piece->Position());
            continue;
        }
        // A piece lifted out of the tray still holds its slot there.
        const Vec3 at = piece == currentPiece ? fromPanelStartPosition : RestingPosition(piece);
        if (at.x > edge) {
            progress.tray.push_back({name, at.y});
        } else if (SamePosition(at, startPosiitons.at(name))) {
            progress.home.push_back(name);
        } else {
            progress.loose.push_back({name, at});
        }
    }
    std::stable_sort(progress.tray.begin(), progress.tray.end(), [](const auto& a, const auto& b) { return a.y > b.y; });
    return progress;
}

void GameScene::SaveProgress() {
    if (finishStarted || keeping.picture.empty() || pieces.empty()) return;
    PuzzleProgress progress = CaptureProgress();
    stored_games::Save(keeping.picture, keeping.size, ProgressToJson(progress));
    keeping.stored = std::move(progress);
}

void GameScene::ForgetProgress(bool save) {
    if (!keeping.picture.empty()) stored_games::Forget(keeping.picture, keeping.size, save);
    keeping.stored.reset();
}

void GameScene::ResumeProgress() {
    keeping.picture = Prefs::GetString(keys::IMAGE, "");
    keeping.size = Prefs::GetInt(keys::SIZE, 12);
    // The menu frames this picture when the player comes back.
    Prefs::SetString(keys::LAST_PICTURE, keeping.picture);
    Prefs::Save();
    if (keeping.picture.empty()) return;
    const auto text = stored_games::Load(keeping.picture, keeping.size);
    if (!text) return;
    std::vector<std::string> names;
    for (const Handle& piece : pieces) names.push_back(piece->Name());
    std::string misfit;
    const auto progress = ParseProgress(*text, misfit);
    if (progress) misfit = ProgressMisfit(*progress, keeping.picture, keeping.size, names);
    const std::string key = keys::Progress(keeping.picture, keeping.size);
    if (!misfit.empty()) {
        LogInfo("Stored game " + key + " does not fit the board (" + misfit + "); starting afresh");
        ForgetProgress(true);
        return;
    }
    ApplyProgress(*progress);
    LogInfo("Resuming the stored game " + key + " at " + ClockText(time));
}

void GameScene::ApplyProgress(const PuzzleProgress& progress) {
    std::map<std::string, Handle> byName;
    for (const Handle& piece : pieces) byName[piece->Name()] = piece;
    pieces.clear();
    for (const std::string& name : progress.order) pieces.push_back(byName.at(name));

    for (const std::string& name : progress.home) {
        byName.at(name)->SetPosition(startPosiitons.at(name));
        byName.at(name)->SetLocalScale(Vec3(1));
    }
    const float edge = PanelLeftEdge();
    for (const auto& loose : progress.loose) {
        Vec3 at = loose.position;
        at.x = std::min(at.x, edge - TRAY_CLEARANCE);
        byName.at(loose.name)->SetPosition(at);
        byName.at(loose.name)->SetLocalScale(Vec3(1));
    }
    const float columnX = PanelColumnX();
    for (const auto& slot : progress.tray) byName.at(slot.name)->SetPosition({columnX, slot.y, -1});

    time = progress.time;
    timeLabel->text = ClockText(time);
    currentScrollPosition = progress.scroll;
    scrollLength = progress.scrollLength;
    piecesCollected = static_cast<int>(progress.home.size());
    keeping.stored = progress;
    // Stored in the moment between the last snap and its count: the count finishes it now.
    if (piecesCollected == needColect) StartCoroutine(CheckCollected());
}

void GameScene::LeaveToMenu() {
    SaveProgress();
    LoadScene("MainScene");
}

void GameScene::OnAppBackground() { SaveProgress(); }

void GameScene::OnAppQuit() { SaveProgress(); }

void GameScene::StartOver() {
    EventManager::Sound("touch", 1.0f);
    ForgetProgress(true);
    keeping.picture.clear();  // nothing is stored again before the fresh board
    LoadScene("GameScene");
}
