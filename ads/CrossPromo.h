#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/Behaviour.h"

namespace eng {
class RectTransform;
class SceneObject;
class TextLabel;
class Texture;
class UiImage;
}  // namespace eng

struct PromoValues;

// The cross-promotion card: asks the promotion server for one of our other
// apps, fills in its picture, icon, title and description and slides in from
// below. The download control counts the click and opens the app's link; the
// close control and the back key slide it away. Anything missing and the card
// removes itself without ever showing.
class CrossPromo final : public eng::Behaviour {
  public:
    eng::SceneObject* content = nullptr;  // the sliding panel (template field: its name)
    std::shared_ptr<eng::Texture> iosStoreSprite;
    std::shared_ptr<eng::Texture> androidStoreSprite;  // the badge this platform puts on the download button
    std::shared_ptr<eng::Texture> windowsStoreSprite;
    std::shared_ptr<eng::Texture> osxStoreSprite;

    // Starts loading the promotion for a package (none: our own package).
    void Show(std::optional<std::string> packageId);
    // Handlers of the close and the download controls.
    void Close();
    void Download();

    // The card has come up over the game (it stays until it is gone).
    bool OnScreen() const { return onScreen; }
    void UseStoreButton();
    std::string GetOS() const;
    // The installation identifier, made once and kept under "UID" (saved with the next save of the store).
    std::string GetUID();

    CrossPromo();
    void Configure(const nlohmann::json& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    eng::Task LoadXML(std::optional<std::string> packageId);
    eng::Task MoveUp(eng::RectTransform* rect, float duration);
    eng::Task MoveDownThenDestroy(eng::RectTransform* rect, float duration);
    eng::Task SendStatsThenOpen();
    eng::Task Blink(eng::SceneObject* target, float endScale, float duration, bool rest);

    PromoValues ReadAnswer(const std::string& body);  // the link and the counter's address are kept
    void FillIn(const PromoValues& answer);
    void RemoveCard();
    void FindParts();
    std::string RequestUrl(const std::string& packageId);
    eng::RectTransform* ContentRect() const;

    float version = 1.0f;
    std::string server;
    eng::UiImage* promoIcon = nullptr;
    eng::UiImage* promoImage = nullptr;
    eng::UiImage* promoDownload = nullptr;
    eng::TextLabel* titleLabel = nullptr;
    eng::TextLabel* descriptionLabel = nullptr;
    std::optional<std::string> clickURL;
    std::optional<std::string> statsURL;
    bool closing = false;
    bool onScreen = false;
    std::string contentName;
};

void RegisterCrossPromo();
