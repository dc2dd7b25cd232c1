// The frame tick: back key, clock, picking, dragging in and out of the panel,
// dropping loose or snapping home, and counting the pieces at home.
#include <cmath>

#include "config/TimeFormat.h"

#include "platform/core/Clock.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/LooseDepth.h"
#include "puzzle/rules/Placement.h"
#include "puzzle/rules/Tray.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

constexpr float SNAP_DURATION = 0.15f;
constexpr float PUT_BACK_DURATION = 0.2f;
constexpr float SCALE_DURATION = 0.08f;
constexpr float COUNT_DELAY = 0.3f;

}  // namespace

std::string GameScene::ClockText(float seconds) { return ::ClockText(seconds); }

void GameScene::Update() {
    HandleBackKey();
    LayOutIfChanged();
    RefitPicture();
    RefreshClockHold();
    if (pause || piecesCollected == needColect) {
        if (piecesCollected != needColect) ShowPieceLooks();  // once a frame, here or below
        return;
    }
    AdvanceClock();
    HandleKeys();
    if (Input::PointerDown()) {
        NotePress();
        Pick();
    }
    if (Input::PointerHeld() && currentPiece && !keyHeld) Drag();
    if (Input::PointerUp() && currentPiece && !keyHeld) Drop();
    else if (Input::PointerUp() && !currentPiece) TapBoard();
    ScrollPieces();
    ClipTrayPieces();
    // Only while pieces move over the board: a drag, a drop, a key's step.
    if (currentPiece || Input::PointerUp() || !Input::Nav().empty()) KeepCreditClear();
    ShowPieceLooks();
}

void GameScene::HandleBackKey() {
    if (!Input::BackDown()) return;
    // An open settings dialog closes first; only then does the key leave the puzzle.
    if (settingsVisible) {
        Settings();
        return;
    }
    LeaveToMenu();
}

SceneObject* GameScene::PieceAt(Vec2 screen) const {
    // The nearest collider is the topmost drawn shape: each collider is its piece's outline
    // and no two loose pieces share a depth.
    auto hit = Raycast(ScreenPointToRay(screen));
    if (!hit) return nullptr;
    SceneObject& o = hit->collider->Owner();
    return o.Tag() == "Piece" ? &o : nullptr;
}

void GameScene::Pick() {
    if (keyHeld) return;  // the keys hold a piece: the pointer waits for them to put it down
    SceneObject* piece = PieceAt(Input::PointerPosition());
    if (!piece) return;
    currentPiece = Handle(piece);
    pickedWasSelected = selected == piece;
    previousPosition = Vec3(Input::PointerPosition(), 0);
    fromPanel = overPanel = downDone = upDone = false;
    Vec3 p = piece->Position();
    pickedFrom = p;
    if (rules::InTray(p, PanelLeftEdge())) {
        fromPanel = true;
        fromPanelStartPosition = putPosition = p;
    }
    p.z = depth::HELD;
    // Under a finger the piece rises above the fingertip, where the player can see it.
    if (Input::PointerLift() > 0) {
        const Camera* cam = Camera::Main();
        Vec3 screen = cam->WorldToScreen(p);
        screen.y += Input::PointerLift();
        p.y = cam->ScreenToWorld(screen).y;
    }
    piece->SetPosition(p);
    if (auto* r = piece->Get<MeshRenderer>()) r->shadow = true;
}

void GameScene::Drag() {
    // A finger's wobble, or a mouse's, is not a drag; once it goes further the piece catches up.
    if (Input::PointerStill() || !PressMoved()) return;
    if (selected) Deselect();  // a drag puts the chosen piece back
    SceneObject& piece = *currentPiece;
    const Camera* cam = Camera::Main();
    const Vec3 pointer(Input::PointerPosition(), 0);
    const Vec3 d = pointer - previousPosition;
    Vec3 screen = cam->WorldToScreen(piece.Position());
    screen.x += d.x;
    screen.y += d.y;
    const Vec3 moved = cam->ScreenToWorld(screen);
    Vec3 p = piece.Position();
    p.x = moved.x;
    p.y = moved.y;
    previousPosition = pointer;
    const float panelMiddle = panel->Position().x;
    if (p.x > panelMiddle) p.x = panelMiddle;
    piece.SetPosition(p);

    const float edge = PanelLeftEdge();
    if (p.x > edge) overPanel = true;
    if (p.x < edge) overPanel = false;
    if (fromPanel && !overPanel && !downDone) LeavePanel();
    if (!fromPanel && overPanel && !upDone) EnterPanel();
}

void GameScene::LeavePanel() {
    fromPanel = false;
    downDone = true;
    upDone = false;
    StartCoroutine(ScaleTo(currentPiece, 1.0f, SCALE_DURATION));
    MovePiecesUp(fromPanelStartPosition);
}

void GameScene::EnterPanel() {
    fromPanel = true;
    downDone = false;
    upDone = true;
    StartCoroutine(ScaleTo(currentPiece, panelMinScale, SCALE_DURATION));
    putPosition = MovePiecesDown(currentPiece->Position());
    PutPieceToPanel(currentPiece, putPosition);
    if (auto* r = currentPiece->Get<MeshRenderer>()) r->shadow = false;
    currentPiece = Handle();
    SaveProgress();
}

void GameScene::Drop() {
    if (Input::PointerStill() || !PressMoved()) {
        TapPiece();
        return;
    }
    PutDown();
}

void GameScene::PutDown() {
    SceneObject& piece = *currentPiece;
    if (auto* r = piece.Get<MeshRenderer>()) r->shadow = false;
    const Vec3 home = startPosiitons.at(piece.Name());
    const Vec3 p = piece.Position();
    if (rules::Snaps(p, home)) {
        StartCoroutine(MoveTo(currentPiece, home, SNAP_DURATION));
        Settle(currentPiece);
        StartCoroutine(CheckCollected());
        EventManager::Sound("pieceDrop", 1.0f);
    } else {
        piece.SetPosition({p.x, p.y, LooseDepth(piece)});
    }
    if (rules::InTray(piece.Position(), PanelLeftEdge())) PutPieceToPanel(currentPiece, putPosition);
    currentPiece = Handle();
    SaveProgress();
}

float GameScene::LooseDepth(const SceneObject& dropped) {
    // The last piece put down lies on top of everything it covers, and in front of the piece
    // under it as before; the band of loose depths never reaches the piece in the hand.
    std::vector<SceneObject*> loose;
    std::vector<float> depths;
    for (const Handle& piece : pieces) {
        if (!piece || piece.Get() == &dropped || !depth::IsLoose(piece->Position().z)) continue;
        loose.push_back(piece.Get());
        depths.push_back(piece->Position().z);
    }
    const float z = depth::NextLoose(depths);
    for (size_t i = 0; i < loose.size(); ++i) {
        const Vec3 p = loose[i]->Position();
        if (p.z != depths[i]) loose[i]->SetPosition({p.x, p.y, depths[i]});
    }
    return z;
}

void GameScene::PutPieceToPanel(Handle piece, Vec3 m_putPosition) {
    // By the way to the slot, so the tray scrolling meanwhile carries the piece along.
    if (piece) StartCoroutine(SlideBy(piece, m_putPosition - piece->Position(), PUT_BACK_DURATION));
}

Task GameScene::CheckCollected() {
    co_await WaitForSeconds{COUNT_DELAY};
    std::vector<rules::PlacedPiece> placed;
    for (SceneObject* piece : FindAllWithTag("Piece")) placed.push_back({piece->Name(), piece->Position()});
    piecesCollected = rules::CountHome(placed, startPosiitons);
    if (piecesCollected == needColect && !finishStarted) {
        finishStarted = true;
        // The stored game goes in the same save as the best time.
        ForgetProgress(false);
        StartCoroutine(ShowFinishDialog());
        Prefs::Save();
    }
}
