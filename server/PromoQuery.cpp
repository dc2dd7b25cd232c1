/*
 * Turns the raw query strings of the feed, click and ad requests into small structs, or into a
 * message saying what is wrong. Each public parser holds a table of rules giving a parameter's
 * name, whether it is required, its check and a description; Parse runs the table through
 * CheckQuery and builds the struct only when that succeeds. The checks look at bytes and share no
 * state.
 */
#include "server/PromoQuery.h"

#include <algorithm>
#include <array>

#include "common/wire/HouseAd.h"
#include "common/wire/Promo.h"
#include "server/Decimal.h"
#include "server/QueryParameters.h"

namespace content {
namespace {

constexpr size_t kMaxOsBytes = 32;
constexpr size_t kMaxLanguageBytes = 64;

// Compares ASCII ranges directly, so the result depends on no locale and bytes from 0x80 up are
// refused.
bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// True for an empty text, so a caller that needs at least one character has to test for that
// itself.
bool AllOf(std::string_view text, std::string_view extra) {
    return std::all_of(text.begin(), text.end(),
                       [extra](char c) { return IsAlnum(c) || extra.find(c) != std::string_view::npos; });
}

bool IsDecimal(std::string_view text) { return ParseDecimal(text, 9).has_value(); }

bool IsOsName(std::string_view text) {
    return !text.empty() && text.size() <= kMaxOsBytes && AllOf(text, "._-");
}

// The cast matters where char is signed: the UTF-8 byte 0xC3 would compare as -61, fall below 0x20
// and be refused as a control character. An empty name passes.
bool IsLanguage(std::string_view text) {
    return text.size() <= kMaxLanguageBytes && std::none_of(text.begin(), text.end(), [](char ch) {
               const auto c = static_cast<unsigned char>(ch);
               return c < 0x20 || c == 0x7F;
           });
}

// Callers name Result explicitly, which lets their captureless lambdas convert to the `make`
// pointer. `make` gets the parameters by mutable reference so it can move the values out.
template <typename Result, size_t N>
std::variant<Result, std::string> Parse(std::string_view raw_query, const std::array<ParameterRule, N>& rules,
                                        Result (*make)(QueryParameters&)) {
    auto checked = CheckQuery(raw_query, rules);
    if (auto* problem = std::get_if<std::string>(&checked)) return std::move(*problem);
    return make(std::get<QueryParameters>(checked));
}

// Moves the value out, so a name can be taken once only. An absent parameter gives an empty
// string, the same as one sent empty.
std::string Take(QueryParameters& parameters, std::string_view name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : std::move(found->second);
}

constexpr std::string_view kPackageRule = "a package id (A-Z a-z 0-9 . _ -, at most 128)";
constexpr std::string_view kUserRule = "a GUID (A-Z a-z 0-9 -, at most 64)";
constexpr std::string_view kDecimalRule = "a decimal number";

}  // namespace

// The first character must be a letter or digit, and no slash is allowed, so an accepted id is a
// single folder name: "a..b" passes, "../b" does not.
bool IsPackageId(std::string_view text) {
    return !text.empty() && text.size() <= kMaxPackageIdBytes && IsAlnum(text.front()) && AllOf(text, "._-");
}

bool IsUserId(std::string_view text) { return text.size() <= kMaxUserIdBytes && AllOf(text, "-"); }

bool IsAdUnitId(std::string_view text) {
    return !text.empty() && text.size() <= kMaxAdUnitBytes && AllOf(text, "._~:/-");
}

// The length limit includes the scheme. Bytes from 0x80 up pass, while a space (0x20) is refused
// along with the control characters.
bool IsClickUrl(std::string_view url) {
    const bool scheme =
        url.starts_with("market://") || url.starts_with("https://") || url.starts_with("http://");
    return scheme && url.size() <= kMaxClickUrlBytes && std::none_of(url.begin(), url.end(), [](char ch) {
               const auto c = static_cast<unsigned char>(ch);
               return c <= 0x20 || c == 0x7F;
           });
}

std::variant<PromoQuery, std::string> ParsePromoQuery(std::string_view raw_query) {
    static constexpr std::array<ParameterRule, 7> kRules{{
        {wire::promo::kPackageParameter, true, IsPackageId, kPackageRule},
        {wire::promo::kUserParameter, false, IsUserId, kUserRule},
        {wire::promo::kVersionParameter, false, IsDecimal, kDecimalRule},
        {wire::promo::kOsParameter, false, IsOsName, "a platform name (A-Z a-z 0-9 . _ -, at most 32)"},
        {wire::promo::kLanguageParameter, false, IsLanguage, "a language name (printable, at most 64 bytes)"},
        {wire::promo::kScreenWidthParameter, false, IsDecimal, kDecimalRule},
        {wire::promo::kScreenHeightParameter, false, IsDecimal, kDecimalRule},
    }};
    // Only pid and uid are kept. The other parameters are still checked, so a malformed `sw` makes
    // the whole query a problem though nothing here uses its value.
    return Parse<PromoQuery>(raw_query, kRules, [](QueryParameters& p) {
        return PromoQuery{Take(p, wire::promo::kPackageParameter), Take(p, wire::promo::kUserParameter)};
    });
}

// `target` follows the package id rule because the click handler looks up a promotion record by
// it.
std::variant<ClickQuery, std::string> ParseClickQuery(std::string_view raw_query) {
    static constexpr std::array<ParameterRule, 3> kRules{{
        {wire::promo::kPackageParameter, true, IsPackageId, kPackageRule},
        {wire::promo::kTargetParameter, true, IsPackageId, kPackageRule},
        {wire::promo::kUserParameter, false, IsUserId, kUserRule},
    }};
    return Parse<ClickQuery>(raw_query, kRules, [](QueryParameters& p) {
        return ClickQuery{Take(p, wire::promo::kPackageParameter), Take(p, wire::promo::kTargetParameter), Take(p, wire::promo::kUserParameter)};
    });
}

std::variant<AdQuery, std::string> ParseAdQuery(std::string_view raw_query) {
    static constexpr std::array<ParameterRule, 1> kRules{{
        {wire::house_ad::kUnitParameter, true, IsAdUnitId, "an ad unit id (A-Z a-z 0-9 . _ ~ : / -, at most 128)"},
    }};
    return Parse<AdQuery>(raw_query, kRules, [](QueryParameters& p) { return AdQuery{Take(p, wire::house_ad::kUnitParameter)}; });
}

}  // namespace content
