#include "platform/app/AppServices.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <array>
#include <atomic>
#include <utility>

#include "platform/core/Log.h"

namespace eng::app {
namespace {

std::atomic<bool>& QuitFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

constexpr std::array<std::string_view, 5> kAllowedSchemes = {"http", "https", "market", "itms-apps", "amzn"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 47> kLanguages = {{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"zh", "Chinese"},    {"hr", "Croatian"},
    {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},
    {"et", "Estonian"},   {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},
    {"de", "German"},     {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},
    {"hi", "Hindi"},      {"hu", "Hungarian"},  {"is", "Icelandic"},  {"id", "Indonesian"},
    {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},
    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"ms", "Malay"},      {"nb", "Norwegian"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "Serbian"},    {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0 || colon + 3 >= url.size()) return false;
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    const std::string scheme = LowerAscii(url.substr(0, colon));
    return clean &&
           std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) != kAllowedSchemes.end();
}

namespace {

std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

}  // namespace

void SetUrlOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

bool OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        LogError(fmt::format("App: refusing to open URL {}", url));
        return false;
    }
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
    const std::string code = LowerAscii(iso639.substr(0, iso639.find_first_of("-_")));
    for (const auto& [key, name] : kLanguages) {
        if (key == code) return std::string(name);
    }
    return "Unknown";
}

std::string SystemLanguageName() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "Unknown";
    const std::string name = locales[0].language ? LanguageNameForCode(locales[0].language) : "Unknown";
    SDL_free(locales);
    return name;
}

}  // namespace eng::app
