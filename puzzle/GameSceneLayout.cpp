// The puzzle's controls laid out for the screen and the player's text size. The top bar's
// canvas follows the text size; where its controls no longer fit left of the tray they go on
// in a second row, and the board moves down out of the bar's way. The dialogs' canvas keeps
// its units (the dialogs' places are given in them): each dialog is drawn larger by itself,
// never larger than the screen holds.
#include <algorithm>
#include <cmath>

#include "config/UiScale.h"
#include "platform/app/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Flow.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "puzzle/rules/Tray.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// The top bar, in its canvas's units: the controls' row is 72 high, a further row adds 64.
constexpr float BAR_LEFT = 16;        // the bar's distance from the screen's left and top edges
constexpr float BAR_PAD_LEFT = 16;
constexpr float BAR_PAD_RIGHT = 22;
constexpr float ROW_HEIGHT = 72;
constexpr float ROW_PITCH = 64;
constexpr float TRAY_GAP = 16;        // kept free between the bar and the tray
constexpr float CLOCK_WIDTH = 230;    // the clock's icon and its label, up to a hundred hours
constexpr float CLOCK_GAP = 6;
constexpr float BUTTON_GAP = 12;
const char* const BAR_BUTTONS[] = {"MenuButton", "HintButton", "SettingsButton", "PauseButton", "EdgesButton",
                                   "GatherButton"};

// The dialogs' canvas is this many units high; the places the dialogs slide to are in them.
constexpr float DIALOGS_HEIGHT = 50;
constexpr float DIALOG_MARGIN = 1;
constexpr float SETTINGS_SHOWN_Y = 35;
constexpr float FINISH_SHOWN_Y = 45;

const Canvas* CanvasOf(const SceneObject& ui) {
    const SceneObject* root = &ui;
    while (root->Parent()) root = root->Parent();
    return root->Get<Canvas>();
}

void PlaceInRow(SceneObject& object, float x, int row) {
    auto* rect = object.Get<RectTransform>();
    if (!rect) return;
    rect->anchorMin = rect->anchorMax = {0, 1};
    rect->pivot = {0, 0.5f};
    object.SetLocalPosition({x, -(ROW_HEIGHT / 2 + ROW_PITCH * static_cast<float>(row)), 0});
}

// The dialog's scale for the text size: as asked, unless the screen cannot hold it.
float DialogScale(const SceneObject& dialog) {
    const auto* rect = dialog.Get<RectTransform>();
    const Canvas* canvas = CanvasOf(dialog);
    if (!rect || !canvas) return 1;
    const Vec2 room = canvas->RootSize() - Vec2(2 * DIALOG_MARGIN);
    const Vec2 size = rect->sizeDelta;
    float k = Canvas::UiScale();
    if (size.x > 0) k = std::min(k, room.x / size.x);
    if (size.y > 0) k = std::min(k, room.y / size.y);
    return std::max(k, 0.1f);
}

// Where a dialog hanging from its top edge rests when shown: the scene's place at 100 %, and
// centred on the screen once it is drawn larger.
float ShownTop(const SceneObject& dialog, float designed) {
    const float k = dialog.LocalScale().y;
    if (k <= 1.0f) return designed;
    const float height = dialog.Get<RectTransform>()->sizeDelta.y * k;
    return std::min(DIALOGS_HEIGHT - DIALOG_MARGIN, std::max(designed, (DIALOGS_HEIGHT + height) / 2));
}

}  // namespace

float GameScene::TrayLeftEdge() const {
    const SceneObject* tray = panel ? panel.Get() : Find("Panel");
    const auto* collider = tray ? tray->Get<Collider>() : nullptr;
    return CameraBounds().Right() - (collider ? collider->WorldBounds().Size().x : 0);
}

float GameScene::SettingsShownY() const { return settingsDialog ? ShownTop(*settingsDialog, SETTINGS_SHOWN_Y) : SETTINGS_SHOWN_Y; }

float GameScene::FinishShownY() const { return finishDialog ? ShownTop(*finishDialog, FINISH_SHOWN_Y) : FINISH_SHOWN_Y; }

void GameScene::LayOutTopBar() {
    SceneObject* bar = Find("TopBar");
    SceneObject* tray = Find("Panel");
    const Camera* cam = Camera::Main();
    if (!bar || !tray || !cam) return;
    const Canvas* canvas = CanvasOf(*bar);
    auto* rect = bar->Get<RectTransform>();
    if (!canvas || !rect) return;
    // The room from the bar's left edge to the tray, in the bar's units.
    const float trayScreenX = cam->WorldToScreen({TrayLeftEdge(), 0, 0}).x;
    const float unitsPerPixel = canvas->ReferenceHeight() / std::max(1.0f, Screen::Height());
    const float room = trayScreenX * unitsPerPixel - BAR_LEFT - TRAY_GAP - BAR_PAD_LEFT - BAR_PAD_RIGHT;

    struct Item {
        std::vector<SceneObject*> parts;  // laid out side by side from the item's left edge
        std::vector<float> offsets;
        float width;
        float gap;
    };
    std::vector<Item> items;
    SceneObject* clockIcon = Find("Clock Icon");
    SceneObject* clockLabel = Find("TimeLabel");
    if (clockIcon && clockLabel) items.push_back({{clockIcon, clockLabel}, {0, 50}, CLOCK_WIDTH, CLOCK_GAP});
    for (const char* name : BAR_BUTTONS)
        if (SceneObject* button = Find(name))
            items.push_back({{button}, {0}, button->Get<RectTransform>()->sizeDelta.x, BUTTON_GAP});
    if (items.empty()) return;

    std::vector<float> widths, gaps;
    for (const Item& item : items) {
        widths.push_back(item.width);
        gaps.push_back(item.gap);
    }
    const std::vector<int> rows = FlowRows(widths, gaps, room);
    const std::vector<float> rowWidths = RowWidths(widths, gaps, rows);
    float x = BAR_PAD_LEFT;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && rows[i] != rows[i - 1]) x = BAR_PAD_LEFT;
        for (size_t p = 0; p < items[i].parts.size(); ++p) PlaceInRow(*items[i].parts[p], x + items[i].offsets[p], rows[i]);
        x += items[i].width + items[i].gap;
    }
    const float widest = *std::max_element(rowWidths.begin(), rowWidths.end());
    rect->sizeDelta = {BAR_PAD_LEFT + widest + BAR_PAD_RIGHT, ROW_HEIGHT + ROW_PITCH * static_cast<float>(rows.back())};
}

void GameScene::FitDialogs() {
    for (const Handle& dialog : {settingsDialog, finishDialog}) {
        if (!dialog) continue;
        const float k = DialogScale(*dialog);
        dialog->SetLocalScale({k, k, 1});
    }
    // A dialog on screen stays there, at its place for its new size.
    if (settingsDialog && settingsVisible) {
        const Vec3 p = settingsDialog->Position();
        settingsDialog->SetPosition({p.x, SettingsShownY(), p.z});
    }
}

// What the layout depends on: the screen's size and the text size.
Vec3 GameScene::LayoutKey() const { return {Screen::Width(), Screen::Height(), Canvas::UiScale()}; }

void GameScene::LayOutControls() {
    LayOutTopBar();
    FitDialogs();
    laidOutFor = LayoutKey();
}

void GameScene::LayOutIfChanged() {
    if (laidOutFor == LayoutKey()) return;
    LayOutControls();
    PlaceTrayControls();
    MoveBoardBelowTopBar();
}

void GameScene::MoveBoardBelowTopBar() {
    SceneObject* board = FindWithTag("Puzzle");
    if (!board || !substrance || !hint) return;
    const float drop = BoardDrop();
    if (drop <= 0) return;
    // The board and what lies on it move; the tray's pieces stay in the tray.
    const float edge = PanelLeftEdge();
    std::vector<std::pair<SceneObject*, Vec3>> inTray;
    for (const Handle& piece : pieces)
        if (piece && piece != currentPiece && rules::InTray(piece->Position(), edge)) inTray.emplace_back(piece.Get(), piece->Position());
    for (SceneObject* o : {board, hint.Get(), substrance.Get()}) {
        const Vec3 p = o->Position();
        o->SetPosition({p.x, p.y - drop, p.z});
    }
    for (auto& [piece, at] : inTray) piece->SetPosition(at);
    for (auto& [name, home] : startPosiitons) home.y -= drop;
    if (creditShown) ShowPictureCredit();
    KeepCreditClear();
    SaveProgress();
}

void GameScene::TextSize(int percent) {
    EventManager::Sound("touch", 1.0f);
    ui_scale::Store(percent);
    // The pause label rests at a place given in screen pixels.
    if (pauseLabel) {
        const Vec3 p = pauseLabel->Position();
        pauseLabel->SetPosition({p.x, (pause ? 0.5f : 1.5f) * Screen::Height(), p.z});
    }
    ShowTextSize();
    LayOutIfChanged();
}

void GameScene::ShowTextSize() {
    const int chosen = ui_scale::Stored();
    for (int percent : ui_scale::STEPS) {
        const std::string name = "Text Size " + std::to_string(percent);
        SceneObject* button = World::Current()->FindAnyByName(name);
        SceneObject* text = World::Current()->FindAnyByName(name + " Text");
        const bool on = percent == chosen;
        // The chosen size is filled and its text dark, so it reads without its colour.
        if (auto* image = button ? button->Get<UiImage>() : nullptr)
            image->color = on ? Color{1.0f, 0.769f, 0.361f, 1} : Color{1, 1, 1, 0.122f};
        if (auto* label = text ? text->Get<TextLabel>() : nullptr)
            label->color = on ? Color{0.106f, 0.071f, 0.027f, 1} : Color{1, 1, 1, 1};
    }
}
