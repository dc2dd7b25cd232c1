/*
 * Runs the game against a content server in the test's own process, over a folder of pictures and
 * feeds written for each fixture. The constructor fills the folder, starts the server and takes
 * over feeds and link opening; StartApp then builds the SDK and the engine, and the waiting
 * helpers step frames until a condition holds. The server adds to contentLog through a callback,
 * so that list is touched under logMutex only. TearDown ends the app, drains the worker and shuts
 * the network client, all before the destructor stops the server.
 */
#include "support/AdsEndToEndFixture.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "catalogue/MainScene.h"
#include "config/Endpoints.h"
#include "config/Settings.h"
#include "config/StoredKeys.h"
#include "platform/app/AppServices.h"
#include "platform/core/Jobs.h"
#include "platform/image/Image.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebRequest.h"
#include "platform/storage/Files.h"
#include "platform/storage/SettingsStore.h"
#include "support/AccessLines.h"
#include "support/TestPictures.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> JpegOf(int width, int height, uint8_t blue) {
    return *EncodeJpeg(GradientPicture(width, height, blue), 90);
}

// The image module writes JPEG only; a promotion's icon must be a PNG.
std::vector<uint8_t> PngOf(int side, uint8_t blue) {
    Image picture = GradientPicture(side, side, blue);
    // The surface borrows the picture's pixels without copying, so picture must live until
    // SDL_FreeSurface; a row is side * 4 bytes, four for each pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.rgba.data(), side, side, 32, side * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(std::string("png: ") + SDL_GetError());
    // Room for any icon of the sizes used here, uncompressed.
    std::vector<uint8_t> png(static_cast<size_t>(side) * side * 4 + 64 * 1024);
    // For a side of 96 the buffer holds 36864 + 65536 = 102400 bytes; it must not be resized while
    // the stream writes into it.
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    // The 0 leaves the stream open, because its position is read next to learn how many bytes were
    // written.
    const int result = out ? IMG_SavePNG_RW(surface, out, 0) : -1;
    if (out) {
        png.resize(static_cast<size_t>(std::max<Sint64>(0, SDL_RWtell(out))));
        SDL_RWclose(out);
    }
    SDL_FreeSurface(surface);
    if (result != 0 || png.empty()) throw std::runtime_error(std::string("png: ") + IMG_GetError());
    return png;
}

void Write(const fs::path& file, std::span<const uint8_t> bytes) {
    fs::create_directories(file.parent_path());
    // A throw, since the fixture's constructor calls this and a fatal gtest assertion cannot be
    // used there.
    if (!files::WriteAllAtomic(file.string(), bytes))
        throw std::runtime_error("cannot write " + file.string());
}

void Write(const fs::path& file, const std::string& text) {
    Write(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string PromoJson(const std::string& title, const std::string& package) {
    return nlohmann::json{{"title", title},
                          {"description", title + ": one more game from our studio."},
                          {"clickURL", "market://details?id=" + package},
                          {"animateImage", true},
                          {"animateButton", true},
                          {"storeButton", true}}
        .dump();
}

}  // namespace

AdsEndToEndFixture::AdsEndToEndFixture() {
    FillContent();
    content::ContentServer::Settings settings;
    settings.content = contentFolder.Path();
    // Port 0 lets the system pick a free one, so BaseUrl is asked for only after Start.
    settings.port = 0;
    server = std::make_unique<content::ContentServer>(settings, [this](std::string_view line) {
        const std::lock_guard lock(logMutex);
        contentLog.push_back(RequestSummary(line));
    });
    if (!server->Start()) throw std::runtime_error("content server: " + server->Error());
    SetFeedBaseUrl(server->BaseUrl());
    app::SetUrlOpener([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
}

// The server is declared before the log and its mutex and so would be destroyed after them;
// stopping it here happens while both still exist.
AdsEndToEndFixture::~AdsEndToEndFixture() { server->Stop(); }

void AdsEndToEndFixture::TearDown() {
    QuitApp();
    // Nothing left on the worker may reach the next test (the menu's queue goes with the harness).
    Jobs::Drain();
    // Closes the connections curl keeps alive, so the server stops at once.
    WebClient::Shutdown();
}

void AdsEndToEndFixture::FillContent() {
    const fs::path root = contentFolder.Path();
    Write(root / "1-other" / "first.jpg", JpegOf(320, 240, 10));
    struct App {
        std::string package, title;
        int imageWidth, imageHeight, iconSide;
        uint8_t blue;
    };
    const App apps[] = {
        {Settings::PACKAGE_ID, kOwnTitle, kOwnImageWidth, kOwnImageHeight, kOwnIconSide, 60},
        {kOtherPackage, kOtherTitle, kOtherImageWidth, kOtherImageHeight, kOtherIconSide, 200},
    };
    for (const App& a : apps) {
        const fs::path folder = root / "promo" / a.package;
        Write(folder / "promo.json", PromoJson(a.title, a.package));
        Write(folder / "image.jpg", JpegOf(a.imageWidth, a.imageHeight, a.blue));
        Write(folder / "icon.png", PngOf(a.iconSide, a.blue));
    }
    Write(root / "ads" / "house-1.jpg", JpegOf(kHouseAdWidth, kHouseAdHeight, 120));
    Write(root / "ads" / "ads.json",
          nlohmann::json::array({{{"image", "house-1.jpg"}, {"clickURL", kHouseAdLink}}}).dump());
}

void AdsEndToEndFixture::StartApp() {
    if (game) throw std::runtime_error("the app is running already");
    // A new process would start a new SDK.
    sdk = std::make_shared<ads::HouseAdService>(server->BaseUrl() + "/");
    game.emplace(dataFolder.Path());
    // Set after the harness exists and before the menu scene loads, so the scene starts with this
    // service in place.
    ads::SetService(sdk);  // the game's own: it ends with the game
    game->Load("MainScene");
    game->Step();
}

void AdsEndToEndFixture::QuitApp() {
    // The game goes first, so the service outlives it; with nothing running both resets do
    // nothing, so a test may quit before TearDown does.
    game.reset();
    sdk.reset();
}

GameHarness& AdsEndToEndFixture::Game() {
    if (!game) throw std::runtime_error("the app is not running");
    return *game;
}

void AdsEndToEndFixture::StartPuzzle() {
    Game().CachePicture(12);
    Game().Load("GameScene");
    Game().Step();
}

bool AdsEndToEndFixture::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    return StepWhile([&] { return !condition(); }, maxFrames);
}

// Looks before it steps: a frame that says stop at once costs no step. With maxFrames 3 there are
// up to three steps and four looks, the last one after the final step; 0 means one look and no
// step.
bool AdsEndToEndFixture::StepWhile(const std::function<bool()>& frame, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (!frame()) return true;
        Game().Step();
        // The server and the worker run beside us: let them have the processor.
        std::this_thread::yield();
    }
    return !frame();
}

std::vector<std::string> AdsEndToEndFixture::ContentLog() const {
    const std::lock_guard lock(logMutex);
    return contentLog;
}

int AdsEndToEndFixture::Requests(const std::string& pathPrefix) const {
    int count = 0;
    // Counts on a copy, without the lock held. The match is by prefix: /promo also takes in
    // /promo/x/icon.png.
    for (const auto& line : ContentLog()) count += line.starts_with("GET " + pathPrefix);
    return count;
}

bool AdsEndToEndFixture::StepUntilRequested(const std::string& pathPrefix, int count) {
    return StepUntil([&] { return Requests(pathPrefix) >= count; });
}

void AdsEndToEndFixture::RemovePromo(const std::string& package) {
    fs::remove_all(fs::path(contentFolder.Path()) / "promo" / package);
}

std::string AdsEndToEndFixture::Fetch(const std::string& target) {
    const auto request = WebRequest::Get(server->BaseUrl() + target);
    if (!StepUntil([&] { return request->Done(); })) throw std::runtime_error("no answer for " + target);
    if (request->Failed()) throw std::runtime_error(target + ": " + request->Error());
    return request->Text();
}

int AdsEndToEndFixture::SavedCounter() {
    // A second store on the same file sees what has been written there, not what the game holds in
    // memory; -1 stands for no saved counter.
    SettingsStore fresh;
    fresh.Open(dataFolder.Path() + "/settings.db");
    return fresh.GetInt(keys::ADS_COUNTER, -1);
}
