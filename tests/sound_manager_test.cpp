// The sound manager on a real OpenAL device (OpenAL Soft's null output): one
// manager across scene loads, what each sound request does to the effects and
// music sources, and when the manager listens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/StreamQueue.h"
#include "platform/core/Jobs.h"
#include "platform/resources/Resources.h"
#include "platform/scene/AudioSourcePart.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempFolder.h"
#include "sound/EventManager.h"
#include "sound/SoundManager.h"
#include "support/GameHarness.h"
#include "support/SdlEvents.h"
#include "support/TestSounds.h"

using namespace eng;

namespace {

// Raises sound requests by name through EventManager::Sound and reads their effect back from the
// manager's two audio sources. The fixture puts a folder of long silent clips ahead of the shipped
// ones, so a voice once started is still there to be counted. Music and effects become ready only
// some frames after a scene load; LoadManager steps through that and drains the worker, while the
// start-up tests take the same frames one by one. The number of subscribed handlers shows whether
// the manager is listening.
const std::string TEST_DATA = JIGSAW_TEST_SOURCE_RESOURCES "/../tests/data";

// Starts from the default roots at each call, so a second call replaces the folders of the first
// instead of adding to them.
void UseRoots(std::vector<std::string> first) {
    auto roots = Resources::DefaultRoots();
    // Put in front, in the order given, because a clip must be found here before the default roots
    // are searched.
    roots.insert(roots.begin(), first.begin(), first.end());
    Resources::SetRoots(roots);
}

size_t CountNamed(World& world, const std::string& name) {
    size_t count = 0;
    world.Visit([&](SceneObject& o) { count += o.Name() == name ? 1 : 0; });
    return count;
}

// Counts the handlers of all subscribers, not just the manager's: a test that subscribes a
// function of its own sees 2.
size_t Listeners() { return EventManager::Handlers()->size(); }

class SoundManagerTest : public ::testing::Test {
protected:
    // Long stand-ins for the effect clips, found before the shipped ones.
    static void SetUpTestSuite() {
        clips = std::make_unique<TempFolder>();
        std::filesystem::create_directories(clips->File("Sounds"));
        // Each clip is 30 s long (8000 * 30 frames at 8000 a second), far longer than the few
        // frames a test steps, so voices do not end between a request and the count.
        for (const char* name : {"touch", "win", "cursor", "drop4"})
            ASSERT_TRUE(files::WriteAllAtomic(clips->File(std::string("Sounds/") + name + ".wav"), PcmWav(1, 8000, 8000 * 30, WavTone::Silence)));
    }
    static void TearDownTestSuite() { clips.reset(); }

    void SetUp() override {
        UseRoots({clips->Path(), TEST_DATA});
    }

    // Throws when there is no manager, so that Effects() and Music() end the test with a message
    // instead of going through a null pointer.
    SoundManager& Manager() {
        SoundManager* m = SoundManager::GetInstance();
        if (!m) throw std::runtime_error("no sound manager");
        return *m;
    }
    AudioSource& Effects() { return *Manager().audio; }
    AudioSource& Music() { return *Manager().audioMusic; }
    void LoadManager() {
        h.Load("SoundTestScene");
        h.Step(2);      // the music starts, and the effects go to the worker, in the frame after the first one shown
        Jobs::Drain();  // the effects decode on the worker
        ASSERT_NE(SoundManager::GetInstance(), nullptr);
        ASSERT_NE(Manager().audio, nullptr);
        ASSERT_NE(Manager().audioMusic, nullptr);
    }

    // Belongs to the suite, not to one test, so the files are written once and shared.
    // SoundEffects inherits the set-up and tear-down and so gets a folder of its own.
    static inline std::unique_ptr<TempFolder> clips;
    GameHarness h;
};

TEST_F(SoundManagerTest, ASecondCopyDestroysItselfAndTheFirstKeepsServing) {
    LoadManager();
    SoundManager* first = SoundManager::GetInstance();
    // Kept from before the second load, to show at the end that the very same source still plays
    // the requests.
    AudioSource* firstEffects = first->audio;
    EXPECT_EQ(Listeners(), 1u);
    EXPECT_TRUE(first->audioMusic->IsPlaying());

    h.Load("SoundTestScene");
    EXPECT_EQ(SoundManager::GetInstance(), first);
    SceneObject* copy = nullptr;
    // The search does not stop at the first match, so the last root of that name is kept; the
    // pending destroy checked below tells the copy from the manager that stays.
    for (const auto& root : h.World().Roots())
        if (root->Name() == "Sound") copy = root.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->PendingDestroy());
    EXPECT_FALSE(copy->FindChild("Music")->Get<AudioSourcePart>()->source.IsPlaying()) << "the copy stays silent";
    EXPECT_EQ(Listeners(), 1u);

    // Destruction is carried out at the end of the frame; until this step the copy is still in the
    // world, only marked.
    h.Step();
    EXPECT_EQ(CountNamed(h.World(), "Sound"), 1u);
    EXPECT_EQ(CountNamed(h.World(), "Scenery"), 1u) << "the rest of the second scene stays";
    EXPECT_EQ(SoundManager::GetInstance(), first);
    EXPECT_EQ(Listeners(), 1u);
    EXPECT_TRUE(first->audioMusic->IsPlaying());
    EventManager::Sound("touch", 1.0f);
    // Exactly one voice: had the copy been listening too, the request would have been handled
    // twice.
    EXPECT_EQ(firstEffects->PlayingVoices(), 1);
}

TEST_F(SoundManagerTest, TheMusicStreamsOnceAFrameIsShownAndKeepsTheLoopWakingForIt) {
    h.Load("SoundTestScene");
    ASSERT_NE(SoundManager::GetInstance(), nullptr);
    EXPECT_TRUE(Music().Streaming().waiting) << "nothing decodes before the first frame";
    h.Step();
    EXPECT_FALSE(Music().IsPlaying());
    // A wait of 0 asks for the next frame at once, as the music cannot start until it comes.
    EXPECT_EQ(h.SecondsUntilNextFrame(), 0) << "the frame after the first one starts it";
    h.Step();
    EXPECT_TRUE(Music().IsPlaying());
    Jobs::Drain();  // the effects handed to the worker in that frame, so that no job asks for frames of its own
    h.Step();
    const auto streaming = Music().Streaming();
    EXPECT_TRUE(streaming.streaming);
    EXPECT_EQ(streaming.queuedBuffers, StreamQueue::kBuffers);
    EXPECT_NEAR(h.SecondsUntilNextFrame(), StreamQueue::kRefillSeconds, 1e-6) << "back before the queue runs dry";

    // Minimizing pauses the output, so the queue no longer drains and the loop may sleep without
    // limit; restoring must bring the refill wait back.
    h.SdlEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    h.Step();
    EXPECT_TRUE(std::isinf(h.SecondsUntilNextFrame())) << "a paused output needs no refill";
    h.SdlEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    h.Step();
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_LE(h.SecondsUntilNextFrame(), StreamQueue::kRefillSeconds);
}

// What the first frame does not need waits for it: the effects are handed to the worker in the
// frame after the first one shown, and play from then on.
TEST_F(SoundManagerTest, TheEffectsDecodeOnceTheFirstFrameIsShown) {
    h.Load("SoundTestScene");
    EXPECT_EQ(Jobs::Pending(), 0u) << "nothing decodes for the scene's wake";
    h.Step();
    EXPECT_EQ(Jobs::Pending(), 0u) << "nor for its first frame";
    h.Step();
    EXPECT_GT(Jobs::Pending(), 0u) << "the frame after it hands the effects over";
    // The request below needs decoded clips, so the worker has to finish first.
    Jobs::Drain();
    EventManager::Sound("touch", 1.0f);
    EXPECT_EQ(Effects().PlayingVoices(), 1);
}

// The desktop's runner opens the sound output only after the first frame: the music waits for it,
// and the effects, decoded after it opened, play.
TEST_F(SoundManagerTest, AnOutputOpenedAfterTheFirstFrameGetsTheMusicAndTheEffects) {
    // The output is closed before the scene loads, so the manager and its sources wake with none
    // open.
    AudioDevice::Shutdown();
    h.Engine().OpenAudioAfterFirstFrame();
    h.Load("SoundTestScene");
    h.Step();
    EXPECT_FALSE(AudioDevice::IsOpen()) << "not for the first frame";
    h.Step();
    EXPECT_TRUE(Music().Streaming().waiting) << "the music waits for the output";
    // Whether the output is open is asked only after the drain; the music then takes one more
    // frame to start.
    Jobs::Drain();
    EXPECT_TRUE(AudioDevice::IsOpen());
    h.Step();
    EXPECT_TRUE(Music().IsPlaying());
    EventManager::Sound("touch", 1.0f);
    EXPECT_EQ(Effects().PlayingVoices(), 1) << "the effects were decoded for the open output";
}

// The pitch is what the effects source must have after the request of that name.
struct EffectCase {
    const char* name;
    float pitch;
};
// Lets a failure print the request's name instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EffectCase& c) { return out << c.name; }

class SoundEffects : public SoundManagerTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(SoundEffects, SetTheEffectsPitchAndPlayOverlappingOneShots) {
    LoadManager();
    // None of the expected pitches is 0.5, so a request that leaves the pitch alone is caught,
    // also where 1.0 is expected.
    Effects().SetPitch(0.5f);
    EventManager::Sound(GetParam().name, 0.2f);
    EXPECT_FLOAT_EQ(Effects().Pitch(), GetParam().pitch);
    EXPECT_EQ(Effects().PlayingVoices(), 1);
    // Neither request may cut off the voice before it: one and two more make three playing
    // together.
    EventManager::Sound(GetParam().name, 0.2f);
    EventManager::Sound(GetParam().name, 0.2f);
    EXPECT_EQ(Effects().PlayingVoices(), 3);
    EXPECT_FLOAT_EQ(Effects().Volume(), 1.0f) << "the pinch is no volume";
    // The music's single voice shows that the effects went to their own source.
    EXPECT_EQ(Music().PlayingVoices(), 1);
}

// The request names serve as test names, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Requests, SoundEffects,
                         ::testing::Values(EffectCase{"touch", 1.0f}, EffectCase{"select", 1.0f},
                                           EffectCase{"win", 1.0f}, EffectCase{"pieceSelect", 1.3f},
                                           EffectCase{"pieceDrop", 1.5f}),
                         [](const ::testing::TestParamInfo<EffectCase>& test) { return std::string(test.param.name); });

TEST_F(SoundManagerTest, VolumeRequestsSetTheirOwnSourceOnly) {
    LoadManager();
    ASSERT_FLOAT_EQ(Music().Volume(), 0.5f);
    EventManager::Sound("soundvolume", 0.25f);
    EXPECT_FLOAT_EQ(Effects().Volume(), 0.25f);
    // After each request the other source is read as well; the values all differ, so a volume sent
    // to the wrong source shows.
    EXPECT_FLOAT_EQ(Music().Volume(), 0.5f);
    EventManager::Sound("musicvolume", 0.8f);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.8f);
    EXPECT_FLOAT_EQ(Effects().Volume(), 0.25f);
    EXPECT_EQ(Effects().PlayingVoices(), 0);
}

TEST_F(SoundManagerTest, EnableTogglesMuteOnBothSourcesAndVolumeRequestsDoNotUnmute) {
    LoadManager();
    EventManager::Sound("touch", 1.0f);
    // Sent with 1.0 here and again below, with opposite results: the request flips the state and
    // its value plays no part.
    EventManager::Sound("enable", 1.0f);
    EXPECT_FALSE(SoundManager::soundEnabled);
    EXPECT_TRUE(Effects().Mute());
    EXPECT_TRUE(Music().Mute());
    for (const auto& voice : Music().Voices()) EXPECT_FLOAT_EQ(voice.gain, 0.0f);

    // Volumes set while muted are stored but not heard; the gains stay 0 until the second toggle,
    // when the music comes back at 0.7 and not at its earlier 0.5.
    EventManager::Sound("soundvolume", 0.6f);
    EventManager::Sound("musicvolume", 0.7f);
    EventManager::Sound("pieceDrop", 1.0f);
    EXPECT_TRUE(Effects().Mute());
    EXPECT_TRUE(Music().Mute());
    // One voice from the touch before muting and one from the pieceDrop after it.
    EXPECT_EQ(Effects().PlayingVoices(), 2) << "muted sounds still play, unheard";
    for (const auto& voice : Effects().Voices()) EXPECT_FLOAT_EQ(voice.gain, 0.0f);

    EventManager::Sound("enable", 1.0f);
    EXPECT_TRUE(SoundManager::soundEnabled);
    EXPECT_FALSE(Effects().Mute());
    EXPECT_FALSE(Music().Mute());
    EXPECT_FLOAT_EQ(Effects().Volume(), 0.6f);
    EXPECT_FLOAT_EQ(Music().Volume(), 0.7f);
    for (const auto& voice : Music().Voices()) EXPECT_FLOAT_EQ(voice.gain, 0.7f);
}

// What a sound request can change, gathered so that one comparison covers it all. The floats are
// compared exactly, which holds because an ignored name must leave them untouched.
struct SourceState {
    float pitch, volume, musicVolume;
    bool mute, musicMute, enabled;
    int voices;
    bool operator==(const SourceState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const SourceState& s) {
    return out << "pitch " << s.pitch << " volume " << s.volume << " music " << s.musicVolume << " mute " << s.mute
               << "/" << s.musicMute << " enabled " << s.enabled << " voices " << s.voices;
}

TEST_F(SoundManagerTest, NamesDifferingInCaseAndUnknownNamesDoNothing) {
    LoadManager();
    // No request sets a pitch of 0.7, so a name matched by mistake would change the pitch as well
    // as the voices.
    Effects().SetPitch(0.7f);
    auto state = [this] {
        return SourceState{Effects().Pitch(), Effects().Volume(), Music().Volume(), Effects().Mute(),
                           Music().Mute(),    SoundManager::soundEnabled, Effects().PlayingVoices()};
    };
    // Taken once, before the first name, so a small change left by one name cannot become the
    // starting point for the next.
    const SourceState before = state();
    for (const char* name : {"Touch", "TOUCH", "Win", "pieceselect", "PieceDrop", "Enable", "SoundVolume",
                             "musicVolume", "touch ", "", "explosion"}) {
        EventManager::Sound(name, 0.1f);
        EXPECT_EQ(state(), before) << '"' << name << '"';
    }
}

TEST_F(SoundManagerTest, ARaiseWithNoManagerAliveDoesNothing) {
    EventManager::Sound("touch", 1.0f);
    // The flag is static and readable with no manager, but it is the manager's handler that flips
    // it, so with nobody listening it stays true.
    EventManager::Sound("enable", 1.0f);
    EXPECT_EQ(SoundManager::GetInstance(), nullptr);
    EXPECT_TRUE(SoundManager::soundEnabled);

    LoadManager();
    // Only marks the object; the manager unsubscribes and the instance is cleared in the step
    // below.
    Destroy(&h.Object("Sound"));
    EventManager::Sound("touch", 1.0f);  // destroyed this frame: still listening until the frame ends
    h.Step();
    EXPECT_EQ(SoundManager::GetInstance(), nullptr);
    EXPECT_EQ(Listeners(), 0u);
    EventManager::Sound("touch", 1.0f);
    EventManager::Sound("enable", 1.0f);
    EXPECT_TRUE(SoundManager::soundEnabled);

    // With the first one gone, the next copy loaded becomes the manager.
    LoadManager();
    EXPECT_EQ(Listeners(), 1u);
    EventManager::Sound("touch", 1.0f);
    // One voice, not two: the touch raised while the old manager was being destroyed does not
    // carry over to the new one.
    EXPECT_EQ(Effects().PlayingVoices(), 1);
}

TEST_F(SoundManagerTest, ListensOnlyWhileEnabledAndActive) {
    LoadManager();
    SoundManager& manager = Manager();
    manager.SetEnabled(false);
    EXPECT_EQ(Listeners(), 0u);
    EventManager::Sound("touch", 1.0f);
    EXPECT_EQ(Effects().PlayingVoices(), 0);

    manager.SetEnabled(true);
    // Enabling twice must subscribe once; a second subscription would play each effect twice.
    manager.SetEnabled(true);
    EXPECT_EQ(Listeners(), 1u);
    EventManager::Sound("touch", 1.0f);
    // Still one voice, so the request raised while the manager was disabled was dropped, not kept
    // for later.
    EXPECT_EQ(Effects().PlayingVoices(), 1);

    // Switching off the whole object, and not just the part, must end the listening too.
    h.Object("Sound").SetActive(false);
    EXPECT_EQ(Listeners(), 0u);
    EventManager::Sound("soundvolume", 0.3f);
    EXPECT_FLOAT_EQ(Effects().Volume(), 1.0f);
    h.Object("Sound").SetActive(true);
    EXPECT_EQ(Listeners(), 1u);
    EventManager::Sound("soundvolume", 0.3f);
    EXPECT_FLOAT_EQ(Effects().Volume(), 0.3f);
}

// A global, because the handler is bound as a template argument and has no object to carry the
// manager in. It must be set before the handler is first called.
SoundManager* toEnable = nullptr;
void EnableTheManager(const std::string&, float) { toEnable->SetEnabled(true); }

TEST_F(SoundManagerTest, AManagerEnabledDuringARaiseHearsTheNextOne) {
    LoadManager();
    toEnable = &Manager();
    toEnable->SetEnabled(false);
    // The manager is disabled by now, so this is the only handler when the raise begins.
    EventManager::Subscribe(EventManager::Bind<&EnableTheManager>());

    EventManager::Sound("touch", 1.0f);
    EXPECT_TRUE(toEnable->Enabled());
    EXPECT_EQ(Listeners(), 2u);
    // The manager subscribed while the raise was running, which goes only to the handlers it began
    // with.
    EXPECT_EQ(Effects().PlayingVoices(), 0);

    // The function enables the manager again here, without a second subscription, so the effect
    // plays once.
    EventManager::Sound("touch", 1.0f);
    EXPECT_EQ(Effects().PlayingVoices(), 1);
    // Has to come before toEnable is cleared, as a later raise would otherwise call the function
    // with a null manager.
    EventManager::Unsubscribe(EventManager::Bind<&EnableTheManager>());
    toEnable = nullptr;
}

TEST(SoundManagerClips, TheShippedEffectClipsAreAllFound) {
    GameHarness h;
    UseRoots({TEST_DATA});
    h.Load("SoundTestScene");
    ASSERT_NE(SoundManager::GetInstance(), nullptr);
    EXPECT_FALSE(h.Log().ContainsSubstring("Missing sound resource"));
    EXPECT_FALSE(h.Log().ContainsSubstring("decode"));
}

}  // namespace
