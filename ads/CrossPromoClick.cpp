// The download control: count the click, open the app's page, leave.
#include <memory>

#include "ads/CrossPromo.h"
#include "config/StoreLinks.h"
#include "platform/app/AppServices.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

using namespace eng;

Task CrossPromo::SendStatsThenOpen() {
    const std::shared_ptr<WebRequest> stats = WebRequest::Get(statsURL.value_or(""));
    co_await WaitForRequest(stats);
    // The click still counts for the player: the page opens whatever the counter said.
    if (stats->Failed()) LogError("PROMO: click stats error");
    // A desktop has no phone store: the same app's page in its software centre instead.
    app::OpenUrl(StoreLinkForThisBuild(clickURL.value_or("")));
    StartCoroutine(MoveDownThenDestroy(Owner().Get<RectTransform>(), 0.3f));
}
