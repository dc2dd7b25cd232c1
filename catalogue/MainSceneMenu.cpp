// The menu: start, categories, dialogs, the size choice and the grid's height.
#include <algorithm>
#include <cmath>

#include "catalogue/MainScene.h"
#include "catalogue/MenuMessages.h"
#include "catalogue/PictureCacheBudget.h"
#include "catalogue/PicturePipeline.h"
#include "common/Categories.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "config/UiScale.h"
#include "platform/app/AppServices.h"
#include "platform/app/Screen.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineContext.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/task/Motion.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/task/NextTick.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

constexpr float SLIDE = 0.3f;

void PlaceY(SceneObject& object, float y) {
    const Vec3 p = object.Position();
    object.SetPosition({p.x, y, p.z});
}

}  // namespace

std::deque<std::function<void()>>& MainScene::ExecuteOnMainThread() { return EngineContext::Current().mainThreadQueue; }

std::string MainScene::TitleFor(int cat) {
    const common::Category* category = common::FindCategory(cat);
    return category ? std::string(category->title) : std::string();
}

void MainScene::Start() {
    ui_scale::Apply();
    border = &Require("Border");
    border->Get<UiImage>()->enabled = false;
    for (auto [field, name] : {std::pair{&sizeDialog, "SizeDialog"}, {&rateDialog, "RateDialog"}, {&connectionDialog, "ConnectionDialog"}}) {
        *field = &Require(name);
        PlaceY(**field, 1.5f * Screen::Height());
    }
    EventManager::Sound("soundvolume", Prefs::GetFloat(keys::SOUND_VOLUME, 1.0f));
    EventManager::Sound("musicvolume", Prefs::GetFloat(keys::MUSIC_VOLUME, 1.0f));
    LabelCategories();
    remembered = Prefs::GetString(keys::LAST_PICTURE, "");
    ShowMyPicturesButton();
    const int cat = Prefs::GetInt(keys::LAST_CAT, 1);
    SetTitle(cat);
    LayOutMenu();
    StartCoroutine(LoadJSON(cat));
    StartCoroutine(CheckRate());
}

void MainScene::Update() {
    if (Input::BackDown()) BackKey();
    LayOutIfChanged();
    ShadeBehindDialogs();
    TakeOwnPictures();
    KeepNearRowsLoaded();
    // Saves that cannot reach the disk are said once a run, not left for the player to find out.
    if (Prefs::TakeSaveNotice()) ShowMessage(SAVING_OFF);
    auto& queue = ExecuteOnMainThread();
    if (!queue.empty()) {
        auto action = std::move(queue.front());
        queue.pop_front();
        action();
    }
    // One action a tick: the rest want the next ticks.
    if (!queue.empty()) NextTick::Within(0);
}

void MainScene::SetTitle(int cat) {
    SceneObject* title = Find("MainTitle");
    const std::string text = TitleFor(cat);
    if (title && !text.empty()) title->Get<TextLabel>()->text = text;
    // The chosen category's button stands out.
    for (const common::Category& c : common::kCategories)
        if (SceneObject* button = Find("Category " + std::to_string(c.number)))
            if (auto* image = button->Get<UiImage>())
                image->color = c.number == cat ? Color{0.16f, 0.33f, 0.37f, 0.95f} : Color{0.043f, 0.102f, 0.122f, 0.75f};
}

void MainScene::LabelCategories() {
    // The buttons' names come from the one table of categories, as the titles do.
    for (const common::Category& c : common::kCategories) {
        const std::string name = "Category " + std::to_string(c.number) + " Text";
        if (SceneObject* text = World::Current()->FindAnyByName(name))
            if (auto* label = text->Get<TextLabel>()) label->text = std::string(c.label);
    }
    // Until a category is shown, the heading is the first one's.
    if (SceneObject* title = Find("MainTitle"))
        if (auto* label = title->Get<TextLabel>(); label && label->text.empty())
            label->text = std::string(common::kCategories.front().title);
}

void MainScene::DetachBorder() {
    SceneObject* canvas = border->Parent();
    while (canvas && canvas->Parent()) canvas = canvas->Parent();
    if (border->Parent() != canvas) World::Current()->Reparent(*border, canvas, true);
    border->Get<UiImage>()->enabled = false;
}

void MainScene::PutBorderOn(SceneObject& thumb) {
    border->SetPosition(thumb.Position());
    World::Current()->Reparent(*border, &thumb, false);
    border->SetLocalPosition({0, 0, 0});
    border->Get<UiImage>()->enabled = true;
}

void MainScene::FinishSlides() {
    // A dialog caught mid-slide would stay half on screen with its flag saying otherwise,
    // and the player could not open or close it again: it goes to where it was heading.
    for (const auto& [dialog, slide] : slides) {
        if (slide.task.Done() || !slide.dialog) continue;
        const Vec3 p = slide.dialog->Position();
        slide.dialog->SetPosition({p.x, slide.targetY, p.z});
        const bool shown = slide.targetY == Shown(slide.dialog).y;
        if (slide.dialog == sizeDialog) sizeDialogVisible = shown;
        if (slide.dialog == connectionDialog) connectionDialogVisible = shown;
    }
    slides.clear();
}

void MainScene::CategoryChange(int cat) {
    corotinesCount = 0;
    FinishSlides();
    StopAllCoroutines();
    Prefs::SetInt(keys::LAST_CAT, cat);
    Prefs::Save();
    SetTitle(cat);
    ClearGrid();
    StartCoroutine(LoadJSON(cat));
}

Vec3 MainScene::Shown(const Handle& dialog) const {
    const Vec3 p = dialog->Position();
    return {p.x, 0.5f * Screen::Height(), p.z};
}

Vec3 MainScene::Hidden(const Handle& dialog) const {
    const Vec3 p = dialog->Position();
    return {p.x, 1.5f * Screen::Height(), p.z};
}

TaskRef MainScene::Slide(const Handle& dialog, float y) {
    // Two slides of one dialog would fight for it and neither would end.
    if (auto running = slides.find(dialog.Get()); running != slides.end()) StopCoroutine(running->second.task);
    const Vec3 p = dialog->Position();
    TaskRef slide = StartCoroutine(MoveTo(dialog, {p.x, y, p.z}, SLIDE));
    slides[dialog.Get()] = {dialog, slide, y};
    return slide;
}

void MainScene::Play() {
    EventManager::Sound("touch", 1.0f);
    if (sizeDialogVisible) return;
    // The size dialog never opens beneath another one: the player closes that first.
    if (connectionDialogVisible || DialogShown(connectionDialog) || DialogShown(rateDialog)) return;
    // A puzzle needs its picture on this device: one that never came is refused here, not as a grey board.
    const std::string picture = PictureCachePath(Prefs::GetString(keys::IMAGE, ""));
    if (!PictureFileDecodes(picture)) {
        ShowMessage(PICTURE_MISSING);
        return;
    }
    picture_cache::NoteUse(picture);
    sizeDialogVisible = true;
    Slide(sizeDialog, Shown(sizeDialog).y);
}

void MainScene::SetSize(int size) {
    EventManager::Sound("touch", 1.0f);
    Prefs::SetInt(keys::SIZE, size);
    Prefs::Save();
    StartCoroutine(RunGameScene());
}

Task MainScene::RunGameScene() {
    const TaskRef slide = Slide(sizeDialog, Hidden(sizeDialog).y);
    co_await slide;
    // Another size tap restarted the slide and ended this wait early; its own run loads the
    // game. Which slide is the dialog's own is asked, never where the dialog stands: read back
    // through a scaled canvas its position can miss the target by more than any equality test.
    if (!sizeDialog || !IsCurrentSlide(sizeDialog, slide)) co_return;
    LoadScene("GameScene");
}

bool MainScene::IsCurrentSlide(const Handle& dialog, const TaskRef& slide) const {
    const auto running = slides.find(dialog.Get());
    return running != slides.end() && running->second.task.State() == slide.State();
}

void MainScene::BackKey() {
    // The back key closes the dialog in front first, as its own close control would; only a
    // menu with no dialog open quits.
    if (sizeDialogVisible && DialogShown(sizeDialog)) {
        EventManager::Sound("touch", 1.0f);
        sizeDialogVisible = false;
        Slide(sizeDialog, Hidden(sizeDialog).y);
        return;
    }
    if (DialogShown(rateDialog)) {
        NotNow();
        return;
    }
    if (connectionDialogVisible || DialogShown(connectionDialog)) {
        ConnectionDialogHide();
        return;
    }
    app::Quit();
}

void MainScene::Back() {
    EventManager::Sound("touch", 1.0f);
    LoadScene("MainScene");
}

void MainScene::ConnectionDialogHide() {
    connectionDialogVisible = false;
    Slide(connectionDialog, Hidden(connectionDialog).y);
}

Task MainScene::MoveTo(Handle dialog, Vec3 position, float duration) { return MovePosition(dialog, position, duration); }

void MainScene::UpdateScrollHeight() {
    SceneObject* content = Find("Content");
    SceneObject* view = Find("Scroll View");
    auto* grid = content->Get<GridLayout>();
    auto* contentRect = content->Get<RectTransform>();
    // The view's width: its size delta plus the screen's width, in the canvas's units.
    SceneObject* canvas = view;
    while (canvas->Parent()) canvas = canvas->Parent();
    const float screenWidth = canvas->Get<Canvas>() ? canvas->Get<Canvas>()->RootSize().x : Screen::Width();
    const float w = grid->cellSize.x, h = grid->cellSize.y, sx = grid->spacing.x, sy = grid->spacing.y;
    const float width = view->Get<RectTransform>()->sizeDelta.x + screenWidth;
    const float k = std::floor(width / w);
    const float columns = std::max(1.0f, std::floor((width - sx * k) / w));
    const float rows = std::ceil((static_cast<float>(content->Children().size()) + 0.5f) / columns);
    contentRect->sizeDelta.y = sy * rows + h * rows + 20;
}

void RegisterMainScene() {
    Registry::Register<MainScene>("MainScene", {
                                                   {"CategoryChange", Registry::Method(&MainScene::CategoryChange)},
                                                   {"Play", Registry::Method(&MainScene::Play)},
                                                   {"SetSize", Registry::Method(&MainScene::SetSize)},
                                                   {"Back", Registry::Method(&MainScene::Back)},
                                                   {"ConnectionDialogHide", Registry::Method(&MainScene::ConnectionDialogHide)},
                                                   {"Rate", Registry::Method(&MainScene::Rate)},
                                                   {"NotNow", Registry::Method(&MainScene::NotNow)},
                                                   {"TextSize", Registry::Method(&MainScene::TextSize)},
                                               });
}
