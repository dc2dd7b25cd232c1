// The category feed document as the menu reads it: any text gives the picture
// addresses or an error, and the version check agrees with a plain reading of
// "32-bit signed decimal, optional sign, white space around". Credits belong to
// shown items only and stay within their limits.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "FuzzCheck.h"
#include "catalogue/FeedDocument.h"
#include "platform/core/Utf8.h"

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Digit by digit, stopping as soon as the value leaves the 32-bit range.
bool ReferenceInt32(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    if (begin == end) return false;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > limit) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(IsInt32Text(text) == ReferenceInt32(text));

    const auto feed = ReadFeed(text);
    if (const auto* error = std::get_if<FeedError>(&feed)) {
        FUZZ_CHECK(!error->message.empty());
        return 0;
    }
    const auto& items = std::get<FeedItems>(feed);
    // The shown items are kept, the others only counted.
    FUZZ_CHECK(items.urls.size() == std::min(items.count, MAX_FEED_ITEMS));
    FUZZ_CHECK(items.credits.size() <= MAX_FEED_ITEMS);
    for (const auto& [url, credit] : items.credits) {
        FUZZ_CHECK(std::find(items.urls.begin(), items.urls.end(), url) != items.urls.end());
        for (const std::string* field : {&credit.author, &credit.license}) {
            FUZZ_CHECK(!field->empty() && eng::Utf8Length(*field) <= MAX_CREDIT_CHARS);
            FUZZ_CHECK(field->find('\n') == std::string::npos);
        }
    }
    return 0;
}
