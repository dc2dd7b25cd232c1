#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/FeedDocument.h"
#include "config/PictureCredit.h"
#include "platform/core/Types.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Handle.h"
#include "platform/task/Task.h"

namespace eng {
class Texture;
class WebRequest;
}

struct ThumbContext;
struct MenuMessage;
struct DisplayBox;

// The menu scene's logic: categories, the thumbnail grid fed from the content
// server, the size dialog, the connection dialog and the rate prompt.
class MainScene : public eng::Behaviour {
public:
    void Start() override;
    void Update() override;

    // Handlers bound to the menu's controls.
    void CategoryChange(int cat);
    void Play();
    void SetSize(int size);
    void Back();
    void BackKey();  // the back key: the dialog in front closes, or the game quits
    void ConnectionDialogHide();
    void Rate();
    void NotNow();
    void TextSize();  // the next text size (100, 125, 150 %), kept with the settings

    // Dialog slides, the grid's height and the main-thread queue.
    eng::Task MoveTo(eng::Handle dialog, eng::Vec3 position, float duration);
    eng::Task RunGameScene();
    void UpdateScrollHeight();
    static std::deque<std::function<void()>>& ExecuteOnMainThread();

    // The category feed.
    eng::Task LoadJSON(int cat);
    eng::Task ProcessJSON(std::string jsonString);
    // `reading`: the body as already read, when it was, so it is not parsed again.
    static void SaveJSONFileToLocalStorage(const eng::WebRequest& request, const std::string& name,
                                           const FeedReading* reading = nullptr);
    static std::optional<std::string> LoadJSONFileFromLocalStorage(const std::string& name);

    // The thumbnails and the picture cache.
    eng::Task DownloadImages(std::vector<std::string> urls);
    eng::Task CreateThumb(std::string url, int i);
    static std::string MD5(const std::string& text);

    // The player's own pictures, the sixth category (catalogue/MainSceneMyPictures.cpp).
    void AddOwnPicture(const std::string& file);
    eng::Task LoadMyPictures();

    // The rate prompt.
    eng::Task CheckRate();
    void ShowRateDialog();

    // Read-only views for tests.
    int CoroutinesCount() const { return corotinesCount; }
    bool SizeDialogVisible() const { return sizeDialogVisible; }
    bool ConnectionDialogVisible() const { return connectionDialogVisible; }
    static std::string TitleFor(int cat);  // "" for a number outside 1 to 6
    const std::string& RememberedPicture() const { return remembered; }

private:
    friend struct ThumbContext;
    // Names the category buttons from the table of categories.
    void LabelCategories();
    // Starts a slide of a dialog, ending the one that still runs for it.
    eng::TaskRef Slide(const eng::Handle& dialog, float y);
    void FinishSlides();
    bool IsCurrentSlide(const eng::Handle& dialog, const eng::TaskRef& slide) const;
    eng::Vec3 Shown(const eng::Handle& dialog) const;
    eng::Vec3 Hidden(const eng::Handle& dialog) const;
    void SetTitle(int cat);
    void DetachBorder();
    void PutBorderOn(eng::SceneObject& thumb);
    void ShowBestTimes(eng::SceneObject& thumb, const std::string& pictureKey);
    // Stores the picture as the one to play, with its credit from the feed (none for own pictures), and saves.
    void ChoosePicture(const std::string& pictureKey);
    void TakeCredits(const std::map<std::string, PictureCredit>& byUrl);
    // A new thumbnail in the grid, with its click handler, best times and badges.
    std::shared_ptr<ThumbContext> AddThumb(const std::string& pictureKey, int i);
    // The picture last played (catalogue/MainScenePlayed.cpp).
    void NoteGrid(const std::vector<std::string>& pictureKeys);
    void FrameIfRemembered(eng::SceneObject& thumb, const std::string& pictureKey);
    eng::Task BringIntoView(eng::Handle thumb);
    void ShowProgressBadge(eng::SceneObject& thumb, const std::string& pictureKey);
    void TakeOwnPictures();
    void ShowMyPicturesButton();
    // The menu laid out for the screen and the text size: the categories' list, the title's
    // width, the dialogs kept within the screen (catalogue/MainSceneLayout.cpp).
    void LayOutMenu();
    void LayOutIfChanged();
    void ShadeBehindDialogs();
    void ShowCachedPicture(const std::shared_ptr<ThumbContext>& context);
    static void ShowFailed(const std::shared_ptr<ThumbContext>& context);
    void Retry(const std::shared_ptr<ThumbContext>& context);
    void DownloadAgain(const std::shared_ptr<ThumbContext>& context);
    eng::Task RetryThumb(std::shared_ptr<ThumbContext> context);
    eng::Task DownloadThumb(std::shared_ptr<ThumbContext> context, std::string url);
    // The grid: what it shows, the tasks that fill it, and the fall-back when the feed failed.
    void StartGrid(std::vector<std::string> urls);
    void ClearGrid();
    // Rows far from the view give their pictures up; rows coming near take them back from the cache.
    void KeepNearRowsLoaded();
    // A grid cell's size on the screen, in pixels: what a thumbnail's picture needs at most.
    DisplayBox ThumbBox();
    void TrimPictureCache();
    static void ShowPicture(const std::shared_ptr<ThumbContext>& context, std::shared_ptr<eng::Texture> picture);
    void SettleGrid();
    eng::TaskRef StartGridTask(eng::Task task);
    void SetGridLoading(bool loading);
    void FallBackToCachedPictures(bool answered);  // whether the feed's server answered at all
    // The message dialog: the connection dialog, saying why.
    void ShowMessage(const MenuMessage& message);
    bool DialogShown(const eng::Handle& dialog) const;  // shown or on its way in
    // Every thumbnail of the grid failed: the message says whether anything answered.
    void ExplainIfAllFailed(bool answered);
    static void CompleteDownload(std::shared_ptr<ThumbContext> context);

    eng::Handle sizeDialog;
    eng::Handle rateDialog;
    eng::Handle connectionDialog;
    bool sizeDialogVisible = false;
    bool connectionDialogVisible = false;
    int corotinesCount = 0;
    eng::Handle border;
    struct RunningSlide {
        eng::Handle dialog;
        eng::TaskRef task;
        float targetY = 0;
    };
    std::map<const eng::SceneObject*, RunningSlide> slides;
    std::optional<std::vector<std::string>> shownFeed;  // the addresses the grid was made from
    std::map<std::string, PictureCredit> feedCredits;   // by picture key, from the feed shown
    std::vector<eng::TaskRef> gridTasks;
    std::vector<std::weak_ptr<ThumbContext>> thumbs;    // in grid order
    bool feedFailed = false;  // the grid came from the cache and the server did not answer
    bool feedAnswered = false;  // then: whether it answered badly rather than not at all
    std::string remembered;          // the picture of the last puzzle, framed when it is in the grid
    bool rememberedInGrid = false;   // then the first thumbnail does not take the frame
    eng::Vec3 laidOutFor{0, 0, 0};   // the canvas's size and text size the menu was laid out for
};

void RegisterMainScene();
