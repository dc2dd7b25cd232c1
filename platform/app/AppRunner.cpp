#include "platform/app/AppRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/app/AppServices.h"
#include "platform/app/AppStartup.h"
#include "platform/app/Engine.h"
#include "platform/app/FirstFrame.h"
#include "platform/app/FramePacer.h"
#include "platform/app/SdlWindow.h"
#include "platform/app/Visibility.h"
#include "platform/app/WindowIcon.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPolicy.h"
#include "platform/input/NavEvents.h"
#include "platform/net/WebClient.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"

namespace eng {
namespace {

double Seconds(Uint64 from, Uint64 to) { return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency()); }

constexpr double UNSEEN_FRAME_INTERVAL = 0.1;
// Big enough for a sharp task bar on a high-density screen; the window manager scales it down.
constexpr int WINDOW_ICON_SIZE = 128;

double Now() { return Seconds(0, SDL_GetPerformanceCounter()); }

// Starts the input's frame and sleeps until the next frame is due or input comes (and one
// display refresh has passed since the last frame began). Returns the seconds spent asleep.
double WaitForFrame(SdlWindow& window, const FramePacer& pacer, InputState& input, double lastStart,
                    double untilDue) {
    input.BeginFrame();
    double slept = 0;
    bool came = false;
    for (;;) {
        const double now = Now();
        const double wait = pacer.WaitBefore(now, lastStart, untilDue, came);
        if (wait <= 0) break;
        if (pacer.WaitBefore(now, lastStart, untilDue, true) >= wait) {
            // No input can bring the frame sooner (some has come, or a drag's frame is due as soon
            // as it may be): sleep it out rather than wake for each of a mouse's thousand motions
            // a second. What comes meanwhile is taken below.
            SDL_Delay(static_cast<Uint32>(std::ceil(std::min(wait, 1.0) * 1000.0)));
        } else {
            came = window.WaitInput(input, wait) || came;
        }
        slept += Now() - now;
    }
    window.WaitInput(input, 0);  // what came meanwhile
    return slept;
}

}  // namespace

int RunApp(const AppOptions& options, const std::function<void()>& registerTypes) {
    const Uint64 launched = SDL_GetPerformanceCounter();
    ReturnLargeBlocksToTheSystem();
    // The game's services live as long as this run; the engine, the store and the preparing
    // thread all reach them through it.
    EngineContext context;
    DataFolder::SetPath(PersistentFolder(options));
    SettingsStore store;
    // While the window and its renderer are made, another thread does what needs neither: opens
    // the settings store, lets the game prepare its first scene (a picture to make, the network
    // library to load), decodes the scene's pictures and the window's icon. Nothing else touches
    // these until it is joined. The sound output waits for the first frame on screen (the engine
    // opens it on the worker then: a sound server may take its time).
    std::vector<std::shared_ptr<Texture>> prefetched;
    IconPicture icon;
    std::thread preparing([&prefetched, &icon, &store, &options] {
        OpenSettingsStore(store);
        PrepareAppFirstScene(options);
        prefetched = Resources::PrefetchSceneTextures(options.firstScene);
        if (!options.appId.empty())
            icon = LoadWindowIcon(HicolorIconFiles(Resources::Roots(), options.appId, WINDOW_ICON_SIZE));
        SDL_TLSCleanup();  // SDL keeps per-thread state (its error text) that only its own threads free
    });
    const auto giveUp = [&preparing] {
        preparing.join();
        Prefs::Attach(nullptr);
        AudioDevice::Shutdown();
        return 1;
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        LogError(std::string("Cannot start the video system: ") + SDL_GetError());
        return giveUp();
    }
    auto window = SdlWindow::Create(options.title, options.width, options.height);
    auto backend = window ? SdlRenderBackend::ForWindow(window->Handle()) : nullptr;
    if (!backend) return giveUp();
    preparing.join();
    SetWindowIcon(window->Handle(), icon);
    icon.reset();
    registerTypes();

    int exitCode = 0;
    {
        Engine engine(backend.get());
        engine.OpenAudioAfterFirstFrame();
        FirstFrame::After(OpenGamePads);
        // The music's own output opens its device with the first track, after the first frame.
        MusicOutput::Enable(MusicOutput::Mode::Device);
        try {
            engine.LoadScene(options.firstScene);
        } catch (const std::exception& e) {
            LogError(e.what());
            exitCode = 1;
        }
        prefetched.clear();  // the scene holds what it uses
        InputState input;
        // A little under the display's interval: where vsync works, the present already waits for
        // the refresh, and waiting the full interval on top would now and then miss one.
        const double refresh = 0.9 * window->RefreshInterval();
        FramePacer pacer(refresh);
        // A run of a fixed number of frames (screenshots, start-up timing) never sleeps.
        const bool paced = options.exitAfterFrames <= 0;
        double lastStart = Now();
        double untilDue = 0;
        for (int frame = 0; exitCode == 0; ++frame) {
            const double slept = paced ? WaitForFrame(*window, pacer, input, lastStart, untilDue) : 0;
            if (!paced) window->PollInput(input);
            if (options.scriptedInput) options.scriptedInput(frame, input);
            if (input.quitRequested || app::QuitRequested()) {
                engine.Quit();
                break;
            }
            const bool last = options.exitAfterFrames > 0 && frame + 1 >= options.exitAfterFrames;
            if (last && !options.screenshotPath.empty()) engine.RequestRedraw();
            const double start = Now();
            // Time asleep counts in full; a stall in the frame's own work (a load) counts as 0.1 s at most.
            const float dt = static_cast<float>(std::min(start - lastStart, slept + 0.1));
            lastStart = start;
            try {
                engine.Frame(frame == 0 ? 0.0f : dt, input);
            } catch (const std::exception& e) {
                LogError(e.what());
                exitCode = 1;
            }
            untilDue = engine.NextFrameDue() - Clock::Time();
            // Out of sight, what still runs (a motion ending, a download) runs at a few frames a second.
            pacer.SetMinimumInterval(Visibility::Seen() ? refresh : UNSEEN_FRAME_INTERVAL);
            if (frame == 0 && options.exitAfterFrames > 0)
                std::printf("first frame presented after %.1f ms\n", Seconds(launched, SDL_GetPerformanceCounter()) * 1000.0);
            if (last) {
                if (!options.screenshotPath.empty() && !backend->SavePng(options.screenshotPath)) exitCode = 1;
                break;
            }
        }
    }
    CloseAppServices(store);
    backend.reset();
    window.reset();
    SDL_Quit();
    return exitCode;
}

}  // namespace eng
