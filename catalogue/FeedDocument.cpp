#include "catalogue/FeedDocument.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace {

std::string TextOf(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

}  // namespace

bool IsInt32Text(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (begin < end && text[begin] == '+') {
        ++begin;
        // from_chars takes a '-' of its own: "+-5" is no number.
        if (begin < end && text[begin] == '-') return false;
    }
    if (begin == end) return false;
    int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    return ec == std::errc() && ptr == text.data() + end;
}

std::variant<std::vector<std::string>, FeedError> ParseFeed(const std::string& text) {
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return FeedError{"Feed is not valid JSON"};
    if (!document.is_object()) return FeedError{"Feed is not a JSON object"};
    if (auto version = document.find("version"); version != document.end() && !IsInt32Text(TextOf(*version)))
        return FeedError{"Feed version is not an integer: " + TextOf(*version)};
    std::vector<std::string> urls;
    auto items = document.find("items");
    if (items == document.end() || !items->is_array()) return urls;
    for (const auto& item : *items) {
        if (!item.is_object()) return FeedError{"Feed item is not a JSON object: " + item.dump()};
        if (auto image = item.find("image"); image != item.end()) urls.push_back(TextOf(*image));
    }
    return urls;
}

std::vector<std::string> CapFeed(std::vector<std::string> urls) {
    if (urls.size() <= MAX_FEED_ITEMS) return urls;
    eng::LogInfo("Feed has " + std::to_string(urls.size()) + " pictures; the first " + std::to_string(MAX_FEED_ITEMS) +
                 " are shown, " + std::to_string(urls.size() - MAX_FEED_ITEMS) + " left out");
    urls.resize(MAX_FEED_ITEMS);
    return urls;
}
