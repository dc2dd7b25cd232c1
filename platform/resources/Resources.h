#pragma once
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
    // The build tree's roots (generated first), or the folder beside the executable.
    static std::vector<std::string> DefaultRoots();

    static std::optional<std::string> FindFile(const std::string& path, const std::vector<std::string>& extensions);

    // Templates and scenes: loaded once, instantiated as often as needed.
    // Throws ResourceError for a missing or malformed file.
    static std::shared_ptr<SceneObject> Instantiate(const std::string& path);
    static std::shared_ptr<SceneObject> Instantiate(const std::string& path, const Vec3& position, const Quat& rotation);
    static std::vector<std::shared_ptr<SceneObject>> LoadSceneObjects(const std::string& sceneName);

    // Pictures by path ("Art/panel" → .png or .jpg); null when missing or undecodable.
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);

    // Audio clips by path ("Sounds/touch" → .ogg, .wav or .flac); null when missing or undecodable.
    static std::shared_ptr<AudioClip> LoadClip(const std::string& path);

    static void ClearCache();
};

}  // namespace eng
