#include "platform/resources/Resources.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/render/Texture.h"
#include "platform/resources/Prototype.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Files.h"

namespace eng {
namespace {

std::vector<std::string>& RootList() {
    static std::vector<std::string> roots = Resources::DefaultRoots();
    return roots;
}

struct Cache {
    std::map<std::string, std::shared_ptr<const std::vector<ObjectPrototype>>> prototypes;
    std::map<std::string, std::weak_ptr<Texture>> textures;
};
Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::vector<std::string> SplitRoots(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, '|'))
        if (!item.empty()) out.push_back(item);
    return out;
}

bool SafeResourcePath(const std::string& path) {
    // Resource paths are relative names inside the packaged resources.
    return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos && path.find('\\') == std::string::npos;
}

std::shared_ptr<const std::vector<ObjectPrototype>> LoadPrototypes(const std::string& path) {
    auto& cache = TheCache().prototypes;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const auto file = Resources::FindFile(path, {".json"});
    if (!file) throw ResourceError("Resource " + path + ": no such file in the resources");
    const auto text = files::ReadText(*file);
    if (!text) throw ResourceError("Resource " + *file + ": cannot be read");
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded()) throw ResourceError("Resource " + *file + ": not valid JSON");
    auto parsed = std::make_shared<const std::vector<ObjectPrototype>>(ParsePrototypes(document, *file));
    cache[path] = parsed;
    return parsed;
}

}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
    RootList() = std::move(roots);
    ClearCache();
}

const std::vector<std::string>& Resources::Roots() { return RootList(); }

std::vector<std::string> Resources::DefaultRoots() {
#ifdef JIGSAW_BUILD_RESOURCE_DIRS
    auto roots = SplitRoots(JIGSAW_BUILD_RESOURCE_DIRS);
    bool present = !roots.empty();
    for (const auto& r : roots) present = present && std::filesystem::exists(r);
    if (present) return roots;
#endif
    return {"resources"};
}

std::optional<std::string> Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
    if (!SafeResourcePath(path)) return std::nullopt;
    for (const auto& root : RootList())
        for (const auto& ext : extensions) {
            std::string candidate = root + "/" + path + ext;
            if (files::Exists(candidate)) return candidate;
        }
    return std::nullopt;
}

namespace {

// Building reads the parts' values; a bad value is the file's fault too.
std::shared_ptr<SceneObject> BuildFrom(const ObjectPrototype& prototype, const std::string& path) {
    try {
        return Build(prototype);
    } catch (const nlohmann::json::exception& e) {
        throw ResourceError("Resource " + path + ": " + e.what());
    } catch (const ResourceError& e) {
        const std::string what = e.what();
        if (what.find(path) != std::string::npos) throw;
        throw ResourceError("Resource " + path + ": " + what);
    }
}

}  // namespace

std::shared_ptr<SceneObject> Resources::Instantiate(const std::string& path) {
    const auto prototypes = LoadPrototypes(path);
    if (prototypes->empty()) throw ResourceError("Resource " + path + ": holds no object");
    return BuildFrom(prototypes->front(), path);
}

std::shared_ptr<SceneObject> Resources::Instantiate(const std::string& path, const Vec3& position, const Quat& rotation) {
    auto object = Instantiate(path);
    object->SetLocalPosition(position);
    object->SetLocalRotation(rotation);
    return object;
}

std::vector<std::shared_ptr<SceneObject>> Resources::LoadSceneObjects(const std::string& sceneName) {
    const auto prototypes = LoadPrototypes("Scenes/" + sceneName);
    std::vector<std::shared_ptr<SceneObject>> roots;
    for (const auto& p : *prototypes) roots.push_back(BuildFrom(p, "Scenes/" + sceneName));
    return roots;
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& path) {
    auto& cache = TheCache().textures;
    if (auto it = cache.find(path); it != cache.end())
        if (auto live = it->second.lock()) return live;
    const auto file = FindFile(path, {".png", ".jpg", ".jpeg"});
    if (!file) {
        LogError("Missing picture resource " + path);
        return nullptr;
    }
    const auto bytes = files::ReadAll(*file);
    auto texture = std::make_shared<Texture>();
    if (!bytes || !DecodeInto(*texture, *bytes)) {
        LogError("Picture resource " + *file + " does not decode");
        return nullptr;
    }
    cache[path] = texture;
    return texture;
}

std::shared_ptr<AudioClip> Resources::LoadClip(const std::string& path) {
    // Clips decode once while anything holds them; music may load on a worker thread.
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<AudioClip>> clips;
    {
        std::lock_guard lock(mutex);
        if (auto it = clips.find(path); it != clips.end())
            if (auto live = it->second.lock()) return live;
    }
    const auto file = FindFile(path, {".ogg", ".wav", ".flac"});
    if (!file) {
        LogError("Missing sound resource " + path);
        return nullptr;
    }
    auto clip = AudioClip::LoadFile(*file);
    std::lock_guard lock(mutex);
    if (clip) clips[path] = clip;
    return clip;
}

void Resources::ClearCache() {
    TheCache().prototypes.clear();
    TheCache().textures.clear();
}

}  // namespace eng
