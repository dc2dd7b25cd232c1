#pragma once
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
class Engine {
public:
    // Without a backend the engine runs headless at the screen size set with SetScreenSize.
    explicit Engine(RenderBackend* backend = nullptr);
    ~Engine();

    World& GetWorld() { return world; }
    void SetBackend(RenderBackend* value) { backend = value; }
    void SetScreenSize(float width, float height);

    // Loads a scene at once (the first one); later switches go through LoadScene requests.
    void LoadScene(const std::string& sceneName);
    // One frame that lasted `deltaSeconds`.
    void Frame(float deltaSeconds, const InputState& raw);

private:
    void FitCanvases();

    World world;
    UiInput ui;
    SceneRenderer renderer;
    RenderBackend* backend = nullptr;
};

}  // namespace eng
