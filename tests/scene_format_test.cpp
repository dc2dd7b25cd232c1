// The compact scene form leaves out what the loader reads when a key is missing.
// tools/scenes/defaults.json lists those values for the converter; here each one
// is held to the loader: a part that says it reads the same as one that does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/resources/Prototype.h"
#include "platform/scene/AudioSourcePart.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using namespace eng;
using json = nlohmann::json;

namespace {

// Stands in for a game logic class, so that a Behaviour part can be built without any game code.
// It keeps the JSON it is configured with, which is how the "Behaviour.fields" reader sees what
// the loader passes on.
class FieldsProbe : public Behaviour {
public:
    // Starts as JSON null, so a build that skips Configure would differ from one that hands over
    // an empty object.
    json seen;
    void Configure(const json& fields) override { seen = fields; }
};

// Turning values into JSON arrays gives the readers one result type that compares by content and
// prints itself when an expectation fails. The comparison is exact, with no tolerance for floats.
json Of(Vec2 v) { return {v.x, v.y}; }
json Of(Vec3 v) { return {v.x, v.y, v.z}; }
json Of(Color c) { return {c.r, c.g, c.b, c.a}; }
// An absent argument is written as -1, so a binding with no argument and one whose argument is -1
// compare as equal here.
json Of(const Binding& b) { return {b.target, b.component, b.handler, b.arg.value_or(-1)}; }

// Hides the part type T behind a function on the whole object, so that readers of different parts
// fit in one map. T has to be named at the call, as it cannot be deduced from a lambda.
template <class T>
std::function<json(SceneObject&)> Read(std::function<json(T&)> read) {
    // Get's result is dereferenced unchecked: the object must carry a T, so a reader may run only
    // on an object built with the part its key names.
    return [read](SceneObject& o) { return read(*o.Get<T>()); };
}

// What each default decides, read back from the built part.
const std::map<std::string, std::function<json(SceneObject&)>>& Readers() {
    // Keys are the part type, a dot and the JSON key, spelled as in defaults.json, since the test
    // joins those two names to look a reader up. Enums are reduced to an int or a bool so that
    // they fit into JSON.
    static const std::map<std::string, std::function<json(SceneObject&)>> readers = {
        {"Camera.orthographicSize", Read<Camera>([](Camera& c) { return json(c.orthographicSize); })},
        {"MeshRenderer.color", Read<MeshRenderer>([](MeshRenderer& r) { return Of(r.material.color); })},
        {"MeshRenderer.enabled", Read<MeshRenderer>([](MeshRenderer& r) { return json(r.enabled); })},
        {"MeshRenderer.static", Read<MeshRenderer>([](MeshRenderer& r) { return json(r.staticLayer); })},
        {"BoxCollider.center", Read<BoxCollider>([](BoxCollider& c) { return Of(c.center); })},
        {"BoxCollider.size", Read<BoxCollider>([](BoxCollider& c) { return Of(c.size); })},
        {"Canvas.space", Read<Canvas>([](Canvas& c) { return json(c.space == Canvas::Space::Units); })},
        {"Canvas.referenceHeight", Read<Canvas>([](Canvas& c) { return json(c.referenceHeight); })},
        {"Canvas.sortOrder", Read<Canvas>([](Canvas& c) { return json(c.sortOrder); })},
        {"Canvas.uiScale", Read<Canvas>([](Canvas& c) { return json(c.followsUiScale); })},
        {"Rect.anchorMin", Read<RectTransform>([](RectTransform& r) { return Of(r.anchorMin); })},
        {"Rect.anchorMax", Read<RectTransform>([](RectTransform& r) { return Of(r.anchorMax); })},
        {"Rect.pivot", Read<RectTransform>([](RectTransform& r) { return Of(r.pivot); })},
        {"Rect.size", Read<RectTransform>([](RectTransform& r) { return Of(r.sizeDelta); })},
        {"Image.color", Read<UiImage>([](UiImage& i) { return Of(i.color); })},
        {"Image.radius", Read<UiImage>([](UiImage& i) { return json(i.cornerRadius); })},
        {"Image.raycastTarget", Read<UiImage>([](UiImage& i) { return json(i.raycastTarget); })},
        {"Image.preserveAspect", Read<UiImage>([](UiImage& i) { return json(i.preserveAspect); })},
        {"Image.frame", Read<UiImage>([](UiImage& i) { return json(i.frame); })},
        {"Text.text", Read<TextLabel>([](TextLabel& t) { return json(t.text); })},
        {"Text.font", Read<TextLabel>([](TextLabel& t) { return json(t.font); })},
        {"Text.size", Read<TextLabel>([](TextLabel& t) { return json(t.fontSize); })},
        {"Text.color", Read<TextLabel>([](TextLabel& t) { return Of(t.color); })},
        {"Text.align", Read<TextLabel>([](TextLabel& t) { return json(static_cast<int>(t.hAlign)); })},
        {"Text.valign", Read<TextLabel>([](TextLabel& t) { return json(static_cast<int>(t.vAlign)); })},
        {"Text.wrap", Read<TextLabel>([](TextLabel& t) { return json(t.wrap); })},
        {"Button.onClick", Read<Button>([](Button& b) { return Of(b.onClick); })},
        {"Button.interactable", Read<Button>([](Button& b) { return json(b.interactable); })},
        {"Slider.min", Read<Slider>([](Slider& s) { return json(s.minValue); })},
        {"Slider.max", Read<Slider>([](Slider& s) { return json(s.maxValue); })},
        {"Slider.value", Read<Slider>([](Slider& s) { return json(s.Value()); })},
        {"Slider.onValueChanged", Read<Slider>([](Slider& s) { return Of(s.onValueChanged); })},
        {"Slider.fillColor", Read<Slider>([](Slider& s) { return Of(s.fillColor); })},
        {"Slider.trackColor", Read<Slider>([](Slider& s) { return Of(s.trackColor); })},
        {"Behaviour.enabled", Read<FieldsProbe>([](FieldsProbe& b) { return json(b.Enabled()); })},
        {"Behaviour.fields", Read<FieldsProbe>([](FieldsProbe& b) { return b.seen; })},
        {"AudioSource.loop", Read<AudioSourcePart>([](AudioSourcePart& a) { return json(a.loop); })},
        {"AudioSource.stream", Read<AudioSourcePart>([](AudioSourcePart& a) { return json(a.streamFile); })},
        {"AudioSource.playOnAwake", Read<AudioSourcePart>([](AudioSourcePart& a) { return json(a.playOnAwake); })},
        {"AudioSource.volume", Read<AudioSourcePart>([](AudioSourcePart& a) { return json(a.source.Volume()); })},
        {"GridLayout.cellSize", Read<GridLayout>([](GridLayout& g) { return Of(g.cellSize); })},
        {"GridLayout.spacing", Read<GridLayout>([](GridLayout& g) { return Of(g.spacing); })},
        {"GridLayout.padding", Read<GridLayout>([](GridLayout& g) { return Of(g.padding); })},
        {"ScrollView.wheelStep", Read<ScrollView>([](ScrollView& v) { return json(v.wheelStep); })},
        {"ScrollView.content", Read<ScrollView>([](ScrollView& v) { return json(v.contentName); })},
    };
    return readers;
}

const json& Defaults() {
    // Parsed on first use and kept for the rest of the run, so loops may hold references into it.
    // If the file cannot be read, parse meets empty input and throws, which fails the test that
    // asked.
    static const json table = json::parse(std::ifstream(JIGSAW_TEST_SOURCE_RESOURCES "/../tools/scenes/defaults.json"));
    return table;
}

std::shared_ptr<SceneObject> BuildOne(const json& object) {
    // Wraps the object in a document with an "objects" list of one, so it takes the loader's path
    // of parsing a prototype and then building it. at(0) throws if parsing yields nothing.
    return Build(ParsePrototypes(json{{"objects", json::array({object})}}, "defaults").at(0));
}

json PartAlone(const std::string& type) {
    json part = {{"type", type}};
    // A Behaviour part also names its logic class; FieldsProbe is the one the Behaviour readers
    // look for.
    if (type == "Behaviour") part["class"] = "FieldsProbe";
    return part;
}

class SceneFormat : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the class name is known by the time a
    // Behaviour part is built.
    static void SetUpTestSuite() { Registry::Register<FieldsProbe>("FieldsProbe"); }
};

TEST_F(SceneFormat, EveryPartDefaultReadsAsTheLoadersOwn) {
    // Takes the table as the list of work: a default added to defaults.json is tested without
    // touching this loop, provided that it has a reader.
    for (const auto& [type, defaults] : Defaults().at("parts").items()) {
        for (const auto& [key, value] : defaults.items()) {
            SCOPED_TRACE(type + "." + key);
            // The voice count has no reader on the built part, so the table's number is compared
            // with the constant in AudioSource instead.
            if (type == "AudioSource" && key == "voices") {
                EXPECT_EQ(value.get<int>(), AudioSource::kDefaultVoices);
                continue;
            }
            auto reader = Readers().find(type + "." + key);
            // Without this stop the end iterator would be dereferenced below. It ends the whole
            // test, so defaults after the first one lacking a reader are not looked at in that
            // run.
            ASSERT_NE(reader, Readers().end()) << "no reader for this default: add one above";
            json said = PartAlone(type);
            said[key] = value;
            // The two objects differ in a single key: one leaves it out and the other states the
            // table's value.
            const auto implicit = BuildOne({{"name", "A"}, {"parts", {PartAlone(type)}}});
            const auto explicit_ = BuildOne({{"name", "A"}, {"parts", {said}}});
            // Two builds are compared, not the table's value with a field, so the loader's own
            // conversions apply to the stated side. For Text.align the reader gives the enum as an
            // int, however the table writes it.
            EXPECT_EQ(reader->second(*implicit), reader->second(*explicit_));
        }
    }
}

TEST_F(SceneFormat, EveryObjectDefaultReadsAsTheLoadersOwn) {
    const auto bare = BuildOne({{"name", "A"}});
    // Copied because the shared table must stay as it is; the name is then set to the one the bare
    // object has.
    json full = Defaults().at("object");
    full["name"] = "A";
    const auto said = BuildOne(full);
    EXPECT_EQ(said->Tag(), bare->Tag());
    EXPECT_EQ(said->ActiveSelf(), bare->ActiveSelf());
    EXPECT_EQ(Of(said->LocalPosition()), Of(bare->LocalPosition()));
    EXPECT_EQ(Of(said->LocalScale()), Of(bare->LocalScale()));
    // Compared component by component, so a rotation stated with all four signs flipped would
    // count as different although it turns the object the same way.
    const Quat a = said->LocalRotation(), b = bare->LocalRotation();
    EXPECT_EQ(json({a.w, a.x, a.y, a.z}), json({b.w, b.x, b.y, b.z}));
    // For parts and children the counts are enough to show that stating the defaults adds nothing.
    EXPECT_EQ(said->Parts().size(), bare->Parts().size());
    EXPECT_EQ(said->Children().size(), bare->Children().size());
}

// Covers the short key "anchor", which has to set both corners. With 0 and 1 as unlike
// coordinates, a mix-up of x and y in one of the forms would show.
TEST_F(SceneFormat, EqualAnchorsReadAsOneAnchor) {
    const auto two = BuildOne({{"name", "A"}, {"parts", {{{"type", "Rect"}, {"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}}}}});
    const auto one = BuildOne({{"name", "A"}, {"parts", {{{"type", "Rect"}, {"anchor", {0, 1}}}}}});
    EXPECT_EQ(Of(two->Get<RectTransform>()->anchorMin), Of(one->Get<RectTransform>()->anchorMin));
    EXPECT_EQ(Of(two->Get<RectTransform>()->anchorMax), Of(one->Get<RectTransform>()->anchorMax));
}

}  // namespace

namespace {

// Every object of a file by name, with the logic classes it carries.
void Collect(const json& objects, std::map<std::string, std::vector<std::string>>& classes,
             std::vector<json>& bindings) {
    for (const auto& o : objects) {
        // Looking the name up creates its entry even when the object has no logic class, so a
        // later miss means that no such object exists. Objects sharing a name share one entry, and
        // their classes are pooled.
        auto& mine = classes[o.value("name", std::string("Object"))];
        for (const auto& p : o.value("parts", json::array())) {
            if (p.value("type", std::string()) == "Behaviour") mine.push_back(p.value("class", std::string()));
            // Looks for both keys on whatever part carries them, without asking for its type.
            for (const char* key : {"onClick", "onValueChanged"})
                if (p.contains(key)) bindings.push_back(p[key]);
        }
        // Children go into the same two collections, so a binding can be matched with an object at
        // any depth.
        Collect(o.value("children", json::array()), classes, bindings);
    }
}

// The parameter is a path below the resources folder, without the .json ending.
class SceneBindings : public ::testing::TestWithParam<std::string> {};

TEST_P(SceneBindings, EveryControlNamesAnObjectItsClassAndAHandlerThatExist) {
    // Fills the registry with the game's classes, which the handler lookup below asks about.
    RegisterGameTypes();
    const json document = json::parse(std::ifstream(JIGSAW_TEST_SOURCE_RESOURCES "/" + GetParam() + ".json"));
    std::map<std::string, std::vector<std::string>> classes;
    std::vector<json> bindings;
    Collect(document.at("objects"), classes, bindings);
    // A file that yields no bindings would otherwise pass with nothing checked.
    ASSERT_FALSE(bindings.empty());
    for (const auto& b : bindings) {
        SCOPED_TRACE(b.dump());
        const std::string target = b.value("target", std::string()), component = b.value("component", std::string());
        // Has to come before classes[target], which would insert an empty entry for an unknown
        // name.
        ASSERT_TRUE(classes.count(target)) << "no object of that name";
        EXPECT_NE(std::find(classes[target].begin(), classes[target].end(), component), classes[target].end())
            << "the object has no such logic class";
        EXPECT_TRUE(Registry::HasHandler(component, b.value("handler", std::string()))) << "no such handler";
    }
}

// Test names may not hold a slash, so the folder is cut off: "Scenes/MainScene" becomes
// "MainScene". The last parts of the paths must therefore differ.
INSTANTIATE_TEST_SUITE_P(Files, SceneBindings,
                         ::testing::Values("Scenes/MainScene", "Scenes/GameScene", "Prefabs/CrossPromo"),
                         [](const auto& param) { return param.param.substr(param.param.find('/') + 1); });

}  // namespace
