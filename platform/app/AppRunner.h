#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

struct AppOptions {
    std::string title = "Jigsaw";
    std::string organisation = "PebblePine";
    std::string application = "JigsawTrails";
    std::string firstScene;
    std::string appId;  // the desktop's name of the game: the window shows its hicolor icon (empty: none)
    int width = 1280;
    int height = 720;
    std::string dataFolder;      // empty: the platform's persistent data folder
    int exitAfterFrames = 0;     // 0: run until the window closes
    std::string screenshotPath;  // saved after the last frame when exitAfterFrames is set
    // Scripted pointer input for screenshots: press, drag and release along a path (pixels, top-left origin).
    std::function<void(int frame, struct InputState& input)> scriptedInput;
    // The game's own preparation for its first scene, run on another thread while the window is
    // made, with the settings store open: nothing that needs the window, the renderer or the
    // scene. Given the first scene's name and the window's size.
    std::function<void(const std::string& scene, int width, int height)> prepareFirstScene;
    // The resources a scene reads as it starts, beyond its own file (the puzzle's board): the
    // browser build fetches some after its first frame, and a switch to the scene waits for them.
    std::function<std::vector<std::string>(const std::string& scene)> sceneResources;
};

// The folder the game keeps its settings and caches in.
std::string PersistentFolder(const AppOptions& options);

// Opens the window, the sound device, the data folder and the settings store,
// loads the first scene and runs the frame loop until the player quits.
int RunApp(const AppOptions& options, const std::function<void()>& registerTypes);

}  // namespace eng
