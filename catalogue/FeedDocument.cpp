/*
 * Reads a feed in a single parse: ReadFeed gives the JSON parser a callback that collects each
 * item as it closes and then has the parser drop it. What is left of the document serves to check
 * the root and the version. Addresses are judged in a separate pass, SortOutUnusable, which moves
 * bad ones from the list into counts by reason. LogLeftOut relies on those counts to work out how
 * many pictures lay past the limit.
 */
#include "catalogue/FeedDocument.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "common/wire/Feed.h"
#include "platform/core/Log.h"

namespace {

// Strings come without their quotes and other values as JSON text, so a version of 3 and one of
// "3" read the same.
std::string TextOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

std::optional<std::string> CreditMember(const nlohmann::json& credit, const char* name) {
    const auto member = credit.find(name);
    if (member == credit.end() || !member->is_string()) return std::nullopt;
    return CreditField(member->get_ref<const std::string&>());
}

// The item's credit when it has a well-formed one.
std::optional<PictureCredit> CreditOf(const nlohmann::json& item) {
    const auto credit = item.find(wire::feed::kCreditKey);
    if (credit == item.end() || !credit->is_object()) return std::nullopt;
    auto author = CreditMember(*credit, wire::feed::kAuthorKey);
    auto license = CreditMember(*credit, wire::feed::kLicenseKey);
    // Half a credit is no credit: both members must be there and accepted.
    if (!author || !license) return std::nullopt;
    return PictureCredit{std::move(*author), std::move(*license)};
}

}  // namespace

bool IsInt32Text(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // from_chars does not accept a leading plus, so it is skipped by hand: " +7 " is read as "7".
    if (begin < end && text[begin] == '+') {
        ++begin;
        // from_chars takes a '-' of its own: "+-5" is no number.
        if (begin < end && text[begin] == '-') return false;
    }
    if (begin == end) return false;
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // Both checks are needed: 2147483648 fails by range, while "12x" parses as 12 but stops before
    // the end.
    return ec == std::errc() && ptr == text.data() + end;
}

namespace {

using Event = nlohmann::json::parse_event_t;

// Takes the items of a feed while it is parsed, one at a time, so a feed of many thousand
// pictures never stands in memory as a whole document: each item is read and then dropped.
// The last "items" member counts, as it would in the whole document.
class ItemReader {
public:
    // Returning false makes the parser discard the value just read. The root's members are at
    // depth 1 and the elements of the items array at depth 2; deeper events pass through, so an
    // item is whole when it closes.
    bool operator()(int depth, Event event, nlohmann::json& parsed) {
        if (depth == 1 && event == Event::key) {
            itemsNext = parsed == wire::feed::kItemsKey;
            return true;
        }
        // A repeated items array starts afresh, which also forgets an error found in the earlier
        // one.
        if (depth == 1 && event == Event::array_start) {
            if (itemsNext) Restart();
            inItems = itemsNext;
            return true;
        }
        if (depth == 1 && event == Event::array_end) {
            inItems = false;
            return true;
        }
        if (!inItems || depth != 2) return true;
        if (event == Event::object_end) return TakeItem(parsed);
        // A nested array is refused at its end rather than its start, so the message can show its
        // contents.
        if (event == Event::value || event == Event::array_end) return Refuse(parsed);
        return true;
    }

    FeedItems items;
    std::optional<FeedError> error;

private:
    void Restart() {
        items = {};
        error.reset();
    }
    bool TakeItem(const nlohmann::json& item) {
        auto image = item.find(wire::feed::kImageKey);
        // After one bad element the feed fails anyway, so later items are not collected. An item
        // without an image is skipped and not counted.
        if (error || image == item.end()) return false;
        // Past the ones shown, an item is only counted: what a long feed leaves behind stays small.
        if (++items.count > MAX_FEED_ITEMS) return false;
        items.urls.push_back(TextOf(*image));
        // When a URL appears twice, the first well-formed credit stays.
        if (auto credit = CreditOf(item)) items.credits.try_emplace(items.urls.back(), std::move(*credit));
        return false;
    }
    bool Refuse(const nlohmann::json& item) {
        if (!error) error = FeedError{"Feed item is not a JSON object: " + item.dump()};
        return false;
    }

    bool itemsNext = false;
    bool inItems = false;
};

}  // namespace

FeedReading ReadFeed(const std::string& text) {
    ItemReader reader;
    // The final false turns off exceptions: a syntax error gives a discarded document instead.
    const auto document = nlohmann::json::parse(
        text, [&reader](int depth, Event event, nlohmann::json& parsed) { return reader(depth, event, parsed); },
        false);
    // The reader may already hold items from before a syntax error; returning here drops them.
    if (document.is_discarded()) return FeedError{"Feed is not valid JSON"};
    if (!document.is_object()) return FeedError{"Feed is not a JSON object"};
    if (auto version = document.find(wire::feed::kVersionKey); version != document.end() && !IsInt32Text(TextOf(*version)))
        return FeedError{"Feed version is not an integer: " + TextOf(*version)};
    // Item errors are reported last, after those of the syntax, the root and the version.
    if (reader.error) return *reader.error;
    return std::move(reader.items);
}

std::variant<std::vector<std::string>, FeedError> ParseFeed(const std::string& text) {
    auto feed = ReadFeed(text);
    if (auto* error = std::get_if<FeedError>(&feed)) return std::move(*error);
    return std::move(std::get<FeedItems>(feed).urls);
}

size_t FeedItems::Unusable() const {
    size_t total = 0;
    for (const auto& [kind, n] : unusable) total += n;
    return total;
}

void LogLeftOut(const FeedItems& feed) {
    for (const auto& [kind, n] : feed.unusable) eng::LogInfo("Feed items left out, " + kind + ": " + std::to_string(n));
    // Sorting moves addresses from one term to the other, so the sum holds before and after it.
    // With 130 pictures, 115 usable and 5 unusable, 120 were taken and 10 are reported as left
    // out.
    const size_t taken = feed.urls.size() + feed.Unusable();
    if (feed.count <= taken) return;
    eng::LogInfo("Feed has " + std::to_string(feed.count) + " pictures; the first " + std::to_string(taken) +
                 " are shown, " + std::to_string(feed.count - taken) + " left out");
}

// The first reason that applies is returned, as a string literal the caller must not free.
const char* UnusableAddress(const std::string& url) {
    if (url.size() > MAX_PICTURE_URL_LENGTH) return "over 2048 characters";
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') return "spaces or control characters";
    // Only what the web requests may fetch: a file, ftp or script address never reaches them.
    std::string scheme;
    const size_t colon = url.find("://");
    if (colon != std::string::npos)
        for (const char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return "not http or https";
    const size_t host = colon + 3;
    if (host >= url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#') return "no host";
    return nullptr;
}

void SortOutUnusable(FeedItems& feed) {
    std::vector<std::string> usable;
    for (std::string& url : feed.urls) {
        if (const char* why = UnusableAddress(url)) {
            ++feed.unusable[why];
            feed.credits.erase(url);
        } else {
            usable.push_back(std::move(url));
        }
    }
    // The strings were moved out one by one, so the old list is replaced whole; the display order
    // is kept.
    feed.urls = std::move(usable);
}
