// Play without dragging: a tap on a tray piece chooses it and a tap on the board puts it there;
// the keys (or a pad) walk the tray, pick the chosen piece, move it across the board a cell at a
// time and put it down. Either way the piece is put down as a drop would: home when it is
// within the snap distance of its place, loose otherwise.
#include <algorithm>
#include <cmath>

#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/LooseDepth.h"
#include "puzzle/rules/Tray.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// A press that moves less than this (screen pixels at a 720-pixel-high screen) is a tap.
constexpr float TAP_SLOP = 12;
// A chosen tray piece stands out of the column: larger, and lifted with a shadow.
constexpr float SELECTED_GROWTH = 1.25f;
// The settle of a piece snapping home: a small swell once it has arrived.
constexpr float SNAP_ARRIVAL = 0.15f;
constexpr float SETTLE_SWELL = 1.06f;
constexpr float SETTLE_HALF = 0.08f;

// The distinct values of `values` (within a tolerance), in increasing order.
std::vector<float> Distinct(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    std::vector<float> out;
    for (float v : values)
        if (out.empty() || v - out.back() > 1e-3f) out.push_back(v);
    return out;
}

int NearestIndex(const std::vector<float>& values, float v) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(values.size()); ++i)
        if (std::abs(values[i] - v) < std::abs(values[best] - v)) best = i;
    return best;
}

}  // namespace

bool GameScene::PressMoved() const {
    const float slop = TAP_SLOP * Screen::Height() / 720.0f;
    const Vec2 d = Input::PointerPosition() - pressScreen;
    return d.x * d.x + d.y * d.y > slop * slop;
}

void GameScene::NotePress() { pressScreen = Input::PointerPosition(); }

void GameScene::Select(const Handle& piece) {
    Deselect();
    selected = piece;
    piece->SetLocalScale(Vec3(panelMinScale * SELECTED_GROWTH));
    if (auto* r = piece->Get<MeshRenderer>()) r->shadow = true;
    EventManager::Sound("pieceSelect", 1.0f);
}

void GameScene::Deselect() {
    if (SceneObject* piece = selected.Get()) {
        if (rules::InTray(piece->Position(), PanelLeftEdge())) piece->SetLocalScale(Vec3(panelMinScale));
        if (auto* r = piece->Get<MeshRenderer>(); r && piece != currentPiece.Get()) r->shadow = false;
    }
    selected = Handle();
}

// A tap on a piece: on a tray piece it chooses that piece (or, on the chosen one, puts it back);
// on a loose piece it puts the chosen piece there, as a tap on the board would.
void GameScene::TapPiece() {
    SceneObject& piece = *currentPiece;
    if (auto* r = piece.Get<MeshRenderer>()) r->shadow = false;
    piece.SetPosition(pickedFrom);  // a tap moves nothing
    const Handle tapped = currentPiece;
    currentPiece = Handle();
    if (rules::InTray(pickedFrom, PanelLeftEdge())) {
        if (pickedWasSelected) Deselect();
        else Select(tapped);
        return;
    }
    TapBoard();
}

// A tap where no piece was picked: on the board it puts the chosen piece there; on the tray
// (not its arrows) it puts the chosen piece back.
void GameScene::TapBoard() {
    if (!selected || PressMoved()) return;
    const Vec3 at = Camera::Main()->ScreenToWorld(Vec3(Input::PointerPosition(), 0));
    if (at.x > PanelLeftEdge()) {
        if (auto hit = Raycast(ScreenPointToRay(Input::PointerPosition()))) {
            const std::string& name = hit->collider->Owner().Name();
            if (name == "ScrollUp" || name == "ScrollDown") return;
        }
        Deselect();
        return;
    }
    const Handle piece = selected;
    Deselect();
    TakeFromTray(piece, at);
    PutDown();
}

// The piece leaves its tray slot for `at` on the board, in the hand, as if dragged out.
void GameScene::TakeFromTray(const Handle& piece, Vec3 at) {
    currentPiece = piece;
    fromPanel = true;
    overPanel = downDone = upDone = false;
    fromPanelStartPosition = putPosition = pickedFrom = piece->Position();
    at.x = std::min(at.x, PanelLeftEdge() - 1e-3f);
    at.z = depth::HELD;
    piece->SetPosition(at);
    if (auto* r = piece->Get<MeshRenderer>()) r->shadow = true;
    LeavePanel();
}

void GameScene::Settle(const Handle& piece) {
    // After the move home, a swell and back: the snap reads without its sound.
    StartCoroutine([](GameScene* self, Handle p) -> Task {
        co_await WaitForSeconds{SNAP_ARRIVAL};
        if (!p) co_return;
        co_await self->StartCoroutine(self->ScaleTo(p, SETTLE_SWELL, SETTLE_HALF));
        if (!p) co_return;
        co_await self->StartCoroutine(self->ScaleTo(p, 1.0f, SETTLE_HALF));
    }(this, piece));
}

// The tray's pieces, top to bottom.
std::vector<size_t> GameScene::TrayIndices() const {
    std::vector<Vec3> positions;
    positions.reserve(pieces.size());
    for (const Handle& piece : pieces) positions.push_back(piece->Position());
    return rules::TrayOrder(positions, PanelLeftEdge());
}

std::vector<float> GameScene::HomeColumns() const {
    std::vector<float> xs;
    for (const auto& [name, home] : startPosiitons) xs.push_back(home.x);
    return Distinct(std::move(xs));
}

std::vector<float> GameScene::HomeRows() const {
    std::vector<float> ys;
    for (const auto& [name, home] : startPosiitons) ys.push_back(home.y);
    return Distinct(std::move(ys));
}

void GameScene::HandleKeys() {
    World* world = World::Current();
    if (world) world->SetGameTakesKeys(!settingsVisible && !pause && !finishStarted);
    for (NavKey key : Input::Nav()) {
        if (keyHeld) {
            switch (key) {
                case NavKey::Left: MoveKeyPiece(-1, 0); break;
                case NavKey::Right: MoveKeyPiece(1, 0); break;
                case NavKey::Up: MoveKeyPiece(0, 1); break;
                case NavKey::Down: MoveKeyPiece(0, -1); break;
                case NavKey::Press:
                    keyHeld = false;
                    PutDown();
                    break;
                default: break;
            }
            continue;
        }
        if (currentPiece) continue;  // the pointer holds a piece
        if (key == NavKey::Up) WalkTray(-1);
        if (key == NavKey::Down) WalkTray(1);
        if (key == NavKey::Press && selected) StartKeyMove();
    }
}

// Chooses the tray piece above or below the chosen one (the top one when none is chosen).
void GameScene::WalkTray(int step) {
    const std::vector<size_t> order = TrayIndices();
    if (order.empty()) return;
    int at = -1;
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        if (pieces[order[i]] == selected) at = i;
    const int next = at < 0 ? 0 : std::clamp(at + step, 0, static_cast<int>(order.size()) - 1);
    const Handle piece = pieces[order[next]];
    if (piece == selected) return;
    Select(piece);
    RevealInTray(*piece);
}

// Scrolls the tray so that the piece stands between its arrows.
void GameScene::RevealInTray(const SceneObject& piece) {
    const ViewRect view = CameraBounds();
    const float margin = maxPieceHeight;
    const float y = piece.Position().y;
    float shift = 0;
    if (y > view.Top() - margin) shift = (view.Top() - margin) - y;
    if (y < view.Bottom() + margin) shift = (view.Bottom() + margin) - y;
    if (shift == 0) return;
    // Scrolling moves the column by -step: keep within the scroll's limits.
    float step = -shift;
    const float target = std::clamp(currentScrollPosition - step, std::min(0.0f, scrollLength), std::max(0.0f, scrollLength));
    step = currentScrollPosition - target;
    if (step == 0) return;
    currentScrollPosition -= step;
    const float edge = PanelLeftEdge();
    for (const Handle& p : pieces) {
        Vec3 q = p->Position();
        if (!rules::InTray(q, edge)) continue;
        q.y -= step;
        p->SetPosition(q);
    }
}

// The chosen piece leaves the tray for the board, where the arrows move it a cell at a time:
// it starts where the keys last put a piece down, or in the middle of the board.
void GameScene::StartKeyMove() {
    const std::vector<float> columns = HomeColumns(), rows = HomeRows();
    if (columns.empty() || rows.empty()) return;
    if (keyColumn < 0 || keyRow < 0) {
        const Vec3 centre = (Vec3(columns.front(), rows.front(), 0) + Vec3(columns.back(), rows.back(), 0)) * 0.5f;
        keyColumn = NearestIndex(columns, centre.x);
        keyRow = NearestIndex(rows, centre.y);
    }
    const Handle piece = selected;
    Deselect();
    TakeFromTray(piece, {columns[keyColumn], rows[keyRow], depth::HELD});
    keyHeld = true;
    EventManager::Sound("pieceSelect", 1.0f);
}

void GameScene::MoveKeyPiece(int dx, int dy) {
    const std::vector<float> columns = HomeColumns(), rows = HomeRows();
    if (!currentPiece || columns.empty() || rows.empty()) return;
    keyColumn = std::clamp(keyColumn + dx, 0, static_cast<int>(columns.size()) - 1);
    keyRow = std::clamp(keyRow + dy, 0, static_cast<int>(rows.size()) - 1);
    currentPiece->SetPosition({columns[keyColumn], rows[keyRow], depth::HELD});
}
