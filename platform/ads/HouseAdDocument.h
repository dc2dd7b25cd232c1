#pragma once
#include <optional>
#include <string>

namespace eng::ads {

// One house ad as the content server describes it.
struct HouseAdDocument {
    std::string image;     // absolute address of the picture
    std::string clickUrl;  // where a tap on the picture leads; empty: nowhere
};

// The server's answer to an interstitial request: the ad, or why there is none.
struct HouseAdAnswer {
    std::optional<HouseAdDocument> ad;
    std::string error;  // "no fill" or "bad ad document: ..." when there is no ad
};

// Reads a successful (status below 400) answer: 204 or an empty body is no fill,
// otherwise a JSON object with a text "image" and, optionally, a text "clickURL".
HouseAdAnswer ReadHouseAdAnswer(long status, const std::string& body);

}  // namespace eng::ads
