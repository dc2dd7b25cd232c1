/*
 * Finds packaged resources by extensionless path, decodes them and caches the results by that same
 * path. FindFile turns a path into a real file by trying the roots, and the loaders read it,
 * decode it and store it in the Cache of the current EngineContext. Parsed prototypes are owned by
 * the cache, while textures and clips are only watched, so they live as long as someone outside
 * holds them. Scenes and templates report failure by throwing ResourceError; pictures and clips
 * log it and give null.
 */
#include "platform/resources/Resources.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundFileDecoder.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/render/Texture.h"
#include "platform/resources/Prototype.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/ResourceRoots.h"
#include "platform/resources/TemplateFile.h"
#include "platform/scene/SceneObject.h"

namespace eng {
namespace {

// Touched on the main thread only: clips decode on the worker but are cached when they come back.
struct Cache {
    // Held strongly: a parsed file stays until ClearCache, so building it again needs no reading.
    std::map<std::string, std::shared_ptr<const std::vector<ObjectPrototype>>> prototypes;
    // Held weakly: an entry whose texture has died stays in the map until the next load of that
    // path overwrites it.
    std::map<std::string, std::weak_ptr<Texture>> textures;
    std::map<std::string, std::weak_ptr<AudioClip>> clips;
};

// Where a game looks for its resources, and what it found there; a game started inside
// another (the app's run in `main`, a harness in a test) starts with the same.
struct ResourceState {
    static constexpr bool passedOn = true;
    // Runs when the state is created, so a folder override set later does not change these roots.
    std::vector<std::string> roots = Resources::DefaultRoots();
    Cache cache;
};

std::vector<std::string>& RootList() { return EngineContext::Current().Own<ResourceState>().roots; }
Cache& TheCache() { return EngineContext::Current().Own<ResourceState>().cache; }

const std::vector<std::string> CLIP_EXTENSIONS = {".ogg", ".wav", ".flac"};

// Two dots in a row are refused anywhere, so "Art/a..b" fails just as "../a" does. FindFile treats
// a refused path as a file that was not found.
bool SafeResourcePath(const std::string& path) {
    // Resource paths are relative names inside the packaged resources.
    return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos && path.find('\\') == std::string::npos;
}

// A failed load throws before the cache is written, so the next call tries the file again. Callers
// share ownership of the list, so it outlives a ClearCache made while they build from it.
std::shared_ptr<const std::vector<ObjectPrototype>> LoadPrototypes(const std::string& path) {
    auto& cache = TheCache().prototypes;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const auto file = Resources::FindFile(path, TemplateExtensions());
    if (!file) throw ResourceError("Resource " + path + ": no such file in the resources");
    const auto bytes = ReadResourceFile(*file);
    if (!bytes) throw ResourceError("Resource " + *file + ": cannot be read");
    auto parsed = std::make_shared<const std::vector<ObjectPrototype>>(ReadTemplateFile(*bytes, *file));
    cache[path] = parsed;
    return parsed;
}

}  // namespace

void Resources::SetRoots(std::vector<std::string> roots) {
    RootList() = std::move(roots);
    // Entries are keyed without their root, so old ones would go on answering for the former
    // folders.
    ClearCache();
}

const std::vector<std::string>& Resources::Roots() { return RootList(); }

std::vector<std::string> Resources::DefaultRoots() {
    const ResourceSearch search = ThisProcessSearch();
    if (const auto folder = FindResourceFolder(search)) return {*folder};
    std::string tried;
    for (const auto& candidate : ResourceCandidates(search)) tried += (tried.empty() ? "" : ", ") + candidate;
    LogError("No resource folder found (looked at " + tried + "); set JIGSAW_DATA_DIR to the game's data folder");
    // Having no roots is not fatal here: FindFile then finds nothing, and each loader reports its
    // own missing file.
    return {};
}

std::optional<std::string> Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
    if (!SafeResourcePath(path)) return std::nullopt;
    // The root counts before the extension. With roots A and B and extensions .png and .jpg, the
    // order is A/x.png, A/x.jpg, B/x.png, B/x.jpg, so a .jpg in A hides a .png in B.
    for (const auto& root : RootList())
        for (const auto& ext : extensions) {
            std::string candidate = root + "/" + path + ext;
            // Existence is tested by opening, which also works for assets inside an APK. The
            // temporary stream closes again at the end of the condition.
            if (OpenResourceFile(candidate)) return candidate;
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
        // A message that already names the path goes on unchanged; any other gets the path put in
        // front, so the reader can tell which file to look at.
        if (what.find(path) != std::string::npos) throw;
        throw ResourceError("Resource " + path + ": " + what);
    }
}

}  // namespace

std::shared_ptr<SceneObject> Resources::Instantiate(const std::string& path) {
    const auto prototypes = LoadPrototypes(path);
    if (prototypes->empty()) throw ResourceError("Resource " + path + ": holds no object");
    // Only the first object of the file is built, even when it lists more.
    return BuildFrom(prototypes->front(), path);
}

std::shared_ptr<SceneObject> Resources::Instantiate(const std::string& path, const Vec3& position, const Quat& rotation) {
    // Both values are relative to the future parent and replace those from the file; the scale
    // from the file stays.
    auto object = Instantiate(path);
    object->SetLocalPosition(position);
    object->SetLocalRotation(rotation);
    return object;
}

std::vector<std::shared_ptr<SceneObject>> Resources::LoadSceneObjects(const std::string& sceneName) {
    const auto prototypes = LoadPrototypes("Scenes/" + sceneName);
    std::vector<std::shared_ptr<SceneObject>> roots;
    // A scene with no objects gives an empty list, where Instantiate would throw. If one object
    // fails to build, the exception drops those built before it.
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
    const auto bytes = ReadResourceFile(*file);
    auto texture = std::make_shared<Texture>();
    // The bytes are checked first, because a file that could not be read has nothing to decode. A
    // failure is not cached, so a later call tries again.
    if (!bytes || !DecodeInto(*texture, *bytes)) {
        LogError("Picture resource " + *file + " does not decode");
        return nullptr;
    }
    texture->KeepOnlyTheUploadedCopy();  // artwork is only drawn
    // Supplies the pixels again by reading and decoding the file once more. It captures the file
    // name and not the texture, which would otherwise keep itself alive. An empty vector means the
    // file could not be read or decoded.
    texture->SetPixelSource([file = *file] {
        const auto again = ReadResourceFile(file);
        auto image = again ? DecodeImage(*again) : std::nullopt;
        return image ? std::move(image->rgba) : std::vector<uint8_t>{};
    });
    cache[path] = texture;
    return texture;
}

namespace {

// Gathers each string stored under a "texture" key, at any depth: {"texture": "Art/a", "states":
// [{"texture": "Art/b"}]} yields both names. Repeated names are kept, which costs little because
// the second LoadTexture finds the first one's picture still alive.
void CollectTextureNames(const nlohmann::json& node, std::vector<std::string>& names) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (key == "texture" && value.is_string()) names.push_back(value.get<std::string>());
            CollectTextureNames(value, names);
        }
    } else if (node.is_array()) {
        for (const auto& value : node) CollectTextureNames(value, names);
    }
}

void CollectTextureNames(const std::vector<ObjectPrototype>& objects, std::vector<std::string>& names) {
    for (const ObjectPrototype& object : objects) {
        for (const PartPrototype& part : object.parts) CollectTextureNames(part.data, names);
        CollectTextureNames(object.children, names);
    }
}

}  // namespace

std::vector<std::shared_ptr<Texture>> Resources::PrefetchSceneTextures(const std::string& sceneName) {
    // These references keep the pictures alive, since the cache holds them weakly. If the list is
    // dropped before the scene has taken its textures, they are decoded again.
    std::vector<std::shared_ptr<Texture>> kept;
    std::shared_ptr<const std::vector<ObjectPrototype>> scene;
    try {
        scene = LoadPrototypes("Scenes/" + sceneName);  // cached: loading the scene reads it from there
    } catch (const std::exception&) {
        return kept;  // loading the scene says what is wrong
    }
    std::vector<std::string> names;
    CollectTextureNames(*scene, names);
    for (const auto& name : names)
        if (auto texture = LoadTexture(name)) kept.push_back(std::move(texture));
    return kept;
}

std::shared_ptr<AudioClip> Resources::CachedClip(const std::string& path) {
    auto& clips = TheCache().clips;
    // Null covers both a clip that was never loaded and one that has since died; either way the
    // caller loads it.
    if (auto it = clips.find(path); it != clips.end()) return it->second.lock();
    return nullptr;
}

std::optional<std::string> Resources::FindClipFile(const std::string& path) {
    auto file = FindFile(path, CLIP_EXTENSIONS);
    if (!file) LogError("Missing sound resource " + path);
    return file;
}

std::shared_ptr<AudioClip> Resources::LoadClip(const std::string& path) {
    if (auto live = CachedClip(path)) return live;
    const auto file = FindClipFile(path);
    if (!file) return nullptr;
    auto clip = AudioClip::LoadFile(*file);
    // Only a clip that loaded is remembered, so a failed one is tried again on the next call.
    if (clip) TheCache().clips[path] = clip;
    return clip;
}

void Resources::LoadClipInBackground(const std::string& path, std::function<void(std::shared_ptr<AudioClip>)> then) {
    // In this case and for a missing file, the callback runs inside this call, so the caller must
    // be ready for it before calling.
    if (auto live = CachedClip(path)) return then(std::move(live));
    const auto file = FindClipFile(path);
    if (!file) return then(nullptr);
    // Only the decode runs on the worker: the roots and the cache stay on the main thread.
    Jobs::Run<std::optional<DecodedSound>>(
        [file = *file] {
            std::string error;
            auto sound = DecodeSoundFile(file, error);
            if (!sound) LogError("Audio: cannot load '" + file + "': " + error);
            return sound;
        },
        [path, file = *file, then = std::move(then)](std::optional<DecodedSound> sound) {
            // Looks again, because another load of the same path may have finished during the
            // decode. Using that clip means callers share one, and the sound just decoded is
            // dropped.
            std::shared_ptr<AudioClip> clip = CachedClip(path);
            if (!clip && sound) clip = AudioClip::FromSound(*sound, file);
            if (clip) TheCache().clips[path] = clip;
            // The callback runs after a failed decode too, with null.
            then(std::move(clip));
        });
}

// Textures and clips in use live on with their holders, but the cache forgets them, so the next
// load of the same path makes a second copy.
void Resources::ClearCache() {
    TheCache().prototypes.clear();
    TheCache().textures.clear();
    TheCache().clips.clear();
}

}  // namespace eng
