// The browser's frame loop: the browser calls one frame per animation frame and nothing may
// block, so the desktop's start-up thread becomes the first few callbacks, the worker's jobs
// run in slices (platform/core/Jobs), and where the desktop sleeps until the next frame is due
// the loop pauses, woken by input, a timer at the due time, or a download's progress.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/app/AppRunner.h"
#include "platform/app/AppServices.h"
#include "platform/app/AppStartup.h"
#include "platform/app/Engine.h"
#include "platform/app/SdlWindow.h"
#include "platform/app/WebLoop.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/net/WebClient.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/Texture.h"
#include "platform/resources/DeferredResources.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/WebStorage.h"

namespace eng {
namespace {

// Out of sight the browser stops animation frames; what still runs (a motion ending, a
// download, the save on hiding) runs on a timer at a few frames a second.
constexpr int UNSEEN_FRAME_MS = 100;
// A running download is checked this often for its time-outs even when nothing else moves.
constexpr double REQUEST_CHECK_SECONDS = 0.25;

enum class Phase { LoadingStorage, Services, Prepare, Window, Scene, Running, Stopped };

struct WebApp {
    EngineContext context;  // the page's one game: what it reaches for the page's life
    AppOptions options;
    std::function<void()> registerTypes;
    SettingsStore store;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlRenderBackend> backend;
    std::unique_ptr<Engine> engine;
    std::vector<std::shared_ptr<Texture>> prefetched;
    InputState input;
    Phase phase = Phase::LoadingStorage;
    int frame = 0;
    double lastStart = 0;
    double refresh = 1.0 / 60.0;
    bool resting = false;
    double restStart = 0;
    double rested = 0;  // seconds paused since the last frame began
    int wakeTimer = 0;
    bool unseenTiming = false;
    bool deferredStarted = false;
};

WebApp* game = nullptr;  // the page's one game

std::vector<std::string> SceneResources(const AppOptions& options, const std::string& scene) {
    return options.sceneResources ? options.sceneResources(scene) : std::vector<std::string>{};
}

double Now() { return emscripten_get_now() / 1000.0; }

void Wake() {
    if (!game || !game->resting) return;
    game->resting = false;
    game->rested += Now() - game->restStart;
    if (game->wakeTimer) emscripten_clear_timeout(game->wakeTimer);
    game->wakeTimer = 0;
    emscripten_resume_main_loop();
}

void OnWakeTimer(void*) {
    if (game) game->wakeTimer = 0;
    Wake();
}

// Pauses the loop until input or the next due frame (`seconds` from now, infinity: none).
void Rest(double seconds) {
    game->resting = true;
    game->restStart = Now();
    emscripten_pause_main_loop();
    if (std::isfinite(seconds)) game->wakeTimer = emscripten_set_timeout(OnWakeTimer, std::max(0.0, seconds) * 1000.0, nullptr);
}

// Every SDL event wakes the loop: its frame handles the event.
int WatchEvents(void*, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT &&
        (event->window.event == SDL_WINDOWEVENT_HIDDEN || event->window.event == SDL_WINDOWEVENT_SHOWN)) {
        const bool unseen = event->window.event == SDL_WINDOWEVENT_HIDDEN;
        if (game && unseen != game->unseenTiming) {
            game->unseenTiming = unseen;
            if (unseen) {
                emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, UNSEEN_FRAME_MS);
            } else {
                emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
            }
            // The callback already asked for never comes while hidden (an animation frame):
            // asked for again, the new way.
            if (!game->resting) {
                emscripten_pause_main_loop();
                emscripten_resume_main_loop();
            }
        }
    }
    Wake();
    return 0;
}

void Stop(int exitCode) {
    game->phase = Phase::Stopped;
    emscripten_cancel_main_loop();
    SDL_DelEventWatch(WatchEvents, nullptr);
    game->engine.reset();
    CloseAppServices(game->store);
    WebStorage::Flush();
    game->backend.reset();
    game->window.reset();
    LogInfo(exitCode == 0 ? "The game has ended." : "The game has stopped on an error.");
}

// The player leaves (the back key on the menu): the scene keeps what it must, and the page
// decides where to go (Module.leave); the runtime is not ended, a page cannot close itself.
EM_JS(void, jigsaw_leave, (), {
    if (Module['leave']) Module['leave']();
});

void RunFrame() {
    WebApp& a = *game;
    a.window->PollInput(a.input);
    if (a.input.quitRequested || app::QuitRequested()) {
        a.engine->Quit();
        app::ResetQuit();
        a.input.quitRequested = false;
        jigsaw_leave();
    }
    const double start = Now();
    // Time paused counts in full; a stall in the frame's own work (a load) counts as 0.1 s at most.
    const float dt = static_cast<float>(std::min(start - a.lastStart, a.rested + 0.1));
    a.lastStart = start;
    a.rested = 0;
    Jobs::HoldWhileTouching(a.input.pointerHeld);
    try {
        a.engine->Frame(a.frame == 0 ? 0.0f : dt, a.input);
    } catch (const std::exception& e) {
        LogError(e.what());
        return Stop(1);
    }
    ++a.frame;
    // The menu is on screen: what it did not need comes now, behind it.
    if (!a.deferredStarted && a.engine->LastFrameDrawn()) {
        a.deferredStarted = true;
        DeferredResources::FetchAll();
    }
    if (Jobs::Pending() > 0 && !a.input.pointerHeld) return;  // the next frame runs the next slice
    double untilDue = a.engine->NextFrameDue() - Clock::Time();
    if (WebClient::Outstanding() > 0) untilDue = std::min(untilDue, REQUEST_CHECK_SECONDS);
    if (untilDue > a.refresh) Rest(untilDue);
}

// A hidden page gets no more animation frames, and may be killed without another word: the
// frame that sees it hidden (pausing and saving as the desktop does for a window out of sight)
// runs at once, from the browser's event. SDL's own handler, registered first, has queued the
// window event that frame reads.
void RunUnseenFrameNow() {
    if (!game || game->phase != Phase::Running) return;
    Wake();
    RunFrame();
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) RunUnseenFrameNow();
    return EM_FALSE;
}

EM_JS(void, jigsaw_listen_pagehide, (), {
    window.addEventListener('pagehide', function() { _jigsaw_page_hidden(); });
});

// The desktop's start-up thread's steps, then the frames. The steps run back to back in one
// callback: before the first frame nothing else is on screen to keep moving, and a step per
// animation frame only added a frame's wait to each.
void Tick() {
    WebApp& a = *game;
    switch (a.phase) {
        case Phase::LoadingStorage:
            Rest(INFINITY);  // woken when the saved data is in
            return;
        case Phase::Services:
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                LogError(std::string("Cannot start the video system: ") + SDL_GetError());
                return Stop(1);
            }
            OpenAppServices(a.store);
            a.phase = Phase::Prepare;
            return Tick();
        case Phase::Prepare:
            PrepareAppFirstScene(a.options);
            a.phase = Phase::Window;
            return Tick();
        case Phase::Window: {
            // The window takes the canvas's size on the page (CSS pixels; SDL multiplies by the
            // device pixel ratio and follows resizes).
            double cssWidth = 0;
            double cssHeight = 0;
            emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
            const int width = cssWidth >= 1 ? static_cast<int>(cssWidth) : a.options.width;
            const int height = cssHeight >= 1 ? static_cast<int>(cssHeight) : a.options.height;
            // The renderer draws in order, without depth: a depth buffer would only be cleared
            // with every frame the browser composites.
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            a.window = SdlWindow::Create(a.options.title, width, height);
            a.backend = a.window ? SdlRenderBackend::ForWindow(a.window->Handle()) : nullptr;
            if (!a.backend) return Stop(1);
            a.prefetched = Resources::PrefetchSceneTextures(a.options.firstScene);
            a.phase = Phase::Scene;
            return Tick();
        }
        case Phase::Scene:
            // A first scene that reads a resource not fetched yet waits for it (one that cannot
            // be fetched fails as it loads, with the resource's name).
            if (DeferredResources::NeedAll(SceneResources(a.options, a.options.firstScene)) ==
                DeferredResources::State::Waiting) {
                Rest(INFINITY);  // woken when it is in
                return;
            }
            a.registerTypes();
            a.engine = std::make_unique<Engine>(a.backend.get());
            a.engine->SetSceneCheck([&a](const std::string& scene) {
                switch (DeferredResources::NeedAll(SceneResources(a.options, scene))) {
                    case DeferredResources::State::Ready:
                        return Engine::SceneSwitch::Go;
                    case DeferredResources::State::Waiting:
                        return Engine::SceneSwitch::Wait;
                    case DeferredResources::State::Unavailable:
                        break;
                }
                LogError("Cannot open " + scene + ": what it needs could not be fetched; staying");
                return Engine::SceneSwitch::Drop;
            });
            try {
                a.engine->LoadScene(a.options.firstScene);
            } catch (const std::exception& e) {
                LogError(e.what());
                return Stop(1);
            }
            a.prefetched.clear();  // the scene holds what it uses
            SDL_AddEventWatch(WatchEvents, nullptr);
            emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
            jigsaw_listen_pagehide();
            a.lastStart = Now();
            a.phase = Phase::Running;
            return RunFrame();
        case Phase::Running:
            return RunFrame();
        case Phase::Stopped:
            return;
    }
}

void OnStorageLoaded() {
    if (game->phase != Phase::LoadingStorage) return;
    // Now that the folder holds what was saved: the folder's start-up clean-up runs on it.
    DataFolder::SetPath(DataFolder::Path());
    DeferredResources::Start(DataFolder::Path());
    game->phase = Phase::Services;
    Wake();
}

EM_JS(char*, jigsaw_content_base, (), {
    var base = Module['feedBase'] || (location.origin + '/');
    var size = lengthBytesUTF8(base) + 1;
    var text = _malloc(size);
    stringToUTF8(base, text, size);
    return text;
});

}  // namespace

void WakeWebLoop() { Wake(); }

std::string WebContentBase() {
    char* text = jigsaw_content_base();
    std::string base = text;
    std::free(text);
    return base;
}

int RunApp(const AppOptions& options, const std::function<void()>& registerTypes) {
    // Lives as long as the page: the browser's loop keeps calling it after main has gone.
    game = new WebApp;
    game->options = options;
    game->registerTypes = registerTypes;
    DataFolder::SetPath(PersistentFolder(options));
    // The one wait of the start-up: the saved data comes in from the browser's store before
    // anything reads the folder. The loop starts at once and rests until then.
    WebStorage::Mount(DataFolder::Path(), OnStorageLoaded);
    // Never returns: main's frame stays alive under the loop (and its locals with it).
    emscripten_set_main_loop(Tick, 0, 1);
    return 0;
}

}  // namespace eng

extern "C" {
// For the page: wakes the loop (e.g. after it changed the canvas size).
EMSCRIPTEN_KEEPALIVE void jigsaw_wake() { eng::WakeWebLoop(); }

// The page goes away (closed, navigated, put in the back-forward cache), possibly without a
// visibility change first: the game sees its window hidden and saves.
EMSCRIPTEN_KEEPALIVE void jigsaw_page_hidden() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_HIDDEN;
    SDL_PushEvent(&event);
    eng::RunUnseenFrameNow();
}
}
