// The category feed: what is cached shows at once, the request runs meanwhile and its
// answer replaces the grid only when it differs; the message dialog when there is nothing.
#include <string>

#include "catalogue/FeedCache.h"
#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "catalogue/MenuMessages.h"
#include "catalogue/MyPictures.h"
#include "common/wire/Feed.h"
#include "config/Endpoints.h"
#include "platform/app/Screen.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

using namespace eng;

namespace {

// The feed's addresses, capped, and their credits; nothing (and the error in the log) for a
// document that breaks the rules.
// A feed whose every picture is unusable is refused as one that breaks the rules.
std::optional<FeedItems> FeedPictures(FeedReading feed) {
    if (auto* error = std::get_if<FeedError>(&feed)) {
        LogError(error->message);
        return std::nullopt;
    }
    auto& items = std::get<FeedItems>(feed);
    SortOutUnusable(items);
    LogLeftOut(items);
    if (items.urls.empty() && !items.WholeValid()) {
        LogError("Feed has no picture that can be fetched");
        return std::nullopt;
    }
    return std::move(items);
}

}  // namespace

Task MainScene::LoadJSON(int cat) {
    if (cat == my_pictures::CATEGORY) {  // kept on this device, no server to ask
        co_await StartCoroutine(LoadMyPictures());
        co_return;
    }
    const std::string url = FeedBaseUrl() + wire::feed::kPath + "?" + wire::feed::kCategoryParameter + "=" + std::to_string(cat);
    LogInfo("JSON URL: " + url);
    const std::string name = "feed" + std::to_string(cat);
    feedFailed = false;
    shownFeed.reset();
    feedCredits.clear();
    auto request = WebRequest::Get(url);
    // Only the cached text's digest is kept while the request runs, not a long feed's text.
    std::string cachedDigest;
    if (auto cached = LoadJSONFileFromLocalStorage(name); cached && !cached->empty()) {
        cachedDigest = Md5Hex(*cached);
        co_await StartCoroutine(ProcessJSON(std::move(*cached)));
    }
    SetGridLoading(!shownFeed);
    TrimPictureCache();  // once the grid's first pictures are there to be kept
    co_await WaitForRequest(request);
    SetGridLoading(false);
    if (request->Failed()) {
        LogInfo("Connection error: " + request->Error());
        if (shownFeed) {
            FallBackToCachedPictures(request->Answered());
        } else {
            // "No connection" only when nothing answered: a server that did is not the network's fault.
            ShowMessage(request->Answered() ? SERVER_TROUBLE : NO_CONNECTION);
        }
        co_return;
    }
    const std::string text = request->Text();
    FeedReading reading = ReadFeed(text);  // once, for the cache and for the grid
    SaveJSONFileToLocalStorage(*request, name, &reading);
    if (text.empty()) {
        // A server that answered with nothing is working: the network is not to blame.
        if (!shownFeed) ShowMessage(NO_PICTURES);
        co_return;
    }
    if (shownFeed && Md5Hex(text) == cachedDigest) co_return;
    auto feed = FeedPictures(std::move(reading));
    if (!feed) {
        // An answer that is no feed: the grid stays as it is; with none, the player is told why.
        if (!shownFeed) ShowMessage(SERVER_TROUBLE);
        co_return;
    }
    // Worse than the copy shown: that one stays (and stays cached).
    if (shownFeed && !feed->WholeValid()) co_return;
    TakeCredits(feed->credits);
    if (shownFeed && *shownFeed == feed->urls) co_return;  // the same pictures
    if (shownFeed) {
        SettleGrid();
        ClearGrid();
    }
    shownFeed = feed->urls;
    StartGrid(std::move(feed->urls));
}

void MainScene::SaveJSONFileToLocalStorage(const WebRequest& request, const std::string& name,
                                           const FeedReading* reading) {
    if (reading) {
        SaveFeedCache(name, request.Text(), *reading);
    } else {
        SaveFeedCache(name, request.Text());
    }
}

std::optional<std::string> MainScene::LoadJSONFileFromLocalStorage(const std::string& name) { return LoadFeedCache(name); }

Task MainScene::ProcessJSON(std::string jsonString) {
    auto feed = FeedPictures(ReadFeed(jsonString));
    if (!feed) co_return;
    TakeCredits(feed->credits);
    shownFeed = feed->urls;
    StartGrid(std::move(feed->urls));
    co_await WaitForNextFrame{};
}

void MainScene::SetGridLoading(bool loading) {
    if (SceneObject* view = Find("Scroll View"))
        if (SceneObject* sign = view->FindDescendant("Grid Loading")) sign->SetActive(loading);
}

void MainScene::TakeCredits(const std::map<std::string, PictureCredit>& byUrl) {
    feedCredits.clear();
    for (const auto& [url, credit] : byUrl) feedCredits.emplace(MD5(url), credit);
}
