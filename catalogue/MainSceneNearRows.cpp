// Thumbnails cost by what is seen: only rows in and near the view hold their
// pictures; the others drop them and take them back from the cache on the way in.
#include "catalogue/MainScene.h"
#include "catalogue/PicturePipeline.h"
#include "catalogue/ThumbContext.h"
#include "catalogue/ThumbWindow.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using namespace eng;

namespace {

void ShowPlaceholder(ThumbContext& context, bool shown) {
    if (SceneObject* placeholder = context.thumb->FindDescendant("Placeholder")) placeholder->SetActive(shown);
}

// Made for a cell smaller than the one drawn now by more than a twentieth: the window grew.
// Smaller steps, as a window dragged larger makes them, would each make every picture again.
bool MadeSmaller(const DisplayBox& made, const DisplayBox& drawn) {
    return made.width * 1.05f < drawn.width || made.height * 1.05f < drawn.height;
}

}  // namespace

void MainScene::KeepNearRowsLoaded() {
    if (thumbs.empty()) return;
    SceneObject* content = Find("Content");
    SceneObject* view = content ? content->Parent() : nullptr;
    if (!view) return;
    auto* grid = content->Get<GridLayout>();
    auto* scroll = view->Get<ScrollView>();
    auto* contentRect = content->Get<RectTransform>();
    auto* viewRect = view->Get<RectTransform>();
    if (!grid || !scroll || !contentRect || !viewRect) return;
    const int columns = grid->ColumnsFor(contentRect->Size().x);
    const RowWindow near =
        NearRows(scroll->offset, viewRect->Size().y, grid->cellSize.y, grid->spacing.y, grid->padding.y);
    const DisplayBox box = ThumbBox();
    int index = 0;  // the place in the grid, as the layout counts it
    for (const auto& weak : thumbs) {
        const auto context = weak.lock();
        if (!context || !context->thumb || context->thumb->PendingDestroy()) continue;
        context->near = near.Contains(index++ / columns);
        auto* image = context->thumb->Get<UiImage>();
        if (!context->near && image->texture) {
            image->texture.reset();
            context->unloaded = true;
            ShowPlaceholder(*context, true);
        } else if (context->near && context->unloaded && !context->failed) {
            context->unloaded = false;
            // The cache may have let the file go meanwhile: then it is fetched again.
            if (files::Exists(context->image_path)) {
                ShowCachedPicture(context);
            } else if (context->settled) {
                DownloadAgain(context);
            }
        } else if (context->near && image->texture && MadeSmaller(context->box, box)) {
            ShowCachedPicture(context);  // the picture shown stays until the sharper one is there
        }
    }
}

DisplayBox MainScene::ThumbBox() {
    SceneObject* content = Find("Content");
    auto* grid = content ? content->Get<GridLayout>() : nullptr;
    SceneObject* root = content;
    while (root && root->Parent()) root = root->Parent();
    auto* canvas = root ? root->Get<Canvas>() : nullptr;
    if (!grid || !canvas) return {};
    // The cells' own units to the screen's pixels: the scales down to the grid, then the canvas's.
    const Mat4 toWorld = content->LocalToWorld();
    const float perUnit = canvas->PixelsPerUnit();
    return {grid->cellSize.x * glm::length(Vec3(toWorld[0])) * perUnit,
            grid->cellSize.y * glm::length(Vec3(toWorld[1])) * perUnit};
}

void MainScene::ShowPicture(const std::shared_ptr<ThumbContext>& context, std::shared_ptr<Texture> picture) {
    if (!context->thumb) return;
    // A row that went far meanwhile keeps its placeholder; the cache gives the picture back later.
    if (!context->near) {
        context->unloaded = true;
        return;
    }
    context->thumb->Get<UiImage>()->texture = std::move(picture);
    ShowPlaceholder(*context, false);
}
