#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// What a promotion answer gave: for each attribute, the value from the last
// record that got as far as it; none when no record did. An empty text is a value.
struct PromoValues {
    std::optional<std::string> clickURL;
    std::optional<std::string> imageURL;
    std::optional<std::string> iconURL;
    std::optional<std::string> title;
    std::optional<std::string> statsURL;
    std::optional<std::string> description;
    std::optional<std::string> animateImage;
    std::optional<std::string> animateButton;
    std::optional<std::string> storeButton;
};

// The card's title and description come from the network: longer ones are cut at a
// word with an ellipsis before the card lays them out (the card has room for less).
inline constexpr size_t PROMO_TITLE_MAX_CHARS = 60;
inline constexpr size_t PROMO_DESCRIPTION_MAX_CHARS = 240;

using PromoLogSink = std::function<void(const std::string& line)>;

// Reads `<promo><record clickURL=".." imageURL=".." .../>...</promo>`: every
// "record" child of the root in document order, its attributes in the order of
// PromoValues, each overwriting what an earlier record gave. A record lacking
// one stops at it ("PROMO xml .Attribute() exception: ..." to `log`) and the next
// record is read. A body that is no XML document or whose root is not "promo"
// ends the reading ("PROMO xml exception: ..."), keeping what was read.
// Never throws; any bytes are fine.
PromoValues ReadPromoXml(const std::string& body, const PromoLogSink& log);
