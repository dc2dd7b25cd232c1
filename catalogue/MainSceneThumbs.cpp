// The thumbnail grid: one thumbnail per picture URL, at most six downloads at a
// time, the picture cache, the best-time badges and the selection frame.
#include "catalogue/MainScene.h"
#include "catalogue/MenuMessages.h"
#include "catalogue/PictureCacheBudget.h"
#include "catalogue/PicturePipeline.h"
#include "catalogue/ThumbContext.h"
#include "config/ChosenCredit.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "config/TimeFormat.h"
#include "platform/core/Hash.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/Widgets.h"
#include "sound/EventManager.h"

using namespace eng;

namespace {

// The sixth start brings the count to 6, which is more than 5, so the seventh waits until one of
// the six has settled.
constexpr int MAX_OUTSTANDING = 5;  // the scheduler waits while more than this many are outstanding
// Seconds between two looks at the count while the scheduler waits; a freed place may stay empty
// that long.
constexpr double POLL = 0.1;

// The display copy lives on in the renderer only, once it is drawn.
std::shared_ptr<Texture> ToTexture(Image picture) {
    // Only the pixel buffer is moved out of the picture, so its width and height stay readable in
    // the same call.
    auto texture = std::make_shared<Texture>(picture.width, picture.height, std::move(picture.rgba));
    texture->KeepOnlyTheUploadedCopy();
    return texture;
}

}  // namespace

// The hash of a feed picture's URL is its key for the cached file, the best times, the progress
// badge and the choice. Hashing a changed form of the URL would lose touch with what is stored
// under the old key.
std::string MainScene::MD5(const std::string& text) { return Md5Hex(text); }

void MainScene::StartGrid(std::vector<std::string> urls) { StartGridTask(DownloadImages(std::move(urls))); }

// Remembers the running task so that ClearGrid can stop it. A task already done when
// StartCoroutine returns is not kept.
TaskRef MainScene::StartGridTask(Task task) {
    TaskRef ref = StartCoroutine(std::move(task));
    if (!ref.Done()) gridTasks.push_back(ref);
    return ref;
}

// The tasks stop first, so that none adds a thumbnail to the grid being cleared. The frame may be
// a child of a thumbnail, so it is detached before they are destroyed. This also empties `thumbs`,
// which SettleGrid walks, so SettleGrid has to run before it.
void MainScene::ClearGrid() {
    for (const TaskRef& task : gridTasks) StopCoroutine(task);
    gridTasks.clear();
    thumbs.clear();
    DetachBorder();
    for (SceneObject* thumb : FindAllWithTag("Thumb")) Destroy(thumb);
}

void MainScene::SettleGrid() {
    // The grid is made anew: what its thumbnails still count is given back now, not by
    // handlers that run after the new grid has started counting.
    for (const auto& weak : thumbs)
        if (const auto context = weak.lock(); context && !context->settled) {
            // `settled` and the count change together: whoever settles a download first gives its
            // place back, and later handlers see the flag and leave the count alone. A second
            // decrement would let too many downloads run at once.
            context->settled = true;
            --corotinesCount;
        }
}

void MainScene::FallBackToCachedPictures(bool answered) {
    // The server is not answering: pictures still on their way give up waiting where a
    // cached copy shows already; the ones not yet asked for take their copy at once.
    feedFailed = true;
    feedAnswered = answered;
    for (const auto& weak : thumbs) {
        const auto context = weak.lock();
        if (!context || context->settled || !context->client || context->client->Done()) continue;
        if (!files::Exists(context->image_path)) continue;
        context->settled = true;
        --corotinesCount;
        context->answered = answered;
        context->client->Abort();
        if (!context->cachedShown) ShowCachedPicture(context);
    }
}

// Starts the thumbnails in URL order and pauses while too many downloads are outstanding. All keys
// are noted before the first thumbnail is made, because each one asks on creation whether it is
// the remembered picture.
Task MainScene::DownloadImages(std::vector<std::string> urls) {
    std::vector<std::string> pictureKeys;
    for (const std::string& url : urls) pictureKeys.push_back(MD5(url));
    NoteGrid(pictureKeys);
    for (int i = 0; i < static_cast<int>(urls.size()); ++i) {
        // Counted before the task starts, because the task may settle and give its place back
        // before the call returns.
        ++corotinesCount;
        StartGridTask(CreateThumb(urls[static_cast<size_t>(i)], i));
        while (corotinesCount > MAX_OUTSTANDING) co_await WaitForSeconds{POLL};
    }
    co_await WaitForNextFrame{};
}

void MainScene::ShowBestTimes(SceneObject& thumb, const std::string& pictureKey) {
    SceneObject* panel = &thumb.RequireDescendant("TimePanel");
    bool any = false;
    const std::pair<const char*, int> badges[] = {{"Icon1", 12}, {"Icon2", 48}, {"Icon3", 108}};
    for (const auto& [name, count] : badges) {
        SceneObject* badge = &panel->RequireDescendant(name);
        const float best = Prefs::GetFloat(keys::BestTime(pictureKey, count), 0);
        if (best != 0) {
            badge->RequireDescendant("Time").Get<TextLabel>()->text = BadgeText(best);
            any = true;
        } else {
            badge->SetActive(false);
        }
    }
    if (!any) panel->SetActive(false);
}

// The key and its credit are stored together. A picture without a feed credit passes nullopt
// instead of skipping the call, so that the credit stored belongs to the picture chosen.
void MainScene::ChoosePicture(const std::string& pictureKey) {
    Prefs::SetString(keys::IMAGE, pictureKey);
    const auto credit = feedCredits.find(pictureKey);
    StoreChosenCredit(credit != feedCredits.end() ? std::optional(credit->second) : std::nullopt);
    Prefs::Save();
}

std::shared_ptr<ThumbContext> MainScene::AddThumb(const std::string& pictureKey, int i) {
    auto context = std::make_shared<ThumbContext>();
    context->owner = Handle(&Owner());
    context->scene = this;
    context->i = i;
    context->url_md5 = pictureKey;
    context->image_path = PictureCachePath(context->url_md5);

    auto instance = Resources::Instantiate("Prefabs/Thumb");
    instance->SetName("Thumb " + std::to_string(i));
    SceneObject* thumb = World::Current()->AddChild(Require("Content"), std::move(instance));
    thumb->SetLocalScale({1, 1, 1});
    context->thumb = Handle(thumb);
    UpdateScrollHeight();

    context->button = thumb->Get<Button>();
    context->button->onClick = Binding{};
    context->button->listener = [context] {
        MainScene* scene = context->Owner();
        if (!scene || !context->thumb) return;
        // A picture that never came is asked for again rather than chosen.
        if (context->failed) {
            scene->Retry(context);
            return;
        }
        scene->PutBorderOn(*context->thumb);
        EventManager::Sound("select", 1.0f);
        scene->ChoosePicture(context->url_md5);
    };
    ShowBestTimes(*thumb, context->url_md5);
    thumbs.push_back(context);
    ShowProgressBadge(*thumb, context->url_md5);
    FrameIfRemembered(*thumb, context->url_md5);
    return context;
}

Task MainScene::CreateThumb(std::string url, int i) {
    auto context = AddThumb(MD5(url), i);
    // Kept because DownloadAgain needs the address again after this task has ended.
    context->url = url;
    // What is cached shows at once; the download replaces it when it comes.
    if (files::Exists(context->image_path)) ShowCachedPicture(context);
    co_await StartGridTask(DownloadThumb(context, std::move(url)));
}

Task MainScene::DownloadThumb(std::shared_ptr<ThumbContext> context, std::string url) {
    if (feedFailed && files::Exists(context->image_path)) {
        context->settled = true;
        --corotinesCount;
        context->answered = feedAnswered;
        if (!context->cachedShown) ShowCachedPicture(context);
        co_return;
    }
    context->client = WebRequest::Get(url);
    auto client = context->client;
    co_await WaitForRequest(client);
    if (context->settled) co_return;

    // An error status is no picture whatever its body: a server's own "not found" picture
    // must never replace the cached one.
    if (client->Failed() || client->Body().empty()) {
        context->settled = true;
        --corotinesCount;
        LogInfo("Picture not downloaded (" + (client->Failed() ? client->Error() : std::string("empty answer")) +
                "): " + url);
        // The tile stays, whatever failed: with its cached copy, or saying that a press tries again.
        if (files::Exists(context->image_path)) {
            if (!context->cachedShown) ShowCachedPicture(context);
        } else {
            ShowFailed(context);
        }
        context->answered = client->Answered() || !client->Failed();
        if (context->failed) ExplainIfAllFailed(context->answered);
        co_return;
    }
    ExecuteOnMainThread().push_back([context] { CompleteDownload(context); });
}

void MainScene::Retry(const std::shared_ptr<ThumbContext>& context) {
    EventManager::Sound("touch", 1.0f);
    DownloadAgain(context);
}

// Puts the context back to its state before a download, for a click on a failed thumbnail or a
// near row whose cached file is gone. `settled` must be cleared along with the increment below, or
// the place would never be given back.
void MainScene::DownloadAgain(const std::shared_ptr<ThumbContext>& context) {
    context->failed = false;
    context->settled = false;
    if (SceneObject* failed = context->thumb->FindDescendant("Failed")) failed->SetActive(false);
    if (SceneObject* loading = context->thumb->FindDescendant("Placeholder")) loading->SetActive(true);
    // This does not wait for a free place, so retries can take the count past six; DownloadImages
    // then holds back longer.
    ++corotinesCount;
    StartGridTask(DownloadThumb(context, context->url));
}

void MainScene::ShowFailed(const std::shared_ptr<ThumbContext>& context) {
    // Turns the next click into a retry, and keeps KeepNearRowsLoaded from loading this thumbnail
    // by itself.
    context->failed = true;
    if (!context->thumb) return;
    if (SceneObject* loading = context->thumb->FindDescendant("Placeholder")) loading->SetActive(false);
    if (SceneObject* failed = context->thumb->FindDescendant("Failed")) failed->SetActive(true);
}

void MainScene::ExplainIfAllFailed(bool answered) {
    bool any = false;
    for (const auto& weak : thumbs) {
        const auto context = weak.lock();
        if (!context || !context->thumb) continue;
        if (!context->failed) return;
        any = true;
    }
    // A grid of nothing but "Tap to retry" says why.
    if (any) ShowMessage(answered ? SERVER_TROUBLE : NO_CONNECTION);
}

void MainScene::ShowCachedPicture(const std::shared_ptr<ThumbContext>& context) {
    // The cached copy, decoded off the main thread. One that does not decode is removed there,
    // so that it is fetched again rather than shown as "Loading" for ever.
    context->cachedShown = true;
    context->box = ThumbBox();
    Jobs::Run<std::optional<Image>>(
        [path = context->image_path, box = context->box] {
            picture_cache::NoteUse(path);
            auto display = LoadCachedDisplay(path, box);
            if (!display) RemoveIfDamaged(path);
            return display;
        },
        [context](std::optional<Image> display) {
            if (display) return ShowPicture(context, ToTexture(std::move(*display)));
            context->cachedShown = false;
            // A download still on its way decides; without one, a press fetches the picture again.
            if (!context->settled || files::Exists(context->image_path)) return;
            ShowFailed(context);
            if (MainScene* scene = context->Owner()) scene->ExplainIfAllFailed(context->answered);
        });
}

void MainScene::CompleteDownload(std::shared_ptr<ThumbContext> context) {
    // Decoding, re-encoding and writing run on the worker, in steps (the browser's frames go
    // on between them); the rest comes back to the main thread.
    if (MainScene* scene = context->Owner()) context->box = scene->ThumbBox();
    // The body goes to the worker: the request keeps no copy of the picture while the grid lives.
    auto processed = std::make_shared<PictureResult>();
    Jobs::SubmitSteps(ProcessDownloadInSteps(context->client->TakeBody(), context->image_path, context->box, processed),
                      [context, processed] {
                          PictureResult& result = *processed;
                          MainScene* scene = context->Owner();
                          if (result.display) {
                              ShowPicture(context, ToTexture(std::move(*result.display)));
                          } else if (!result.cached) {
                              ShowFailed(context);
                          }
                          if (scene && context->i == 0 && context->thumb && result.cached && !scene->rememberedInGrid) {
                              scene->PutBorderOn(*context->thumb);
                              scene->ChoosePicture(context->url_md5);
                          }
                          if (scene && result.decoded) scene->TrimPictureCache();
                          if (scene && !context->settled) {
                              context->settled = true;
                              --scene->corotinesCount;
                          }
                      });
}
