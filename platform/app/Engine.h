#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/input/Input.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/World.h"
#include "platform/ui/UiInput.h"

namespace eng {

class RenderBackend;

// Runs frames in the fixed order of the engine: input; Start of new behaviours;
// Update; tasks whose wait is over; draw; end-of-frame tasks; destroys; scene switch.
// A frame is drawn only when its draw list differs from the last one drawn, and the engine
// tells the frame loop when the next frame is due, so the loop can sleep in between.
class Engine {
public:
    // Without a backend the engine runs headless at the screen size set with SetScreenSize.
    explicit Engine(RenderBackend* backend = nullptr);
    ~Engine();

    World& GetWorld() { return world; }
    // A new target holds nothing yet: its first frame is drawn whole.
    void SetBackend(RenderBackend* value) {
        backend = value;
        redrawRequested = true;
    }
    void SetScreenSize(float width, float height);

    // The sound output is opened on the worker once the first frame has been presented, not
    // before (the desktop's runner): streams wait for it. Before the first scene loads.
    void OpenAudioAfterFirstFrame();

    // Loads a scene at once (the first one); later switches go through LoadScene requests.
    void LoadScene(const std::string& sceneName);
    // Asked before each requested scene switch (the browser's: has what the scene reads been
    // fetched yet?). Wait keeps the request for a later frame; Drop forgets it and the scene
    // stays. Without a check every switch goes ahead.
    enum class SceneSwitch { Go, Wait, Drop };
    void SetSceneCheck(std::function<SceneSwitch(const std::string&)> check) { sceneCheck = std::move(check); }
    // One frame that lasted `deltaSeconds`.
    void Frame(float deltaSeconds, const InputState& raw);
    // The player closes the app: the scene may keep what it must before it goes.
    void Quit();

    // Whether the last frame was drawn (headless: would have been).
    bool LastFrameDrawn() const { return lastFrameDrawn; }
    // The next frame is drawn whatever it shows (the window's content was lost, a screenshot is due).
    void RequestRedraw() { redrawRequested = true; }
    // The game time at which the next frame is due if no input comes first: now while anything
    // moves or waits for a frame, NextTick::NEVER when nothing waits at all.
    double NextFrameDue() const;

private:
    void FitCanvases();
    void FollowVisibility(bool unseen);
    void DrawIfChanged();
    void AskForServicePolls() const;
    void FeedStreams() const;

    World world;
    UiInput ui;
    SceneRenderer renderer;
    RenderBackend* backend = nullptr;
    std::function<SceneSwitch(const std::string&)> sceneCheck;
    DrawList drawList;  // this frame's, kept for its storage
    uint64_t drawnHash = 0;
    bool redrawRequested = true;
    bool lastFrameDrawn = false;
    bool pointerHeld = false;   // a held press may act every frame (the panel's arrows)
    bool settling = false;      // the frame's last phases changed something the next frame shows
    bool unseen = false;        // the player can't see the window: nothing is drawn, the sound holds
    bool framePresented = false;  // a frame has been drawn since the engine began
    std::shared_ptr<bool> audioReady;  // set: the output opens after the first frame, true once tried
};

}  // namespace eng
