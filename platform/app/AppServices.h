#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng::app {

// Opens a web page or a store page in the system's handler. Only http, https,
// app-store schemes (market://, itms-apps://, amzn://) and a software centre's
// app page (appstream:ID) are opened; anything else (file:, javascript:, ...) is
// refused with a log line. False when it was refused or nothing opened it.
bool OpenUrl(const std::string& url);
// The check OpenUrl applies, without opening anything.
bool IsOpenableUrl(std::string_view url);
// Replaces the system's handler (tests record the links instead of opening them); empty restores it.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

// Asks the frame loop to stop after the current frame.
void Quit();
bool QuitRequested();
// The request is taken (the browser's page decides where to go and the game runs on).
void ResetQuit();

// The English name of the user's preferred language ("English", "German",
// "SerboCroatian", "ChineseSimplified", ...), or "Unknown".
std::string SystemLanguageName();
// ISO 639-1 code ("de", also "de-AT" / "de_AT", any case) to that name; "Unknown" if not known.
// Chinese goes by script ("zh-Hans", "zh-Hant") or else region ("zh-CN", "zh-TW"); plain "zh" is "Chinese".
std::string LanguageNameForCode(std::string_view iso639);

}  // namespace eng::app
