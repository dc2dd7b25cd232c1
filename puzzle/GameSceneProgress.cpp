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
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/KeptGame.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// A move's end comes a little after its duration (the frame that finds it there).
constexpr double MOVE_MARGIN = 0.1;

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
    rules::PuzzleState state;
    state.picture = keeping.picture;
    state.size = keeping.size;
    state.time = time;
    state.scroll = currentScrollPosition;
    state.scrollLength = scrollLength;
    state.trayEdge = PanelLeftEdge();
    for (const Handle& piece : pieces) {
        rules::PieceState& s = state.pieces.emplace_back();
        s.name = piece->Name();
        s.home = startPosiitons.at(s.name);
        s.heldOffTray = piece == currentPiece && !fromPanel;
        // A piece lifted out of the tray still holds its slot there.
        s.at = piece != currentPiece ? RestingPosition(piece) : fromPanel ? fromPanelStartPosition : piece->Position();
    }
    return rules::RecordOf(state, keeping.stored);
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
    // Kept with every piece home (closed before the count): it was finished, not left to play.
    if (progress->home.size() == pieces.size()) {
        const std::string bestKey = keys::BestTime(keeping.picture, keeping.size);
        const float best = Prefs::GetFloat(bestKey, 0);
        if (best == 0 || best > progress->time) Prefs::SetFloat(bestKey, progress->time);
        LogInfo("Stored game " + key + " was complete at " + ClockText(progress->time) + "; counted as finished");
        ForgetProgress(true);
        return;
    }
    ApplyProgress(*progress);
    LogInfo("Resuming the stored game " + key + " at " + ClockText(time));
}

void GameScene::ApplyProgress(const PuzzleProgress& progress) {
    std::map<std::string, Handle> byName;
    for (const Handle& piece : pieces) byName[piece->Name()] = piece;
    const rules::Layout layout = rules::LayoutOf(progress, startPosiitons, PanelLeftEdge(), PanelColumnX());
    pieces.clear();
    for (const std::string& name : layout.order) pieces.push_back(byName.at(name));
    for (const rules::PiecePlace& place : layout.places) {
        byName.at(place.name)->SetPosition(place.position);
        if (place.fullSize) byName.at(place.name)->SetLocalScale(Vec3(1));
    }

    time = progress.time;
    timeLabel->text = ClockText(time);
    currentScrollPosition = progress.scroll;
    scrollLength = progress.scrollLength;
    piecesCollected = layout.home;
    keeping.stored = progress;
    // Pieces laid home or loose leave the tray's clip behind with it.
    ClipTrayPieces();
}

bool GameScene::LeaveIfKeptGameHasNoPicture() {
    const std::string picture = Prefs::GetString(keys::IMAGE, "");
    if (picture.empty() || !stored_games::Load(picture, Prefs::GetInt(keys::SIZE, 12))) return false;
    // A damaged copy goes, so that the menu fetches the picture again; the kept game waits for it.
    const bool damaged = files::Exists(picturePath);
    if (damaged) files::Delete(picturePath);
    LogInfo("Stored game " + keys::Progress(picture, Prefs::GetInt(keys::SIZE, 12)) + " waits for its picture (" +
            (damaged ? "the copy did not decode and was removed" : "not on this device") + "); back to the menu");
    Prefs::SetString(keys::LAST_PICTURE, picture);
    Prefs::Save();
    LoadScene("MainScene");
    return true;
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
