#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/core/EngineContext.h"
#include "platform/scene/Behaviour.h"
#include "sound/EventManager.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

class SoundManager;

// What lasts as long as the game rather than one manager: held by the engine context.
struct SoundManagerState {
    SoundManager* instance = nullptr;
    bool soundEnabled = true;
};

// The one long-lived listener of sound requests: plays the effect clips on the
// effects source and sets the volumes of the effects and music sources.
class SoundManager : public eng::Behaviour {
public:
    static SoundManager* GetInstance() { return State().instance; }

    eng::AudioSource* audio = nullptr;       // effects; required
    eng::AudioSource* audioMusic = nullptr;  // music; may be absent
    static constexpr eng::ContextFlag<SoundManagerState, &SoundManagerState::soundEnabled> soundEnabled{};

    void Enable();

    void Configure(const nlohmann::json& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnSound(const std::string& name, float pinch);
    void PlayOnce(float pitch, const std::shared_ptr<eng::AudioClip>& clip);
    eng::AudioSource* SourceOn(const std::string& objectName) const;
    using ClipSlot = std::shared_ptr<eng::AudioClip> SoundManager::*;
    void LoadEffect(const std::string& path, std::initializer_list<ClipSlot> slots);

    static SoundManagerState& State() { return eng::EngineContext::Current().Own<SoundManagerState>(); }
    std::shared_ptr<eng::AudioClip> touchSound;
    std::shared_ptr<eng::AudioClip> winSound;
    std::shared_ptr<eng::AudioClip> selectSound;
    std::shared_ptr<eng::AudioClip> pieceSelectSound;
    std::shared_ptr<eng::AudioClip> pieceDropSound;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // false once destroyed, for clips still decoding
    std::string audioObject;
    std::string musicObject;
};

void RegisterSoundManager();
