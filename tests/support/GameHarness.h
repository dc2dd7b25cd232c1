#pragma once
#include <optional>
#include <string>

#include "platform/app/Engine.h"
#include "platform/app/SdlInput.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/core/Types.h"
#include "platform/image/Image.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/TempFolder.h"

// Runs the real engine headless: a fixed screen size, a virtual clock stepped
// frame by frame, injected pointer, wheel and back-key input, captured log
// lines, a temporary data folder with a real settings store.
class GameHarness {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    explicit GameHarness(int width = 1280, int height = 720);
    // The game started on a data folder that is already there, as it was left
    // (the folder stays afterwards).
    explicit GameHarness(std::string dataFolder, int width = 1280, int height = 720);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    eng::Engine& Engine() { return engine; }
    eng::World& World() { return engine.GetWorld(); }
    eng::SettingsStore& Store() { return store; }
    eng::LogCapture& Log() { return log; }
    const std::string& DataFolder() const { return folder; }

    void Load(const std::string& scene);
    void Step(int frames = 1, float dt = FRAME);
    void StepSeconds(float seconds, float dt = FRAME);
    // The wall-clock time of the slowest Step frame since the last reset (or the start):
    // a frame that waited on the network or the disk shows up here.
    void ResetLongestFrame() { longestFrame = 0; }
    double LongestFrameSeconds() const { return longestFrame; }
    // Whether the last frame would have been drawn in a window (it showed something new), and
    // how many Step frames would have been since the last reset.
    bool FrameDrawn() const { return engine.LastFrameDrawn(); }
    void ResetDrawnFrames() { drawnFrames = 0; }
    int DrawnFrames() const { return drawnFrames; }
    // Seconds of game time until the frame loop would wake without input (infinity: never).
    double SecondsUntilNextFrame() const;

    // Input for the next frame, in screen pixels (origin bottom-left).
    void PointerDown(eng::Vec2 screen);
    void PointerMove(eng::Vec2 screen);
    void PointerUp(eng::Vec2 screen);
    void Wheel(float amount);
    void Back();
    // A key or pad step for the next frame (arrows, Enter, Tab as the window would pass them on).
    void Nav(eng::NavKey key);
    // An event from SDL (a finger, a key, the window minimised or hidden, the app sent to the
    // background...), turned into input as the window turns it, with the window as large in
    // points as the screen is in pixels.
    void SdlEvent(const union SDL_Event& event);
    // A finger on the screen through SDL's touch events (screen pixels, origin bottom-left).
    void FingerDown(eng::Vec2 screen, int64_t finger = 1);
    void FingerMove(eng::Vec2 screen, int64_t finger = 1);
    void FingerUp(eng::Vec2 screen, int64_t finger = 1);
    // Puts a finger down at `from`, moves it in `steps` frames to `to`, lifts it there.
    void FingerDrag(eng::Vec2 from, eng::Vec2 to, int steps = 8);
    // The window loses the focus; a file is dropped onto it.
    void Background();
    void DropFile(const std::string& path);
    // Press, one frame, release, one frame.
    void Tap(eng::Vec2 screen);
    // Presses at `from`, moves in `steps` frames to `to`, releases there.
    void Drag(eng::Vec2 from, eng::Vec2 to, int steps = 8);

    eng::Vec2 ScreenOf(const eng::Vec3& world) const;
    eng::Vec2 ScreenOfUi(const std::string& objectName);  // centre of a UI object on screen
    eng::SceneObject& Object(const std::string& name);   // any object by name (active or not)

    template <class T>
    T& Logic() {
        T* found = World().FindPart<T>();
        if (!found) throw std::runtime_error("no such logic object in the scene");
        return *found;
    }

    // Puts a generated picture into the cache and selects it with a piece count.
    std::string CachePicture(int pieces, int width = 400, int height = 300);
    std::string CachePicture(int pieces, const eng::Image& picture);
    // The same with a picture file (a generated one when the file does not decode).
    std::string CacheOwnPicture(int pieces, const std::string& file);

private:
    void Start(int width, int height);
    std::string CacheAs(const std::string& key, const eng::Image& picture, int pieces);
    eng::EngineContext context;  // first made, last gone: everything below reaches it
    std::optional<eng::TempFolder> temp;
    std::string folder;
    eng::LogCapture log;
    eng::SettingsStore store;
    eng::Engine engine;
    eng::InputState input;
    eng::SdlInput sdlInput;
    double longestFrame = 0;
    int drawnFrames = 0;
};
