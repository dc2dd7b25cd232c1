// Loading: the promotion request, its answer, the two pictures, then showing
// the card or removing it unseen.
#include <memory>

#include "ads/CrossPromo.h"
#include "ads/PromoXml.h"
#include "config/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/image/Image.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Widgets.h"

using namespace eng;

namespace {

// A picture for the UI covering the whole downloaded one, shown on `target`;
// null when there is no target, the download failed or the bytes are no picture.
std::shared_ptr<Texture> ShowPicture(const WebRequest& request, UiImage* target) {
    if (!target || request.Failed()) return nullptr;
    std::optional<Image> decoded = DecodeImage(request.Body());
    if (!decoded) return nullptr;
    auto picture = std::make_shared<Texture>(decoded->width, decoded->height, std::move(decoded->rgba));
    target->texture = picture;
    return picture;
}

void LogLine(const std::string& line) { LogError(line); }

}  // namespace

Task CrossPromo::LoadXML(std::optional<std::string> packageId) {
    PromoValues answer;  // the task's own values; the link and the counter go to the card
    std::shared_ptr<Texture> icon, image;

    const std::string url = RequestUrl(packageId.value_or(Settings::PACKAGE_ID));
    LogInfo("PROMO URL: " + url);
    std::shared_ptr<WebRequest> request = WebRequest::Get(url);
    co_await WaitForRequest(request);
    if (request->Failed()) {
        LogError("PROMO connection exception: " + request->Error());
    } else {
        answer = ReadAnswer(request->Text());
    }

    if (answer.imageURL && clickURL && answer.iconURL) {
        request = WebRequest::Get(*answer.imageURL);
        co_await WaitForRequest(request);
        image = ShowPicture(*request, promoImage);
        request = WebRequest::Get(*answer.iconURL);
        co_await WaitForRequest(request);
        icon = ShowPicture(*request, promoIcon);
    }
    request.reset();

    if (!(answer.title && answer.description && clickURL && statsURL && image && icon)) {
        LogError("PROMO: error");
        RemoveCard();
        co_return;
    }
    FillIn(answer);
    onScreen = true;
    const TaskRef slide = StartCoroutine(MoveUp(ContentRect(), 0.35f));
    co_await slide;
}

PromoValues CrossPromo::ReadAnswer(const std::string& body) {
    PromoValues answer = ReadPromoXml(body, LogLine);
    if (answer.title) answer.title = ShortenAtWord(*answer.title, PROMO_TITLE_MAX_CHARS);
    if (answer.description) answer.description = ShortenAtWord(*answer.description, PROMO_DESCRIPTION_MAX_CHARS);
    if (answer.clickURL) clickURL = answer.clickURL;
    if (answer.statsURL) statsURL = answer.statsURL;
    return answer;
}

// The flags count only when they are exactly "true".
void CrossPromo::FillIn(const PromoValues& answer) {
    if (titleLabel) titleLabel->text = *answer.title;
    if (descriptionLabel) descriptionLabel->text = *answer.description;
    if (answer.storeButton == "true") UseStoreButton();
    if (answer.animateImage == "true" && promoImage)
        StartCoroutine(Blink(&promoImage->Owner(), 1.1f, 10.0f, true));
    if (answer.animateButton == "true" && promoDownload)
        StartCoroutine(Blink(&promoDownload->Owner(), 1.02f, 0.6f, false));
}
