/*
 * Checks links before they leave the app, keeps the quit request, and turns language codes into
 * English names. OpenUrl puts each link through IsOpenableUrl, then gives it to the opener held in
 * the current EngineContext, or to SDL when none is set. The quit flag lives in that same context,
 * so these functions keep no state of their own. SystemLanguageName builds a code from SDL's first
 * preferred locale and passes it to LanguageNameForCode, which splits it into subtags and looks up
 * the first, while Chinese is settled by the later ones.
 */
#include "platform/app/AppServices.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <array>
#include <utility>
#include <vector>

#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"

namespace eng::app {
namespace {

bool& QuitFlag() { return EngineContext::Current().quitRequested; }

// Changes only A to Z, so the result doesn't depend on the C locale and the bytes of UTF-8 text
// pass through untouched.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Compared with a scheme already in lower case, so entries must be lower case and stand without
// "://".
constexpr std::array<std::string_view, 5> kAllowedSchemes = {"http", "https", "market", "itms-apps", "amzn"};

// Exactly the names the promotion server knows; a language outside them is "Unknown".
constexpr std::array<std::pair<std::string_view, std::string_view>, 48> kLanguages = {{
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},       {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hu", "Hungarian"},
    {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"},    {"it", "Italian"},
    {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},       {"lt", "Lithuanian"},
    {"nb", "Norwegian"},     {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"cnr", "SerboCroatian"},
    {"sk", "Slovak"},        {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},
    {"th", "Thai"},          {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
}};

// "zh-Hant-TW" -> {"zh", "hant", "tw"}: lower case, without an encoding (".UTF-8") or modifier ("@...").
std::vector<std::string> Subtags(std::string_view code) {
    // With neither mark present the search gives npos, and substr then keeps the whole code;
    // "de_AT.UTF-8" becomes "de_AT".
    code = code.substr(0, code.find_first_of(".@"));
    std::vector<std::string> parts;
    while (true) {
        const size_t cut = code.find_first_of("-_");
        parts.push_back(LowerAscii(code.substr(0, cut)));
        // The piece is pushed before this test, so even an empty code yields one (empty) subtag.
        // LanguageNameForCode relies on that when it reads subtags[0].
        if (cut == std::string_view::npos) return parts;
        code.remove_prefix(cut + 1);
    }
}

// The script decides when it is given; otherwise the region does.
std::string ChineseName(const std::vector<std::string>& subtags) {
    constexpr std::array<std::string_view, 3> kSimplifiedRegions = {"cn", "sg", "my"};
    constexpr std::array<std::string_view, 3> kTraditionalRegions = {"tw", "hk", "mo"};
    // Index 0 is the language itself. Scripts get a full pass before any region is looked at, so
    // "zh-Hans-HK" is ChineseSimplified although "hk" is in the traditional list.
    for (size_t i = 1; i < subtags.size(); ++i) {
        if (subtags[i] == "hans") return "ChineseSimplified";
        if (subtags[i] == "hant") return "ChineseTraditional";
    }
    for (size_t i = 1; i < subtags.size(); ++i) {
        const auto in = [&](const auto& list) { return std::find(list.begin(), list.end(), subtags[i]) != list.end(); };
        if (in(kSimplifiedRegions)) return "ChineseSimplified";
        if (in(kTraditionalRegions)) return "ChineseTraditional";
    }
    return "Chinese";
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    // The software centre's page of an app: "appstream:" and an app id, nothing else.
    constexpr std::string_view appstream = "appstream:";
    // A bare "appstream:" isn't longer than the prefix, so it falls through to the "://" test and
    // is refused there.
    if (url.size() > appstream.size() && LowerAscii(url.substr(0, appstream.size())) == appstream) {
        const std::string_view id = url.substr(appstream.size());
        return id.size() <= 255 && std::all_of(id.begin(), id.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
               });
    }
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0 || colon + 3 >= url.size()) return false;
    // Spaces, control characters and DEL anywhere in the link refuse it; bytes from 0x80 up pass.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    const std::string scheme = LowerAscii(url.substr(0, colon));
    return clean &&
           std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) != kAllowedSchemes.end();
}

namespace {

std::function<bool(const std::string&)>& Opener() { return EngineContext::Current().urlOpener; }

}  // namespace

void SetUrlOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool OpenUrl(const std::string& url) {
    // Checked before the opener is consulted, so a replacement opener also receives only links
    // that pass.
    if (!IsOpenableUrl(url)) {
        LogError(fmt::format("App: refusing to open URL {}", url));
        return false;
    }
    // The opener's answer is returned as it is, and a false from it isn't logged here.
    if (Opener()) return Opener()(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        LogError(fmt::format("App: can't open URL {}: {}", url, SDL_GetError()));
        return false;
    }
    return true;
}

void Quit() { QuitFlag() = true; }


void ResetQuit() { QuitFlag() = false; }

bool QuitRequested() { return QuitFlag(); }

std::string LanguageNameForCode(std::string_view iso639) {
    const std::vector<std::string> subtags = Subtags(iso639);
    if (subtags[0] == "zh") return ChineseName(subtags);
    for (const auto& [key, name] : kLanguages) {
        if (key == subtags[0]) return std::string(name);
    }
    return "Unknown";
}

std::string SystemLanguageName() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    // SDL returns null when it can't tell the locales.
    if (!locales) return "Unknown";
    // The country tells Simplified from Traditional Chinese.
    std::string code = locales[0].language ? locales[0].language : "";
    // "zh" with country "TW" gives "zh-TW", hence ChineseTraditional. A country without a language
    // gives a code with an empty first subtag, which matches no table key and ends as "Unknown".
    if (locales[0].country) code += std::string("-") + locales[0].country;
    const std::string name = code.empty() ? "Unknown" : LanguageNameForCode(code);
    SDL_free(locales);
    return name;
}

}  // namespace eng::app
