// The category feed: request, cache per category, fallback and the connection dialog.
#include <string>

#include "catalogue/FeedDocument.h"
#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "platform/app/Screen.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/storage/Files.h"

using namespace eng;

namespace {

std::string CachePath(const std::string& name) { return DataFolder::Path() + "/" + name + ".json"; }

}  // namespace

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
    const std::string path = CachePath(name);
    const std::string body = request.Text();
    // A good cached feed is only ever replaced by another good one.
    if (const auto feed = ParseFeed(body); std::holds_alternative<FeedError>(feed)) {
        LogInfo("JSON response not cached: " + (body.empty() ? std::string("empty body") : std::get<FeedError>(feed).message));
        return;
    }
    if (files::Exists(path)) LogInfo("Delete olf JSON File");
    if (!files::WriteAllAtomic(path, std::string_view(body))) {
        LogError("Cannot write the feed cache file " + path);
        return;
    }
    LogInfo("JSON File saved to storage: " + path);
}

std::optional<std::string> MainScene::LoadJSONFileFromLocalStorage(const std::string& name) {
    const std::string path = CachePath(name);
    if (!files::Exists(path)) return std::nullopt;
    return files::ReadText(path);
}

Task MainScene::ProcessJSON(std::string jsonString) {
    auto feed = ParseFeed(jsonString);
    if (auto* error = std::get_if<FeedError>(&feed)) {
        LogError(error->message);
        co_return;
    }
    StartCoroutine(DownloadImages(std::get<std::vector<std::string>>(std::move(feed))));
    co_await WaitForNextFrame{};
}
