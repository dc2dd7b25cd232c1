#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace eng {

class AudioClip;
class SceneObject;
class Texture;

// A resource file that is missing or does not parse; the message names the file.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Packaged resources by path without extension ("Prefabs/Thumb" finds
// resources/Prefabs/Thumb.json). Several roots are searched in order.
class Resources {
public:
    static void SetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& Roots();
    // The game's data folder found relative to the executable (see ResourceRoots.h).
    static std::vector<std::string> DefaultRoots();

    // The file of `path` with the first extension found, searching the roots in order.

    static std::optional<std::string> FindFile(const std::string& path, const std::vector<std::string>& extensions);

    // Templates and scenes: loaded once, instantiated as often as needed.
    // Throws ResourceError for a missing or malformed file.
    static std::shared_ptr<SceneObject> Instantiate(const std::string& path);
    static std::shared_ptr<SceneObject> Instantiate(const std::string& path, const Vec3& position, const Quat& rotation);
    static std::vector<std::shared_ptr<SceneObject>> LoadSceneObjects(const std::string& sceneName);

    // Pictures by path ("Art/panel" → .png or .jpg); null when missing or undecodable.
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    // Reads a scene's file and decodes the pictures it names into the caches ahead of loading the
    // scene; the pictures stay cached while the returned list lives. Touches nothing but the files and this cache,
    // so it may run on another thread while nothing else uses Resources (while the window opens).
    static std::vector<std::shared_ptr<Texture>> PrefetchSceneTextures(const std::string& sceneName);

    // Audio clips by path ("Sounds/touch" → .ogg, .wav or .flac); null when missing or undecodable.
    static std::shared_ptr<AudioClip> LoadClip(const std::string& path);
    // The same, decoded on the background worker; `then` runs on the main thread in a
    // later frame (at once when the clip is cached or missing).
    static void LoadClipInBackground(const std::string& path, std::function<void(std::shared_ptr<AudioClip>)> then);
    // The file a clip's path names (to stream it instead); nothing, and a log line, when missing.
    static std::optional<std::string> FindClipFile(const std::string& path);

    static void ClearCache();

private:
    static std::shared_ptr<AudioClip> CachedClip(const std::string& path);
};

}  // namespace eng
