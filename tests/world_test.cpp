// The scene world: the behaviour life cycle of a loaded scene, lookups,
// destroy at the end of the frame, objects kept across loads, scene switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "support/GameHarness.h"

using namespace eng;

namespace {

// "<frame> <object> <event>" for every life-cycle call, in call order.
std::vector<std::string> journal;

// The frame is read when the event happens, so "1 Alpha Start" also records when it ran. The
// helpers below match these exact strings, so a change of format here breaks them and the expected
// lists.
void Note(const SceneObject& object, const std::string& what) {
    journal.push_back(std::to_string(Clock::Frame()) + " " + object.Name() + " " + what);
}

// Journals its own life-cycle calls, so a test can compare their order with a list. The two hooks
// let a test act from inside Update or OnDestroy, and an empty hook is skipped.
class WorldTestLife : public Behaviour {
public:
    std::function<void(WorldTestLife&)> onUpdate;
    std::function<void(WorldTestLife&)> onDestroy;

    // A scene object that sets neither field gets an empty name and false, and then Awake only
    // journals.
    void Configure(const nlohmann::json& fields) override {
        lookFor = fields.value("lookFor", std::string());
        persist = fields.value("persist", false);
    }
    void Awake() override {
        Note(Owner(), "Awake");
        // Looking up another object this early shows whether the whole scene exists before the
        // first Awake: Alpha wakes first and still finds Delta, which wakes last.
        if (!lookFor.empty()) Note(Owner(), (Find(lookFor) ? "found " : "missed ") + lookFor);
        if (persist) DontDestroyOnLoad();
    }
    void OnEnable() override { Note(Owner(), "OnEnable"); }
    void Start() override { Note(Owner(), "Start"); }
    void Update() override {
        Note(Owner(), "Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { Note(Owner(), "OnDisable"); }
    void OnDestroy() override {
        Note(Owner(), "OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

private:
    std::string lookFor;
    bool persist = false;
};

// Never finishes by itself. The count rises after the wait, so starting the coroutine adds nothing
// and each later resume adds one. The counter is held by pointer across frames and must outlive
// the last resume.
Task CountFrames(int* resumes) {
    for (;;) {
        co_await WaitForNextFrame{};
        ++*resumes;
    }
}

using Lines = std::vector<std::string>;

size_t CountOf(const std::string& line) { return static_cast<size_t>(std::count(journal.begin(), journal.end(), line)); }
bool Noted(const std::string& line) { return CountOf(line) > 0; }
// True when `first` was noted and `second` after it.
bool NotedBefore(const std::string& first, const std::string& second) {
    auto a = std::find(journal.begin(), journal.end(), first);
    // The second search begins where `first` was found, so an earlier `second` alone does not
    // count. If `first` is absent the answer is false.
    return a != journal.end() && std::find(a, journal.end(), second) != journal.end();
}
Lines NamesOf(const std::vector<SceneObject*>& objects) {
    Lines names;
    for (const SceneObject* o : objects) names.push_back(o->Name());
    return names;
}

class WorldTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the name is registered by the time a scene is
    // loaded.
    static void SetUpTestSuite() { Registry::Register<WorldTestLife>("WorldTestLife"); }

    void SetUp() override {
        auto roots = Resources::DefaultRoots();
        // The test scenes' directory goes in front of the default roots, which stay in the list.
        roots.insert(roots.begin(), JIGSAW_TEST_SOURCE_RESOURCES "/../tests/data");
        Resources::SetRoots(roots);
        // The journal is global and frame numbers start again with each test's harness, so old
        // lines would match the new test's checks.
        journal.clear();
    }

    // Dereferences both lookups, so the name must belong to an object that carries this behaviour.
    // The reference ends with the object.
    WorldTestLife& Life(const std::string& name) { return *h.Object(name).Get<WorldTestLife>(); }
    // What frame `frame` noted.
    Lines Frame(uint64_t frame) const {
        Lines lines;
        // The trailing space keeps frame 1 from also matching the lines of frame 10.
        const std::string prefix = std::to_string(frame) + " ";
        for (const auto& line : journal)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        return lines;
    }

    GameHarness h;
};

TEST_F(WorldTest, LoadWakesEveryActiveBehaviourAndStartsEachOnceBeforeTheFirstUpdate) {
    h.Load("WorldTestScene");
    // Each object gets Awake and then OnEnable before the next object wakes, in scene order, with
    // Gamma after its parent Beta. All of it happens during the load, in frame 0.
    EXPECT_EQ(Frame(0), (Lines{"Alpha Awake", "Alpha found Delta", "Alpha OnEnable", "Beta Awake", "Beta OnEnable",
                               "Gamma Awake", "Gamma OnEnable", "Keeper Awake", "Keeper OnEnable", "Delta Awake",
                               "Delta OnEnable"}));

    h.Step();
    // Every Start comes before the first Update, not paired object by object as Awake and OnEnable
    // are.
    EXPECT_EQ(Frame(1), (Lines{"Alpha Start", "Beta Start", "Gamma Start", "Keeper Start", "Delta Start", "Alpha Update",
                               "Beta Update", "Gamma Update", "Keeper Update", "Delta Update"}));
    h.Step(2);
    EXPECT_EQ(CountOf("3 Alpha Update"), 1u);
    // Matches on the end of the line, so a second Start in any frame would be counted.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Keeper", "Delta"}) {
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [&](const std::string& l) { return l.ends_with(std::string(name) + " Start"); }),
                  1)
            << name;
    }
    EXPECT_FALSE(Noted("0 Sleeper Awake"));
}

TEST_F(WorldTest, AnInactiveObjectWakesWhenActivatedAndStopsTickingWhenDeactivated) {
    h.Load("WorldTestScene");
    h.Step();
    EXPECT_FALSE(std::any_of(journal.begin(), journal.end(), [](const auto& l) { return l.find("Sleeper") != l.npos; }));

    SceneObject& sleeper = h.Object("Sleeper");
    // Awake and OnEnable run inside this call, hence still in frame 1. Start waits for the next
    // step, where it comes before the first Update.
    sleeper.SetActive(true);
    EXPECT_TRUE(NotedBefore("1 Sleeper Awake", "1 Sleeper OnEnable"));
    h.Step();
    EXPECT_TRUE(NotedBefore("2 Sleeper Start", "2 Sleeper Update"));

    h.Object("Beta").SetActive(false);  // the parent: its whole tree goes quiet
    EXPECT_TRUE(Noted("2 Sleeper OnDisable"));
    EXPECT_TRUE(Noted("2 Gamma OnDisable"));
    h.Step();
    EXPECT_EQ(Frame(3), (Lines{"Alpha Update", "Keeper Update", "Delta Update"}));
}

TEST_F(WorldTest, LookupsFindActiveObjectsOnlyInSceneOrder) {
    h.Load("WorldTestScene");
    World& w = h.World();
    ASSERT_NE(w.Find("Gamma"), nullptr);
    EXPECT_EQ(w.Find("Gamma")->Parent(), w.Find("Beta"));
    EXPECT_EQ(w.Find("Sleeper"), nullptr);
    // An object counts as active only if its ancestors are too. FindAnyByName ignores activity and
    // finds both.
    EXPECT_EQ(w.Find("Sleeper Child"), nullptr) << "active itself, but under an inactive parent";
    EXPECT_NE(w.FindAnyByName("Sleeper"), nullptr);
    EXPECT_NE(w.FindAnyByName("Sleeper Child"), nullptr);
    EXPECT_EQ(w.Find("Nobody"), nullptr);

    EXPECT_EQ(w.FindWithTag("Team"), w.Find("Alpha"));
    EXPECT_EQ(NamesOf(w.FindAllWithTag("Team")), (Lines{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(w.FindWithTag("Kept"), w.Find("Keeper"));
    EXPECT_EQ(w.FindWithTag("Nobody"), nullptr);
    EXPECT_TRUE(w.FindAllWithTag("Nobody").empty());

    // With Alpha inactive, the first tagged object in scene order is Beta.
    h.Object("Alpha").SetActive(false);
    EXPECT_EQ(w.FindWithTag("Team"), w.Find("Beta"));
    h.Object("Sleeper").SetActive(true);
    // Waking Sleeper brings its child into the lookups as well, since the child was already active
    // itself.
    EXPECT_EQ(NamesOf(w.FindAllWithTag("Team")), (Lines{"Beta", "Gamma", "Sleeper", "Sleeper Child"}));
}

TEST_F(WorldTest, AnObjectTheGameRequiresAndTheSceneLacksFailsNamingIt) {
    h.Load("WorldTestScene");
    EXPECT_EQ(&Require("Gamma"), h.World().Find("Gamma"));
    LogCapture log;
    // "Sleeper" exists but is inactive, and must fail with the same message as a name the scene
    // lacks.
    for (const std::string name : {"Nobody", "Sleeper"}) {
        SCOPED_TRACE(name);
        try {
            Require(name);
            ADD_FAILURE() << "no throw";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(std::string(e.what()), "Scene WorldTestScene has no active object \"" + name + "\"");
            EXPECT_TRUE(log.Contains(e.what()));
        }
    }
}

TEST_F(WorldTest, ADescendantTheGameRequiresAndThePrefabLacksFailsNamingBoth) {
    h.Load("WorldTestScene");
    // Sleeper is inactive here, and the descendant lookup still works beneath it.
    const SceneObject& sleeper = h.Object("Sleeper");
    EXPECT_EQ(&sleeper.RequireDescendant("Sleeper Child"), sleeper.FindDescendant("Sleeper Child"));
    LogCapture log;
    try {
        sleeper.RequireDescendant("Nobody");
        ADD_FAILURE() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "Object \"Sleeper\" has no descendant \"Nobody\"");
        EXPECT_TRUE(log.Contains(e.what()));
    }
}

TEST_F(WorldTest, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesThenReadFalse) {
    h.Load("WorldTestScene");
    // Handles, not plain pointers, because they are read again after the objects are gone.
    const Handle beta(&h.Object("Beta"));
    const Handle gamma(&h.Object("Gamma"));
    bool handleLiveInFrame = false;
    Lines seenInFrame;
    Life("Alpha").onUpdate = [&](WorldTestLife&) {
        // By frame 2 every Start is over, and the check makes the hook act just once.
        if (Clock::Frame() != 2) return;
        Destroy(Find("Beta"));
        // Until the frame ends the object still exists and is only marked, so the handle reads
        // true.
        handleLiveInFrame = static_cast<bool>(beta) && beta->PendingDestroy();
        seenInFrame = NamesOf(FindAllWithTag("Team"));
        EXPECT_EQ(Find("Beta"), nullptr);
        EXPECT_EQ(Find("Gamma"), nullptr) << "a child of an object destroyed this frame";
        // Even the lookup that sees inactive objects skips what lies under a destroyed parent.
        EXPECT_EQ(World::Current()->FindAnyByName("Sleeper"), nullptr);
    };
    h.Step(2);
    EXPECT_TRUE(handleLiveInFrame);
    EXPECT_EQ(seenInFrame, (Lines{"Alpha"}));
    // Alpha updates before Beta, so Beta's Update here comes after the request to destroy it.
    EXPECT_TRUE(NotedBefore("2 Beta Update", "2 Beta OnDestroy")) << "still ticking in the frame it was destroyed";
    EXPECT_TRUE(NotedBefore("2 Gamma Update", "2 Gamma OnDestroy"));
    EXPECT_TRUE(NotedBefore("2 Beta OnDisable", "2 Beta OnDestroy"));
    EXPECT_FALSE(Noted("2 Sleeper OnDestroy")) << "it never woke";

    EXPECT_FALSE(beta);
    EXPECT_FALSE(gamma);
    EXPECT_EQ(beta.Get(), nullptr);
    EXPECT_EQ(h.World().FindAnyByName("Gamma"), nullptr);
    h.Step();
    EXPECT_EQ(Frame(3), (Lines{"Alpha Update", "Keeper Update", "Delta Update"}));
}

TEST_F(WorldTest, DestroysRequestedWhileDestroyingHappenInTheSamePass) {
    h.Load("WorldTestScene");
    const Handle delta(&h.Object("Delta"));
    // Delta is requested while Beta is being destroyed in frame 1. It must go in that same frame,
    // not one step later.
    Life("Beta").onDestroy = [](WorldTestLife&) { Destroy(Find("Delta")); };
    SceneObject* beta = &h.Object("Beta");
    Destroy(beta);
    Destroy(beta);  // twice is harmless
    h.Step();
    EXPECT_FALSE(delta);
    EXPECT_EQ(CountOf("1 Beta OnDestroy"), 1u);
    EXPECT_EQ(CountOf("1 Delta OnDestroy"), 1u);
    Destroy(nullptr);
    h.Step();
}

TEST_F(WorldTest, DontDestroyOnLoadKeepsAnObjectTickingAcrossALoad) {
    h.Load("WorldTestScene");
    h.Step();
    const Handle keeper(&h.Object("Keeper"));
    const Handle keeperChild(&h.Object("Keeper Child"));
    const Handle alpha(&h.Object("Alpha"));
    int resumes = 0;
    // Started after frame 1, so the step to frame 2 gives the first resume.
    Life("Keeper").StartCoroutine(CountFrames(&resumes));
    h.Step();
    ASSERT_EQ(resumes, 1);

    h.Load("WorldTestOther");
    EXPECT_FALSE(alpha);
    // The load does not advance the clock, so the old scene's objects are destroyed with frame 2
    // on their lines.
    EXPECT_TRUE(Noted("2 Alpha OnDestroy"));
    EXPECT_TRUE(Noted("2 Delta OnDestroy"));
    // The child was never marked itself; it survives because its parent does.
    ASSERT_TRUE(keeper);
    EXPECT_TRUE(keeperChild);
    // The kept object passes through the load undisturbed: it is neither disabled nor destroyed,
    // and it does not start again in frame 3.
    EXPECT_FALSE(Noted("2 Keeper OnDisable"));
    EXPECT_FALSE(Noted("2 Keeper OnDestroy"));
    EXPECT_EQ(h.World().Find("Keeper"), keeper.Get());
    EXPECT_EQ(h.World().FindWithTag("Kept"), keeper.Get());
    EXPECT_NE(h.World().Find("Other"), nullptr);
    EXPECT_EQ(h.World().SceneName(), "WorldTestOther");

    h.Step(2);
    // One resume before the load and two after it make 3, so the coroutine went on with its owner.
    EXPECT_EQ(resumes, 3);
    EXPECT_TRUE(Noted("3 Keeper Update"));
    EXPECT_TRUE(Noted("4 Keeper Update"));
    EXPECT_FALSE(Noted("3 Keeper Start"));
    EXPECT_TRUE(NotedBefore("3 Other Start", "3 Other Update"));
}

TEST_F(WorldTest, LoadSceneSwitchesAfterTheCurrentFrame) {
    h.Load("WorldTestScene");
    std::string sceneInFrame;
    // Starts as true, so the check for false below also proves that the hook ran.
    bool otherInFrame = true;
    Life("Alpha").onUpdate = [&](WorldTestLife&) {
        if (Clock::Frame() != 2) return;
        // Only asks for the switch: for the rest of this frame the current scene keeps its name,
        // its objects and its updates.
        LoadScene("WorldTestOther");
        sceneInFrame = World::Current()->SceneName();
        otherInFrame = Find("Other") != nullptr;
    };
    h.Step(2);
    EXPECT_EQ(sceneInFrame, "WorldTestScene");
    EXPECT_FALSE(otherInFrame);
    EXPECT_TRUE(NotedBefore("2 Alpha Update", "2 Delta Update")) << "the frame finishes in the old scene";
    EXPECT_TRUE(NotedBefore("2 Delta Update", "2 Alpha OnDestroy"));
    // The old scene is torn down before the new one wakes, and both happen at the end of frame 2.
    EXPECT_TRUE(NotedBefore("2 Alpha OnDestroy", "2 Other Awake"));
    EXPECT_TRUE(Noted("2 Other OnEnable"));
    EXPECT_EQ(h.World().SceneName(), "WorldTestOther");
    // The request is cleared once it has been carried out.
    EXPECT_TRUE(h.World().PendingScene().empty());

    h.Step();
    // The kept object updates ahead of the new scene's objects, but Other's Start still comes
    // before any Update.
    EXPECT_EQ(Frame(3), (Lines{"Other Start", "Keeper Update", "Other Update"}));
}

}  // namespace
