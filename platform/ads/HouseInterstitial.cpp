/*
 * Carries one full-screen ad from request to closing as a small state machine. Load starts the
 * document request; Poll moves a finished transfer on, from document to picture to a decoding job,
 * whose result becomes the texture Show needs. Outcomes are queued rather than raised where they
 * occur, and Poll flushes the queue last, so a failure or a closed overlay it notices is heard in
 * that same poll. The load number ties decoding results and queued load events to the load that
 * caused them.
 */
#include "platform/ads/HouseInterstitial.h"

#include <utility>

#include "common/wire/HouseAd.h"
#include "platform/ads/HouseAdDocument.h"
#include "platform/ads/HouseAdOverlay.h"
#include "platform/app/AppServices.h"
#include "platform/core/Jobs.h"
#include "platform/core/Log.h"
#include "platform/net/UrlEscape.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Texture.h"
#include "platform/scene/World.h"

namespace eng::ads {

HouseInterstitial::HouseInterstitial(std::string base, std::string adUnitId)
    : baseUrl(std::move(base)), unitId(std::move(adUnitId)) {}

std::string HouseInterstitial::DocumentUrl() const {
    return baseUrl + wire::house_ad::kPath + "?" + wire::house_ad::kUnitParameter + "=" + UrlEscape(unitId);
}

void HouseInterstitial::Load(const AdRequest&) {
    if (destroyed) return;
    // Makes older results stale: a decode begun as load 1 is dropped if it returns when the number
    // is 2.
    ++loadNumber;
    picture.reset();
    clickUrl.clear();
    pendingClickUrl.clear();
    stage = Stage::Document;
    request = WebRequest::Get(DocumentUrl());
}

bool HouseInterstitial::IsLoaded() const { return !destroyed && stage == Stage::Ready && picture; }

// A second Show without a new Load does nothing, since the first used up the picture. With no
// current world the picture stays, so a later Show can still succeed.
void HouseInterstitial::Show() {
    if (!IsLoaded()) return;
    World* world = World::Current();
    if (!world) {
        LogError("ads: no scene to show the house ad in");
        return;
    }
    // Shown means used up: the picture now belongs to the overlay.
    overlay = ShowHouseAdOverlay(*world, std::move(picture), OverlayActions(clickUrl));
    showing = true;
    stage = Stage::Idle;
    clickUrl.clear();
    // A bare this is enough because the queue belongs to the ad; callbacks held by the overlay or
    // a job can outlast it and take weak pointers.
    queue.Post([this] { Raise(events.onOpening); });
}

// The link is copied into the callback, as Show clears clickUrl right afterwards.
HouseAdActions HouseInterstitial::OverlayActions(const std::string& link) {
    const std::weak_ptr<HouseInterstitial> self = weak_from_this();
    HouseAdActions actions;
    // The overlay may outlive this handle; then taps still work, nobody hears of them.
    actions.onPicture = [self, link] {
        if (link.empty() || !app::OpenUrl(link)) return;
        if (auto ad = self.lock()) ad->OnLeftForLink();
    };
    actions.onClose = [self] {
        if (auto ad = self.lock()) ad->OnOverlayClosed();
    };
    return actions;
}

void HouseInterstitial::Destroy() {
    if (destroyed) return;
    destroyed = true;
    ++loadNumber;
    request.reset();  // stops the transfer
    picture.reset();
    queue.Clear();
    RemoveHouseAdOverlay(overlay);
    overlay = nullptr;
    showing = false;
}

void HouseInterstitial::Poll() {
    if (destroyed) return;
    Advance();
    NoticeOverlayGone();
    // A handler may call Destroy during the flush. Events already taken out of the queue escape
    // its Clear, so the flag is tested before each one.
    queue.Flush([this] { return !destroyed; });
}

void HouseInterstitial::Advance() {
    if (!request || !request->Done()) return;
    // Moved out first, because OnDocument stores the picture's request in the same member; the
    // local keeps the finished one alive while it is read.
    const std::shared_ptr<WebRequest> answer = std::move(request);
    if (answer->Failed()) return Fail(answer->Error());
    if (stage == Stage::Document) return OnDocument(*answer);
    if (stage == Stage::Picture) return OnPicture(*answer);
}

void HouseInterstitial::OnDocument(const WebRequest& answer) {
    const HouseAdAnswer read = ReadHouseAdAnswer(answer.Status(), answer.Text());
    if (!read.ad) return Fail(read.error);
    pendingClickUrl = read.ad->clickUrl;
    stage = Stage::Picture;
    request = WebRequest::Get(read.ad->image);
}

void HouseInterstitial::OnPicture(const WebRequest& answer) {
    stage = Stage::Decoding;
    const std::weak_ptr<HouseInterstitial> self = weak_from_this();
    // Decoding a screen-sized picture takes longer than a frame: the worker does it.
    Jobs::Run<std::optional<Image>>([bytes = answer.Body()] { return DecodeImage(bytes); },
                                    [self, load = loadNumber](std::optional<Image> decoded) {
                                        if (auto ad = self.lock()) ad->OnDecoded(load, std::move(decoded));
                                    });
}

void HouseInterstitial::OnDecoded(uint64_t load, std::optional<Image> decoded) {
    if (destroyed || load != loadNumber || stage != Stage::Decoding) return;
    if (!decoded || decoded->width <= 0 || decoded->height <= 0) return Fail("picture does not decode");
    picture = std::make_shared<Texture>(decoded->width, decoded->height, std::move(decoded->rgba));
    clickUrl = std::move(pendingClickUrl);
    pendingClickUrl.clear();
    stage = Stage::Ready;
    PostLoadEvent([this] { Raise(events.onLoaded); });
}

void HouseInterstitial::Fail(const std::string& message) {
    stage = Stage::Idle;
    request.reset();
    pendingClickUrl.clear();
    PostLoadEvent([this, message] { Raise(events.onFailedToLoad, message); });
}

void HouseInterstitial::PostLoadEvent(std::function<void()> event) {
    // A Load between now and the next poll makes this outcome stale.
    queue.Post([this, load = loadNumber, event = std::move(event)] {
        if (load == loadNumber) event();
    });
}

void HouseInterstitial::OnOverlayClosed() {
    // Lets a close count once: after the back key, a later onClose from the overlay finds showing
    // false and queues no second event.
    if (destroyed || !showing) return;
    showing = false;
    overlay = nullptr;
    queue.Post([this] { Raise(events.onClosed); });
}

bool HouseInterstitial::CloseOnBack() {
    if (destroyed || !showing) return false;
    RemoveHouseAdOverlay(overlay);
    OnOverlayClosed();
    return true;
}

void HouseInterstitial::OnLeftForLink() {
    if (!destroyed) queue.Post([this] { Raise(events.onLeavingApplication); });
}

// If the overlay reported its own close, showing is already false and this adds nothing.
void HouseInterstitial::NoticeOverlayGone() {
    // Taken down by something else (the world unloading): the player saw it close all the same.
    if (showing && !overlay) OnOverlayClosed();
}

}  // namespace eng::ads
