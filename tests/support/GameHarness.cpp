/*
 * Drives the engine from a test, one frame at a time and without a window. The pointer, wheel and
 * key methods only write into a pending input state; the game sees it when Step hands it to the
 * engine. SDL and finger events reach that same state through the SDL translation, while Tap, Drag
 * and FingerDrag alternate such input with Step calls. The caching methods work on files and saved
 * preferences instead and run no frame.
 */
#include "support/GameHarness.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "app/GameRegistry.h"
#include "config/ChosenCredit.h"
#include "config/PictureCache.h"
#include "config/StoredKeys.h"
#include "platform/app/Screen.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/image/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

// The static's initialiser runs on the first call in the process, so later harnesses skip it.
// Shutdown is left to process exit because the audio device is shared by all the games started
// here.
void OnceForTheProcess() {
    static const bool ready = [] {
        AudioDevice::Init();
        std::atexit([] { AudioDevice::Shutdown(); });
        RegisterGameTypes();
        return true;
    }();
    (void)ready;
}

}  // namespace

// The folder path is copied from temp, which works because temp is declared, and so built, before
// folder.
GameHarness::GameHarness(int width, int height) : temp(std::in_place), folder(temp->Path()) { Start(width, height); }

GameHarness::GameHarness(std::string dataFolder, int width, int height) : folder(std::move(dataFolder)) {
    Start(width, height);
}

void GameHarness::Start(int width, int height) {
    OnceForTheProcess();
    // An earlier test in this process may have closed the shared device; every
    // game starts with sound. A no-op while it is open.
    AudioDevice::Init();
    // A fixed seed makes each game draw the same random sequence, whichever tests ran before it.
    SeedRandom(12345);
    DataFolder::SetPath(folder);
    store.Open(folder + "/settings.db");
    Prefs::Attach(&store);
    engine.SetScreenSize(static_cast<float>(width), static_cast<float>(height));
}

// The destructor body runs before any member is destroyed, so objects being unloaded can still
// reach the store, the engine and the context.
GameHarness::~GameHarness() {
    World().UnloadAll();
}

void GameHarness::Load(const std::string& scene) { engine.LoadScene(scene); }

void GameHarness::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame(dt, input);
        // Comes after the frame, because input queued between two Step calls must still be there
        // when the engine reads it.
        input.BeginFrame();
        if (engine.LastFrameDrawn()) ++drawnFrames;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        longestFrame = std::max(longestFrame, took.count());
    }
}

double GameHarness::SecondsUntilNextFrame() const { return engine.NextFrameDue() - Clock::Time(); }

void GameHarness::StepSeconds(float seconds, float dt) {
    // Rounds up to whole frames: 0.41 s at 1/60 s is 24.6, so 25 frames. The small subtraction
    // keeps a quotient that float rounding left just above a whole number from costing an extra
    // frame.
    const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    Step(frames, dt);
}

void GameHarness::PointerDown(Vec2 screen) {
    input.pointerDown = true;
    input.pointerHeld = true;
    input.pointerPosition = screen;
    input.pointerStill = false;
    input.pointerLift = 0;
}

void GameHarness::PointerMove(Vec2 screen) { input.pointerPosition = screen; }

void GameHarness::PointerUp(Vec2 screen) {
    input.pointerUp = true;
    input.pointerHeld = false;
    input.pointerPosition = screen;
}

// Replaces the amount instead of adding to it: of two calls before the same Step, the last one
// counts.
void GameHarness::Wheel(float amount) { input.wheel = amount; }

void GameHarness::Back() { input.backDown = true; }

// Keys queue up, so several calls before one Step reach the same frame in the order they were
// made.
void GameHarness::Nav(NavKey key) { input.nav.push_back(key); }

void GameHarness::SdlEvent(const SDL_Event& event) {
    const Vec2 size(Screen::Width(), Screen::Height());
    sdlInput.Apply(event, input, size, size);
}

namespace {

SDL_Event FingerEvent(Uint32 type, Vec2 screen, int64_t finger) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = screen.x / Screen::Width();
    // SDL gives touch positions as fractions of the window with y running down, so y is flipped:
    // on a 1280 by 720 screen, (320, 180) becomes (0.25, 0.75).
    e.tfinger.y = 1.f - screen.y / Screen::Height();
    e.tfinger.pressure = 1;
    return e;
}

}  // namespace

void GameHarness::FingerDown(Vec2 screen, int64_t finger) { SdlEvent(FingerEvent(SDL_FINGERDOWN, screen, finger)); }

void GameHarness::FingerMove(Vec2 screen, int64_t finger) { SdlEvent(FingerEvent(SDL_FINGERMOTION, screen, finger)); }

void GameHarness::FingerUp(Vec2 screen, int64_t finger) { SdlEvent(FingerEvent(SDL_FINGERUP, screen, finger)); }

void GameHarness::FingerDrag(Vec2 from, Vec2 to, int steps) {
    FingerDown(from);
    Step();
    for (int i = 1; i <= steps; ++i) {
        FingerMove(from + (to - from) * (static_cast<float>(i) / steps));
        Step();
    }
    FingerUp(to);
    Step();
}

void GameHarness::Background() { input.backgrounded = true; }

void GameHarness::DropFile(const std::string& path) { input.droppedFiles.push_back(path); }

void GameHarness::Tap(Vec2 screen) {
    PointerDown(screen);
    Step();
    // The frame before this keeps press and release apart; without it both would arrive in one
    // frame.
    PointerUp(screen);
    Step();
}

void GameHarness::Drag(Vec2 from, Vec2 to, int steps) {
    PointerDown(from);
    Step();
    // Counting from 1 makes the last move land exactly on the target, so the release adds no
    // movement. From x 100 to 180 in 8 steps the pointer goes 110, 120 and so on to 180, which
    // takes 10 frames with press and release.
    for (int i = 1; i <= steps; ++i) {
        PointerMove(from + (to - from) * (static_cast<float>(i) / steps));
        Step();
    }
    PointerUp(to);
    Step();
}

// Needs a main camera, so load a scene that has one first. The depth is dropped.
Vec2 GameHarness::ScreenOf(const Vec3& world) const {
    const Vec3 s = Camera::Main()->WorldToScreen(world);
    return {s.x, s.y};
}

Vec2 GameHarness::ScreenOfUi(const std::string& objectName) {
    for (const UiElement& e : CollectUi(World()))
        if (e.object->Name() == objectName) return {e.screenRect.x + e.screenRect.w / 2, e.screenRect.y + e.screenRect.h / 2};
    throw std::runtime_error("no UI object " + objectName + " on screen");
}

SceneObject& GameHarness::Object(const std::string& name) {
    SceneObject* o = World().FindAnyByName(name);
    if (!o) throw std::runtime_error("no object " + name);
    return *o;
}

// The picture file is written before the preferences that select it. Clearing the credit keeps one
// from an earlier choice from staying with this picture, and the final save puts the selection
// into the store's file.
std::string GameHarness::CacheAs(const std::string& key, const Image& picture, int pieces) {
    files::WriteAllAtomic(PictureCachePath(key), *EncodeJpeg(picture, PICTURE_CACHE_QUALITY));
    Prefs::SetString(keys::IMAGE, key);
    StoreChosenCredit(std::nullopt);
    Prefs::SetInt(keys::SIZE, pieces);
    Prefs::Save();
    return key;
}

// A file that cannot be read and one that does not decode both fall back to the generated picture,
// which has a different key. Use the returned key instead of assuming one.
std::string GameHarness::CacheOwnPicture(int pieces, const std::string& file) {
    const auto bytes = files::ReadAll(file);
    const auto image = bytes ? DecodeImage(*bytes) : std::nullopt;
    if (!image) return CachePicture(pieces);
    return CacheAs("FEDCBA9876543210FEDCBA9876543210", *image, pieces);
}

std::string GameHarness::CachePicture(int pieces, int width, int height) {
    return CachePicture(pieces, GradientPicture(width, height, 128));
}

std::string GameHarness::CachePicture(int pieces, const Image& picture) {
    return CacheAs("0123456789ABCDEF0123456789ABCDEF", picture, pieces);
}
