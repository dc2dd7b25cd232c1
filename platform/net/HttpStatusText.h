#pragma once
#include <string>
#include <string_view>

namespace eng {

// The standard reason phrase of an HTTP status ("" for a status it does not know).
std::string_view StandardReasonPhrase(long status);

// For a status line ("HTTP/1.1 404 Not Found\r\n"), sets `reason` to the phrase
// after the code ("" when none was sent) and returns true; false for other lines.
bool ParseStatusLineReason(std::string_view line, std::string& reason);

// "404 Not Found": the status, then the phrase the server sent or else the standard one.
std::string StatusErrorText(long status, std::string_view sentReason);

}  // namespace eng
