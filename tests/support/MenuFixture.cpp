/*
 * Runs the game's menu against a real content server on a local port, with scripted answers as a
 * second source of feeds and pictures. Tests publish pictures or write them straight into the
 * game's cache, then load the menu and step it. The network and the worker run in real time while
 * the game's clock is virtual, so waiting goes through StepUntil and Settle. The constructor also
 * hooks up recorders for requests, opened links and sounds. At the end TearDown empties the worker
 * and closes the connections before the destructor stops the server.
 */
#include "support/MenuFixture.h"

#include "support/TestPictures.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "config/Endpoints.h"
#include "config/PictureCache.h"
#include "platform/app/AppServices.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/scene/World.h"
#include "platform/storage/Files.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/Widgets.h"
#include "server/Categories.h"
#include "server/Feed.h"
#include "sound/EventManager.h"
#include "support/AccessLines.h"

using namespace eng;

MenuFixture::MenuFixture(int width, int height) : h(width, height) {
    content::ContentServer::Settings settings;
    settings.content = contentFolder.Path();
    // Port 0 asks the system for a free port, so the base address can be read only after Start has
    // succeeded.
    settings.port = 0;
    contentServer = std::make_unique<content::ContentServer>(settings, [this](std::string_view line) {
        // The server may report a request from another thread while the test reads the log, so
        // this takes the same lock as ContentLog.
        std::lock_guard lock(contentLogMutex);
        contentLog.push_back(RequestSummary(line));
    });
    if (!contentServer->Start()) throw std::runtime_error("content server: " + contentServer->Error());
    SetFeedBaseUrl(contentServer->BaseUrl());
    // Returning true tells the game that the link was opened, though it is only noted down here.
    app::SetUrlOpener([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EventManager::Subscribe(EventManager::Bind<&SoundLog::Hear>(&sounds));
}

// Stops the server while the log and its mutex still exist, since the request callback writes to
// them.
MenuFixture::~MenuFixture() { contentServer->Stop(); }

void MenuFixture::TearDown() {
    // Handlers left on the worker must not reach the next test (the menu's queue goes with the harness).
    Jobs::Drain();
    // Closes the connections curl keeps alive, so the servers stop at once.
    WebClient::Shutdown();
}

std::vector<uint8_t> MenuFixture::PictureBytes(int width, int height, int seed) {
    // The cast keeps the product modulo 256: seed 1 gives 37, seed 7 gives 259 and so 3. As 37 is
    // odd, two seeds share a value only when they lie a multiple of 256 apart.
    return *EncodeJpeg(GradientPicture(width, height, static_cast<uint8_t>(seed * 37)), 90);
}

// The category must be a known one, as its folder name is read directly. The folder is made on
// first use, and the result is the address under which the server offers the picture.
std::string MenuFixture::AddPicture(int cat, const std::string& name, int width, int height, int seed) {
    const std::string folder(content::FindCategory(cat)->folder);
    std::filesystem::create_directories(contentFolder.Path() + "/" + folder);
    files::WriteAllAtomic(contentFolder.Path() + "/" + folder + "/" + name,
                          PictureBytes(width, height, seed));
    return content::PictureUrl(contentServer->BaseUrl(), folder, name);
}

std::string MenuFixture::FeedText(const std::vector<std::string>& urls) {
    // Starting from an explicit array makes an empty list of addresses come out as [] and not as
    // null.
    nlohmann::json items = nlohmann::json::array();
    for (const auto& url : urls) items.push_back({{"image", url}});
    return nlohmann::json{{"version", 1}, {"items", items}}.dump();
}

// Hands out a copy made under the lock, so a test can walk it while requests still come in.
std::vector<std::string> MenuFixture::ContentLog() const {
    std::lock_guard lock(contentLogMutex);
    return contentLog;
}

std::string MenuFixture::FeedCachePath(int cat) const {
    return h.DataFolder() + "/feed" + std::to_string(cat) + ".json";
}

// The text is written unchecked, so a test can also store a feed that is broken.
void MenuFixture::CacheFeed(int cat, const std::string& text) {
    files::WriteAllAtomic(FeedCachePath(cat), std::string_view(text));
}

std::string MenuFixture::PictureCachePath(const std::string& url) const {
    // The leading colons are needed: without them the name would find this method itself and not
    // the global function.
    return ::PictureCachePath(MainScene::MD5(url));
}

void MenuFixture::CachePicture(const std::string& url, int width, int height, int seed) {
    files::WriteAllAtomic(PictureCachePath(url), PictureBytes(width, height, seed));
}

// A missing file and an empty one both give an empty list.
std::vector<uint8_t> MenuFixture::FileBytes(const std::string& path) const {
    auto bytes = files::ReadAll(path);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

std::string MenuFixture::ScriptPicture(const std::string& target, bool held, int width, int height,
                                       int seed) {
    const auto bytes = PictureBytes(width, height, seed);
    scripted.Set(target, {200, std::string(bytes.begin(), bytes.end()), "image/jpeg", held});
    return scripted.Url(target);
}

void MenuFixture::ScriptFeed(int cat, const std::vector<std::string>& urls) {
    // The query is part of the scripted target, so each category has its own answer.
    scripted.Set("/feed.php?cat=" + std::to_string(cat), {200, FeedText(urls)});
}

void MenuFixture::StartMenu() {
    h.Load("MainScene");
    h.Step();
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the last. A limit of 300 frames is 5 s of game time at 1/60 s but may take little
// more than 0.3 s of real time.
bool MenuFixture::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (condition()) return true;
        h.Step();
        // The network and the worker run in real time: give them a moment between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Work passes between requests, the main-thread queue, worker jobs and the menu's tasks, so all
// four must be empty together. In a scene without a menu the last one counts as empty.
bool MenuFixture::Idle() {
    MainScene* menu = h.World().FindPart<MainScene>();
    return WebClient::Outstanding() == 0 && MainScene::ExecuteOnMainThread().empty() &&
           Jobs::Pending() == 0 && (!menu || menu->RunningTaskCount() == 0);
}

// The assertion returns from this method only, so after a failure the calling test goes on unless
// it checks for that.
void MenuFixture::PlayAt(const std::string& sizeButton) {
    Tap("Play");
    h.StepSeconds(0.4f);
    Tap(sizeButton);
    ASSERT_TRUE(StepUntil([this] { return h.World().SceneName() == "GameScene"; }));
    h.Step();  // the puzzle's start
}

bool MenuFixture::Settle(int maxFrames) {
    // The result is taken before the drain, so a timeout is still reported even if the drain then
    // finishes the remaining jobs.
    const bool idle = StepUntil([this] { return Idle(); }, maxFrames);
    Jobs::Drain();
    return idle;
}

std::vector<std::string> MenuFixture::ThumbNames() {
    std::vector<std::string> names;
    for (const auto& child : h.Object("Content").Children())
        if (!child->PendingDestroy()) names.push_back(child->Name());
    return names;
}

SceneObject* MenuFixture::Thumb(int i) { return h.World().FindAnyByName("Thumb " + std::to_string(i)); }

// Null means either that there is no such thumbnail or that it has no texture.
std::shared_ptr<Texture> MenuFixture::PictureOf(int i) {
    SceneObject* thumb = Thumb(i);
    return thumb ? thumb->Get<UiImage>()->texture : nullptr;
}

bool MenuFixture::BorderShown() { return h.Object("Border").Get<UiImage>()->enabled; }

float MenuFixture::ContentHeight() { return h.Object("Content").Get<RectTransform>()->sizeDelta.y; }

// Reads through a second store opened on the same file, so a value the game has set but not yet
// saved does not show up.
int MenuFixture::SavedInt(const std::string& key, int def) {
    SettingsStore fresh;
    fresh.Open(h.DataFolder() + "/settings.db");
    return fresh.GetInt(key, def);
}

std::string MenuFixture::SavedString(const std::string& key, const std::string& def) {
    SettingsStore fresh;
    fresh.Open(h.DataFolder() + "/settings.db");
    return fresh.GetString(key, def);
}

int MenuFixture::Sounds(const std::string& name) const {
    return static_cast<int>(std::count_if(sounds.heard.begin(), sounds.heard.end(),
                                          [&](const auto& s) { return s.first == name; }));
}

std::vector<float> MenuFixture::SoundValues(const std::string& name) const {
    std::vector<float> values;
    for (const auto& [heardName, value] : sounds.heard)
        if (heardName == name) values.push_back(value);
    return values;
}

// The focus ring is a child of the focused control, so its parent's name is the answer; without a
// ring, or with one that has no parent, it is empty.
std::string MenuFixture::Focused() {
    eng::SceneObject* ring = h.World().Find(eng::kFocusRingName);
    return ring && ring->Parent() ? ring->Parent()->Name() : "";
}

void MenuFixture::Key(eng::NavKey key) {
    h.Nav(key);
    h.Step();
}

// Each key press includes a frame, so the ring has had its chance to move before the next look.
// The limit of 80 presses ends the search when the name is never reached.
bool MenuFixture::TabTo(const std::string& name) {
    for (int i = 0; i < 80; ++i) {
        if (Focused() == name) return true;
        Key(eng::NavKey::Next);
    }
    return false;
}
