// The category feed: request, cache per category, fallback and the connection dialog.
#include <string>

#include "catalogue/FeedCache.h"
#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"

using namespace eng;

Task MainScene::LoadJSON(int cat) {
    const std::string url = FeedBaseUrl() + "feed.php?cat=" + std::to_string(cat);
    LogInfo("JSON URL: " + url);
    auto request = WebRequest::Get(url);
    co_await WaitForRequest(request);
    const std::string name = "feed" + std::to_string(cat);
    std::optional<std::string> text;
    if (request->Failed()) {
        LogInfo("Connection error: " + request->Error());
        text = LoadJSONFileFromLocalStorage(name);
    } else {
        text = request->Text();
        SaveJSONFileToLocalStorage(*request, name);
    }
    if (text && !text->empty()) {
        co_await StartCoroutine(ProcessJSON(*text));
        co_return;
    }
    if (!connectionDialogVisible) {
        connectionDialogVisible = true;
        Slide(connectionDialog, Shown(connectionDialog).y);
    }
}

void MainScene::SaveJSONFileToLocalStorage(const WebRequest& request, const std::string& name) {
    SaveFeedCache(name, request.Text());
}

std::optional<std::string> MainScene::LoadJSONFileFromLocalStorage(const std::string& name) { return LoadFeedCache(name); }

Task MainScene::ProcessJSON(std::string jsonString) {
    auto feed = ParseFeed(jsonString);
    if (auto* error = std::get_if<FeedError>(&feed)) {
        LogError(error->message);
        co_return;
    }
    StartCoroutine(DownloadImages(std::get<std::vector<std::string>>(std::move(feed))));
    co_await WaitForNextFrame{};
}
