// The card's life: set-up from the template, the controls and the back key.
#include "ads/CrossPromo.h"

#include <nlohmann/json.hpp>

#include "config/Endpoints.h"
#include "config/StoreLinks.h"
#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

using namespace eng;

namespace {

// A template field that is not a string reads as empty rather than throwing.
std::string TextField(const nlohmann::json& fields, const char* key) {
    const auto it = fields.find(key);
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::shared_ptr<Texture> SpriteField(const nlohmann::json& fields, const char* key) {
    const std::string path = TextField(fields, key);
    return path.empty() ? nullptr : Resources::LoadTexture(path);
}

template <class T>
T* PartOf(SceneObject* panel, const char* childName) {
    SceneObject* child = panel ? panel->FindChild(childName) : nullptr;
    return child ? child->Get<T>() : nullptr;
}

}  // namespace

CrossPromo::CrossPromo() : server(PromoServerUrl()) {}

void CrossPromo::Configure(const nlohmann::json& fields) {
    contentName = TextField(fields, "content");
    iosStoreSprite = SpriteField(fields, "iosStoreSprite");
    androidStoreSprite = SpriteField(fields, "androidStoreSprite");
    windowsStoreSprite = SpriteField(fields, "windowsStoreSprite");
    osxStoreSprite = SpriteField(fields, "osxStoreSprite");
}

void CrossPromo::Awake() {
    if (!contentName.empty()) content = Owner().FindChild(contentName);
}

void CrossPromo::Start() {
    // The scheduler looks for this name so that it never puts up a second card.
    Owner().SetName("CrossPromo");
    FindParts();
    if (RectTransform* panel = ContentRect()) {
        const float h = Screen::Height();
        panel->SetOffsets({0, -h}, {0, -h});
    }
}

void CrossPromo::FindParts() {
    promoIcon = PartOf<UiImage>(content, "PromoIcon");
    promoImage = PartOf<UiImage>(content, "PromoImage");
    promoDownload = PartOf<UiImage>(content, "PromoDownload");
    titleLabel = PartOf<TextLabel>(content, "PromoTitle");
    descriptionLabel = PartOf<TextLabel>(content, "PromoDescription");
}

RectTransform* CrossPromo::ContentRect() const { return content ? content->Get<RectTransform>() : nullptr; }

void CrossPromo::Update() {
    // Left for the scene too: the puzzle's own back handling sees the same press.
    if (Input::BackDown() && !closing) {
        closing = true;
        StartCoroutine(MoveDownThenDestroy(ContentRect(), 0.3f));
    }
}

void CrossPromo::Show(std::optional<std::string> packageId) { StartCoroutine(LoadXML(std::move(packageId))); }

void CrossPromo::Close() { StartCoroutine(MoveDownThenDestroy(ContentRect(), 0.25f)); }

void CrossPromo::Download() { StartCoroutine(SendStatsThenOpen()); }

// Ends every task of the card with it, at the end of the frame.
void CrossPromo::RemoveCard() {
    if (World* world = Owner().GetWorld()) world->Destroy(&Owner());
}

void CrossPromo::UseStoreButton() {
    // A desktop has no phone store: its card keeps its own install button, which opens the
    // software centre's page of the game (StoreLinkForThisBuild), not a phone store's badge.
    if (DESKTOP_STORE) return;
    if (promoDownload) promoDownload->texture = androidStoreSprite;
}

void RegisterCrossPromo() {
    Registry::Register<CrossPromo>("CrossPromo", {{"Close", Registry::Method(&CrossPromo::Close)},
                                                  {"Download", Registry::Method(&CrossPromo::Download)}});
}
