#include "platform/app/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdService.h"
#include "platform/app/FirstFrame.h"
#include "platform/app/Screen.h"
#include "platform/app/Visibility.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Jobs.h"
#include "platform/net/WebClient.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/DrawList.h"
#include "platform/resources/Resources.h"
#include "platform/task/NextTick.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace eng {
namespace {

// Work in flight on other threads or sockets is looked at about once a display frame.
constexpr double SERVICE_POLL = 1.0 / 60.0;

}  // namespace

// The clock starts at zero and the player sees the game in the context the runner made for it.
Engine::Engine(RenderBackend* renderBackend) : backend(renderBackend) {}

Engine::~Engine() {
    world.UnloadAll();
    FollowVisibility(false);
}

void Engine::SetScreenSize(float width, float height) { Screen::Set(width, height); }

void Engine::OpenAudioAfterFirstFrame() {
    audioReady = std::make_shared<bool>(false);
    FirstFrame::After([ready = audioReady] {
        // Effects handed over after this decode after it on the one worker, and find it open.
        Jobs::Submit([] { AudioDevice::Init(); }, [ready] { *ready = true; });
    });
}

void Engine::LoadScene(const std::string& sceneName) {
    world.SwitchScene(sceneName, Resources::LoadSceneObjects(sceneName));
}

void Engine::Quit() { world.NotifyAppQuit(); }

void Engine::FitCanvases() {
    const UiRegistry& ui = world.Registered<UiRegistry>();
    for (Part* part : ui.layouts) {
        if (auto* canvas = PartAs<Canvas>(part)) canvas->Fit();
        if (auto* grid = PartAs<GridLayout>(part)) grid->Apply();
    }
    for (ScrollView* view : ui.scrollViews) view->Apply();
}

void Engine::Frame(float deltaSeconds, const InputState& raw) {
    Clock::Advance(deltaSeconds);
    NextTick::Clear();
    FirstFrame::RunWaiting();
    pointerHeld = raw.pointerHeld;
    if (raw.exposed) redrawRequested = true;
    // Out of sight (minimised, hidden, a phone's home screen) or out of focus: the scene keeps what it must.
    const bool wentAway = (raw.Unseen() && !unseen) || raw.backgrounded;
    FollowVisibility(raw.Unseen());
    if (backend) Screen::Set(static_cast<float>(backend->Width()), static_cast<float>(backend->Height()));
    FitCanvases();
    WebClient::Poll();
    Jobs::Poll();
    FeedStreams();
    ads::PollService();
    InputState frameInput = raw;
    if (frameInput.backDown && ads::TakeBackKey()) frameInput.backDown = false;
    Input::Set(ui.Process(world, frameInput));
    world.StartNewBehaviours();
    if (wentAway) world.NotifyAppBackground();
    world.UpdateBehaviours();
    world.ResumeTasks(false);
    DrawIfChanged();
    // Motions step after the draw: what they move shows in the next frame, which must come.
    settling = world.ResumeTasks(true);
    world.ApplyDestroys();
    if (!world.PendingScene().empty()) {
        const std::string next = world.PendingScene();
        const SceneSwitch go = sceneCheck ? sceneCheck(next) : SceneSwitch::Go;
        if (go == SceneSwitch::Go) {
            LoadScene(next);
            settling = true;
        } else if (go == SceneSwitch::Drop) {
            world.RequestScene("");
        }
    }
    AskForServicePolls();
}

// The music waits for the first frame on screen, so it never delays it, and for the output
// opened after it, then stays ahead of the speaker by a few buffers: the loop wakes for it about
// once a buffer.
void Engine::FeedStreams() const {
    const double within = AudioSource::ServiceStreams(framePresented && (!audioReady || *audioReady));
    if (std::isfinite(within)) NextTick::Within(within);
}

void Engine::FollowVisibility(bool nowUnseen) {
    if (nowUnseen == unseen) return;
    unseen = nowUnseen;
    Visibility::Set(!unseen);
    AudioDevice::SetPaused(unseen);
    // What the window showed may be gone by the time it comes back.
    if (!unseen) redrawRequested = true;
}

// The frame's draw list is built once; it is presented when its hash differs from the last one
// presented, whatever changed it: a setter, a field written directly, a picture that arrived.
void Engine::DrawIfChanged() {
    lastFrameDrawn = false;
    if (unseen) return;
    BuildDrawList(world, Screen::Width(), Screen::Height(), drawList);
    const uint64_t hash = drawList.Hash();
    lastFrameDrawn = redrawRequested || hash != drawnHash;
    if (!lastFrameDrawn) return;
    redrawRequested = false;
    framePresented = true;
    FirstFrame::Presented();
    drawnHash = hash;
    if (backend) renderer.Draw(drawList, *backend);
}

void Engine::AskForServicePolls() const {
    if (Jobs::Pending() > 0 || WebClient::Outstanding() > 0) NextTick::Within(SERVICE_POLL);
}

double Engine::NextFrameDue() const {
    if (redrawRequested || pointerHeld || settling) return Clock::Time();
    return std::min(NextTick::Due(), world.NextWakeTime());
}

}  // namespace eng
