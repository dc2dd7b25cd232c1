/*
 * Turns sound names raised through EventManager into playback: OnSound maps each name to a clip at
 * a fixed pitch, or to a mute or volume change, on the effects or music source. Awake looks up
 * both sources and schedules the clip loads, which fill the clip members later. Those callbacks
 * check the alive flag that OnDestroy clears.
 */
#include "sound/SoundManager.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "platform/app/FirstFrame.h"
#include "platform/audio/AudioSource.h"
#include "platform/resources/Resources.h"
#include "platform/scene/AudioSourcePart.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

using namespace eng;

void SoundManager::Configure(const nlohmann::json& fields) {
    audioObject = fields.value("audio", std::string());
    musicObject = fields.value("audioMusic", std::string());
}

// Tries the owner itself before its descendants. Null for an empty name, a missing object or one
// without an AudioSourcePart, so every use of the result is guarded.
AudioSource* SoundManager::SourceOn(const std::string& objectName) const {
    if (objectName.empty()) return nullptr;
    SceneObject* o = Owner().Name() == objectName ? &Owner() : Owner().FindDescendant(objectName);
    auto* part = o ? o->Get<AudioSourcePart>() : nullptr;
    return part ? &part->source : nullptr;
}

void SoundManager::Awake() {
    SoundManager*& instance = State().instance;
    if (instance && instance != this) {
        // A second manager destroys its own object and returns before it looks up sources or loads
        // clips; the first stays registered.
        Destroy(&Owner());
        return;
    }
    instance = this;
    DontDestroyOnLoad();
    audio = SourceOn(audioObject);
    audioMusic = SourceOn(musicObject);
    // Decoded on the worker once the first frame is on screen (the output opens then too); a
    // request before a clip is there plays nothing.
    FirstFrame::After([this, alive = alive] {
        if (!*alive) return;
        LoadEffect("Sounds/touch", {&SoundManager::touchSound});
        LoadEffect("Sounds/win", {&SoundManager::winSound});
        LoadEffect("Sounds/cursor", {&SoundManager::selectSound});
        // One decode fills both slots; OnSound tells them apart by pitch, 1.3 against 1.5.
        LoadEffect("Sounds/drop4", {&SoundManager::pieceSelectSound, &SoundManager::pieceDropSound});
    });
}

// A clip decoded after this manager was destroyed is dropped.
void SoundManager::LoadEffect(const std::string& path, std::initializer_list<ClipSlot> slots) {
    Resources::LoadClipInBackground(path, [this, alive = alive, fill = std::vector<ClipSlot>(slots)](
                                              std::shared_ptr<AudioClip> clip) {
        if (!*alive) return;
        for (ClipSlot slot : fill) this->*slot = clip;
    });
}

void SoundManager::OnEnable() { EventManager::Subscribe(EventManager::Bind<&SoundManager::OnSound>(this)); }

// Bind gives an equal handler for the same object and method, so this finds the entry OnEnable
// added.
void SoundManager::OnDisable() { EventManager::Unsubscribe(EventManager::Bind<&SoundManager::OnSound>(this)); }

void SoundManager::OnDestroy() {
    *alive = false;
    // A duplicate being destroyed must not clear the first manager's registration.
    if (State().instance == this) State().instance = nullptr;
}

// Toggles rather than sets: a second "enable" brings the sound back to where it was.
void SoundManager::Enable() {
    soundEnabled = !soundEnabled;
    if (audio) audio->SetMute(!soundEnabled);
    if (audioMusic) audioMusic->SetMute(!soundEnabled);
}

void SoundManager::PlayOnce(float pitch, const std::shared_ptr<AudioClip>& clip) {
    if (!audio) return;
    audio->SetPitch(pitch);
    if (clip) audio->PlayOneShot(clip);
}

// Only the two volume names read pinch, as the new volume; unknown names do nothing.
void SoundManager::OnSound(const std::string& name, float pinch) {
    if (name == "enable") {
        Enable();
    } else if (name == "touch") {
        PlayOnce(1.0f, touchSound);
    } else if (name == "win") {
        PlayOnce(1.0f, winSound);
    } else if (name == "select") {
        PlayOnce(1.0f, selectSound);
    } else if (name == "pieceSelect") {
        PlayOnce(1.3f, pieceSelectSound);
    } else if (name == "pieceDrop") {
        PlayOnce(1.5f, pieceDropSound);
    } else if (name == "soundvolume") {
        if (audio) audio->SetVolume(pinch);
    } else if (name == "musicvolume") {
        if (audioMusic) audioMusic->SetVolume(pinch);
    }
}

void RegisterSoundManager() { Registry::Register<SoundManager>("SoundManager", {{"Enable", Registry::Method(&SoundManager::Enable)}}); }
