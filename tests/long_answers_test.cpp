// Answers far longer than any real one, played by the loopback fault server:
// what the game takes from them stays bounded.
#include <gtest/gtest.h>

#include <string>

#include "config/Endpoints.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Widgets.h"
#include "support/FaultServer.h"
#include "support/PromoFixture.h"

namespace {

std::string Words(size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "lantern ";
    return text;
}

class LongPromo : public PromoFixture {
  protected:
    FaultServer server;
};

TEST_F(LongPromo, AMegabyteDescriptionAndALongTitleAreCutAtAWordBeforeTheCardShows) {
    ScriptPictures();
    server.Serve(PromoTarget(), Fault::None,
                 PromoXml({FullRecord({{"title", Words(100 * 1024)}, {"description", Words(1024 * 1024)}})}),
                 "text/xml");
    SetFeedBaseUrl(server.BaseUrl() + "/");
    Open();
    ASSERT_TRUE(StepUntilShown());

    const std::string title = Part("PromoTitle").Get<eng::TextLabel>()->text;
    const std::string description = Part("PromoDescription").Get<eng::TextLabel>()->text;
    EXPECT_LE(eng::Utf8Length(title), 60u);
    EXPECT_LE(eng::Utf8Length(description), 240u);
    EXPECT_TRUE(title.ends_with("lantern…")) << title;
    EXPECT_TRUE(description.ends_with("lantern…")) << description;
}

}  // namespace
