/*
 * Sets up and drives the cross-promotion card for a test. Language, resource roots, feed address,
 * link opener and installation identifier are all in place before the scene is loaded and its
 * first frame run. A test then scripts the feed and picture replies, calls Open, and steps frames
 * until a condition on the card holds. By default the feed record points back at the scripted
 * server, so the pictures come from where the feed came from. The card is held through a handle,
 * which the lookups check before they touch the panel.
 */
#include "support/PromoFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "config/Endpoints.h"
#include "config/StoredKeys.h"
#include "platform/app/AppServices.h"
#include "platform/app/Screen.h"
#include "platform/image/Image.h"
#include "platform/input/Input.h"
#include "platform/net/WebClient.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Registry.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/TestPictures.h"

using namespace eng;

namespace {

// Stands for the puzzle scene's logic: the button under the card and the back key.
class PromoSceneProbe : public Behaviour {
  public:
    int picks = 0;
    bool sawBack = false;
    void Pick() { ++picks; }
    // Latches, so a test can still ask some frames after the key went down.
    void Update() override { sawBack = sawBack || Input::BackDown(); }
};

// Covers what may not stand raw in a double-quoted attribute value. The ampersand in kStatsTarget,
// for one, must go out as an entity for the XML to parse.
std::string EscapedXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

PromoFixture::PromoFixture() {
    Registry::Register<PromoSceneProbe>("PromoSceneProbe",
                                        {{"Pick", Registry::Method(&PromoSceneProbe::Pick)}});
    // SDL reads the locale from the environment at every call.
    lang.emplace("LANG", "de_DE.UTF-8");
    // Removed, since SDL adds the languages listed here to the one from LANG.
    language.emplace("LANGUAGE", std::nullopt);
    auto roots = Resources::DefaultRoots();
    roots.insert(roots.begin(), JIGSAW_TEST_SOURCE_RESOURCES "/../tests/data");
    Resources::SetRoots(roots);
    SetFeedBaseUrl(scripted.BaseUrl());
    app::SetUrlOpener([this](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // PromoTarget reads the identifier back through the same key, so it must be stored before the
    // card asks for the feed.
    Prefs::SetString(keys::UID, kUid);
    h.Load("PromoTestScene");
    h.Step();
}

// Objects go first, so none is left that could start a request after the web client is shut down.
void PromoFixture::TearDown() {
    h.World().UnloadAll();
    // Closes the connections curl keeps alive, so the server stops at once.
    WebClient::Shutdown();
}

// The server compares the whole target as text, so parameter order and spelling count. On a 1280
// by 720 screen it ends in lng=German&sw=1280&sh=720; the casts to int keep decimals out.
std::string PromoFixture::PromoTarget(const std::string& packageId) const {
    return "/api/feed.php?pid=" + packageId + "&ver=1&os=android&uid=" + Prefs::GetString(keys::UID) +
           "&lng=German&sw=" + std::to_string(static_cast<int>(Screen::Width())) +
           "&sh=" + std::to_string(static_cast<int>(Screen::Height()));
}

void PromoFixture::ScriptPromo(const std::string& body, int status, bool held) {
    scripted.Set(PromoTarget(), {status, body, "text/xml", held});
}

void PromoFixture::ScriptPicture(const std::string& target, int width, int height, uint8_t blue) {
    const auto bytes = *EncodeJpeg(GradientPicture(width, height, blue), 90);
    // Built from the iterator range, so zero bytes inside the JPEG do not cut the body short.
    scripted.Set(target, {200, std::string(bytes.begin(), bytes.end()), "image/jpeg"});
}

void PromoFixture::ScriptPictures() {
    ScriptPicture(kImageTarget, kImageWidth, kImageHeight, 40);
    ScriptPicture(kIconTarget, kIconSide, kIconSide, 200);
}

// Replacing comes before omitting, so a name given in both lists is left out. Omitting iconURL
// alone turns the nine attributes into eight.
PromoFixture::Attributes PromoFixture::FullRecord(const Attributes& replaced,
                                                  const std::vector<std::string>& omitted) const {
    Attributes record = {
        {"clickURL", kClickUrl},
        {"imageURL", scripted.Url(kImageTarget)},
        {"iconURL", scripted.Url(kIconTarget)},
        {"title", "Letter Lanterns"},
        {"statsURL", scripted.Url(kStatsTarget)},
        {"description", "Link glowing letter lanterns into words and light up the night sky."},
        {"animateImage", "true"},
        {"animateButton", "true"},
        {"storeButton", "true"},
    };
    // Changes existing attributes only: an unknown name adds nothing, and of two entries with one
    // name the later wins.
    for (const auto& [name, value] : replaced)
        for (auto& attribute : record)
            if (attribute.first == name) attribute.second = value;
    std::erase_if(record, [&](const auto& attribute) {
        return std::find(omitted.begin(), omitted.end(), attribute.first) != omitted.end();
    });
    return record;
}

std::string PromoFixture::RecordXml(const Attributes& attributes) {
    std::string xml = "<record";
    for (const auto& [name, value] : attributes) xml += " " + name + "=\"" + EscapedXml(value) + "\"";
    return xml + "/>";
}

std::string PromoFixture::PromoXml(const std::vector<Attributes>& records) {
    std::string xml = "<promo>";
    for (const auto& record : records) xml += RecordXml(record);
    return xml + "</promo>";
}

CrossPromo& PromoFixture::Open(std::optional<std::string> packageId) {
    // As the scheduler does: at the world origin, a root of the current scene, then Show.
    SceneObject* root =
        h.World().AddRoot(Resources::Instantiate("Prefabs/CrossPromo", Vec3(0), Quat(1, 0, 0, 0)));
    card = Handle(root);
    CrossPromo* promo = root->Get<CrossPromo>();
    if (!promo) throw std::runtime_error("the card template has no CrossPromo");
    promo->Show(std::move(packageId));
    return *promo;
}

CrossPromo& PromoFixture::Card() {
    if (!card) throw std::runtime_error("the card is gone");
    return *card->Get<CrossPromo>();
}

SceneObject& PromoFixture::Part(const std::string& name) {
    SceneObject* found = Card().content ? Card().content->FindChild(name) : nullptr;
    if (!found) throw std::runtime_error("no part " + name + " on the card's panel");
    return *found;
}

// Equal offsets mean the panel is moved without being stretched. A mismatch fails the test, but
// the minimum offset is still returned.
float PromoFixture::PanelY() {
    const RectTransform* rect = Card().content->Get<RectTransform>();
    EXPECT_EQ(rect->OffsetMin().y, rect->OffsetMax().y);
    return rect->OffsetMin().y;
}

bool PromoFixture::Shown() {
    // CardAlive is tested first because Part throws once the card is gone. The comparison with 0
    // is exact, so a panel still sliding does not count.
    return CardAlive() && Part("PromoImage").Get<UiImage>()->texture &&
           Part("PromoIcon").Get<UiImage>()->texture && PanelY() == 0;
}

bool PromoFixture::StepUntil(const std::function<bool()>& condition, int maxFrames, float dt) {
    // Tests before stepping, so a condition that already holds costs no frame; the check after the
    // loop covers the last step.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (condition()) return true;
        h.Step(1, dt);
        // The network runs in real time: give it a moment between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

std::vector<std::string> PromoFixture::PromoLines() {
    std::vector<std::string> lines;
    // With a start position of 0, rfind is a prefix test.
    for (const auto& line : h.Log().Lines())
        if (line.rfind("PROMO", 0) == 0 && line.rfind("PROMO URL: ", 0) != 0) lines.push_back(line);
    return lines;
}

int PromoFixture::UnderCardPicks() { return h.World().FindPart<PromoSceneProbe>()->picks; }

bool PromoFixture::ProbeSawBack() { return h.World().FindPart<PromoSceneProbe>()->sawBack; }

std::string PromoFixture::SavedString(const std::string& key) {
    SettingsStore fresh;
    fresh.Open(h.DataFolder() + "/settings.db");
    return fresh.GetString(key, "");
}
