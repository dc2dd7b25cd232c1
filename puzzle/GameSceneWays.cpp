// Ways to play, each kept with the other settings: without a clock on screen (relaxed), with
// the tray's edge pieces first, and a control that gathers every loose piece back into the tray.
#include <algorithm>

#include "config/StoredKeys.h"
#include "platform/core/Clock.h"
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

constexpr float REORDER_DURATION = 0.2f;
constexpr float GATHER_DURATION = 0.25f;

void SetText(SceneObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->Get<TextLabel>()) label->text = text;
}

// A toggle's mark: filled when on, so it reads without its colour.
void ShowToggle(SceneObject* icon, bool on) { SetText(icon, on ? "\ue834" : "\ue835"); }

}  // namespace

void GameScene::ApplyRelaxed() {
    relaxed = Prefs::GetInt(keys::RELAXED, 0) != 0;
    edgesFirst = Prefs::GetInt(keys::EDGES_FIRST, 0) != 0;
    // The clock still runs and is kept with the game; only its label is gone.
    const World* world = World::Current();
    if (!world) return;
    if (SceneObject* icon = world->FindAnyByName("Clock Icon")) icon->SetActive(!relaxed);
    if (SceneObject* label = world->FindAnyByName("TimeLabel")) label->SetActive(!relaxed);
    ShowToggle(world->FindAnyByName("Relaxed Toggle Icon"), relaxed);
    ShowToggle(world->FindAnyByName("EdgesButton Mark"), edgesFirst);
    // Without the clock the bar's buttons close up.
    if (laidOutFor != Vec3(0)) {
        LayOutControls();
        MoveBoardBelowTopBar();
    }
}

void GameScene::Relaxed() {
    EventManager::Sound("touch", 1.0f);
    Prefs::SetInt(keys::RELAXED, relaxed ? 0 : 1);
    Prefs::Save();
    ApplyRelaxed();
}

void GameScene::EdgesFirst() {
    EventManager::Sound("touch", 1.0f);
    Prefs::SetInt(keys::EDGES_FIRST, edgesFirst ? 0 : 1);
    Prefs::Save();
    ApplyRelaxed();
    ReorderTray();
}

// The tray laid out again: edge pieces first when asked (each group in its shuffled order),
// otherwise every piece in the order the tray was first dealt.
void GameScene::ReorderTray(bool animate) {
    if (currentPiece || keyHeld) return;
    const std::vector<size_t> order = TrayIndices();
    if (order.empty()) return;
    const std::vector<float> columns = HomeColumns(), rows = HomeRows();
    const auto onEdge = [&](size_t i) {
        const Vec3 home = startPosiitons.at(pieces[i]->Name());
        return std::abs(home.x - columns.front()) < 1e-3f || std::abs(home.x - columns.back()) < 1e-3f ||
               std::abs(home.y - rows.front()) < 1e-3f || std::abs(home.y - rows.back()) < 1e-3f;
    };
    std::vector<size_t> wanted = order;
    std::sort(wanted.begin(), wanted.end());  // `pieces` is in the dealt order
    if (edgesFirst) std::stable_partition(wanted.begin(), wanted.end(), onEdge);
    const float top = pieces[order.front()]->Position().y;
    for (size_t slot = 0; slot < wanted.size(); ++slot) {
        const Handle& piece = pieces[wanted[slot]];
        Vec3 to = piece->Position();
        to.x = PanelColumnX();
        to.y = top - static_cast<float>(slot) * maxPieceHeight;
        if (animate) StartCoroutine(MoveTo(piece, to, REORDER_DURATION));
        else piece->SetPosition(to);
    }
    if (animate) SaveAfter(REORDER_DURATION);
    else SaveProgress();
}

// Kept once the pieces stand where they are going, not where they were.
void GameScene::SaveAfter(float seconds) {
    StartCoroutine([](GameScene* self, float wait) -> Task {
        co_await WaitForSeconds{wait + 0.05f};
        self->SaveProgress();
    }(this, seconds));
}

// Every piece lying loose on the board goes back to the foot of the tray, in the dealt order.
void GameScene::Gather() {
    EventManager::Sound("touch", 1.0f);
    if (currentPiece || keyHeld) return;
    Deselect();
    const float edge = PanelLeftEdge();
    const std::vector<size_t> order = TrayIndices();
    const ViewRect view = CameraBounds();
    float nextY = order.empty() ? view.Top() - maxPieceHeight / 2 + currentScrollPosition
                                : pieces[order.back()]->Position().y - maxPieceHeight;
    bool moved = false;
    for (const Handle& piece : pieces) {
        const Vec3 p = piece->Position();
        if (rules::InTray(p, edge) || rules::AtHome(p, startPosiitons.at(piece->Name()))) continue;
        const Vec3 slot{PanelColumnX(), nextY, depth::REST};
        nextY -= maxPieceHeight;
        scrollLength += maxPieceHeight;
        StartCoroutine(MoveTo(piece, slot, GATHER_DURATION));
        StartCoroutine(ScaleTo(piece, panelMinScale, GATHER_DURATION));
        moved = true;
    }
    if (!moved) return;
    // Laid out and kept once every piece has arrived in the tray.
    StartCoroutine([](GameScene* self) -> Task {
        co_await WaitForSeconds{GATHER_DURATION + 0.05f};
        self->KeepCreditClear();
        if (self->edgesFirst) self->ReorderTray();
        else self->SaveProgress();
    }(this));
}
