// The menu laid out for the screen and the player's text size. The canvas follows the text
// size, so at 150 % it has two thirds of the units it has at 100 %: the categories' list then
// scrolls when it is taller than the room left of the grid, the title takes the width the grid
// leaves it, and a dialog larger than the screen is drawn smaller until it fits.
#include <algorithm>
#include <utility>
#include <vector>

#include "catalogue/MainScene.h"
#include "config/UiScale.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

constexpr float DIALOG_MARGIN = 12;   // canvas units kept free around a dialog drawn smaller
constexpr float TITLE_WIDTH = 600;    // the title's box where the screen is wide enough
constexpr float SHADE_ALPHA = 0.6f;     // the menu behind a dialog, dimmed
constexpr float TITLE_INSETS = 320;   // the grid's left inset and the title's right margin, both sides

const Canvas* MenuCanvas(const SceneObject& any) {
    const SceneObject* root = &any;
    while (root->Parent()) root = root->Parent();
    return root->Get<Canvas>();
}

// The list's height for the buttons shown now, so that it scrolls only when they do not fit.
void FitCategoryList() {
    SceneObject* list = World::Current()->FindAnyByName("Category List");
    if (!list) return;
    auto* grid = list->Get<GridLayout>();
    auto* rect = list->Get<RectTransform>();
    if (!grid || !rect) return;
    float shown = 0;
    for (const auto& child : list->Children()) shown += child->ActiveSelf() && !child->PendingDestroy() ? 1.0f : 0.0f;
    rect->sizeDelta.y = 2 * grid->padding.y + shown * grid->cellSize.y + std::max(0.0f, shown - 1) * grid->spacing.y;
}

}  // namespace

void MainScene::LayOutMenu() {
    const Canvas* canvas = MenuCanvas(*border);
    if (!canvas) return;
    const Vec2 size = canvas->RootSize();
    laidOutFor = {size.x, size.y, Canvas::UiScale()};
    FitCategoryList();
    if (SceneObject* title = Find("MainTitle"))
        if (auto* rect = title->Get<RectTransform>()) rect->sizeDelta.x = std::clamp(size.x - TITLE_INSETS, 0.0f, TITLE_WIDTH);
    if (SceneObject* label = World::Current()->FindAnyByName("TextSize Text"))
        if (auto* text = label->Get<TextLabel>()) text->text = "Text " + ui_scale::Label(ui_scale::Stored());
    for (const Handle& dialog : {sizeDialog, rateDialog, connectionDialog}) {
        if (!dialog) continue;
        const auto* rect = dialog->Get<RectTransform>();
        if (!rect) continue;
        const Vec2 wanted = rect->Size();
        float k = 1;
        if (wanted.x > 0) k = std::min(k, (size.x - 2 * DIALOG_MARGIN) / wanted.x);
        if (wanted.y > 0) k = std::min(k, (size.y - 2 * DIALOG_MARGIN) / wanted.y);
        dialog->SetLocalScale({k, k, 1});
    }
    UpdateScrollHeight();
}

void MainScene::LayOutIfChanged() {
    FitCategoryList();  // a category button may have come or gone
    const Canvas* canvas = MenuCanvas(*border);
    if (!canvas) return;
    const Vec2 size = canvas->RootSize();
    if (laidOutFor != Vec3(size.x, size.y, Canvas::UiScale())) LayOutMenu();
}

// The menu dims behind a dialog as it slides in, so that the dialog reads as the one thing in
// front; the dimmed menu still takes presses as it did.
void MainScene::ShadeBehindDialogs() {
    SceneObject* shade = Find("Dialog Shade");
    auto* image = shade ? shade->Get<UiImage>() : nullptr;
    if (!image) return;
    float shown = 0;
    for (const Handle& dialog : {sizeDialog, rateDialog, connectionDialog}) {
        if (!dialog) continue;
        const float hidden = Hidden(dialog).y, at = Shown(dialog).y;
        if (hidden != at) shown = std::max(shown, std::clamp((hidden - dialog->Position().y) / (hidden - at), 0.0f, 1.0f));
    }
    const float alpha = SHADE_ALPHA * shown;
    if (image->color.a != alpha) image->color.a = alpha;
    image->enabled = alpha > 0;
}

void MainScene::TextSize() {
    EventManager::Sound("touch", 1.0f);
    // The dialogs rest at places given in screen pixels: each goes back to its own once the
    // canvas has its new units.
    FinishSlides();
    std::vector<std::pair<Handle, bool>> dialogs;
    for (const Handle& dialog : {sizeDialog, rateDialog, connectionDialog})
        if (dialog) dialogs.emplace_back(dialog, DialogShown(dialog));
    ui_scale::Store(ui_scale::Next(ui_scale::Stored()));
    for (const auto& [dialog, shown] : dialogs) dialog->SetPosition(shown ? Shown(dialog) : Hidden(dialog));
    LayOutMenu();
}
