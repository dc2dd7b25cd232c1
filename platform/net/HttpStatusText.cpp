/*
 * Makes readable error texts from HTTP statuses. ParseStatusLineReason takes the server's phrase
 * out of a status line, and StatusErrorText joins it to the number, falling back on the standard
 * phrase when it is empty. The functions keep no state between calls.
 */
#include "platform/net/HttpStatusText.h"

#include <cctype>

namespace eng {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Also strips the line's CRLF, since isspace counts both characters. The cast is needed because
// isspace is undefined for negative char values.
std::string_view TrimTrailingSpace(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view StandardReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Content";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "";
    }
}

// `reason` is left untouched when the result is false. For "HTTP/1.1 404 Not Found\r\n" the space
// is at 8, the digits fill 9 to 11, `at` stops at 12, and the phrase is cut from 13 and trimmed.
bool ParseStatusLineReason(std::string_view line, std::string& reason) {
    if (!line.starts_with("HTTP/")) return false;
    const size_t codeStart = line.find(' ');
    if (codeStart == std::string_view::npos) return false;
    size_t at = codeStart + 1;
    const size_t digitsStart = at;
    while (at < line.size() && IsDigit(line[at])) ++at;
    // Exactly three digits are accepted, so "HTTP/1.1 40 x" is not taken for a status line.
    if (at - digitsStart != 3) return false;
    reason.clear();
    // The phrase is optional: "HTTP/2 200" followed by a space or directly by the line end leaves
    // it empty.
    if (at < line.size() && line[at] == ' ') reason = std::string(TrimTrailingSpace(line.substr(at + 1)));
    return true;
}

// Status 404 with nothing sent gives "404 Not Found"; a status without a known phrase, such as
// 599, gives just "599".
std::string StatusErrorText(long status, std::string_view sentReason) {
    std::string text = std::to_string(status);
    const std::string_view phrase = sentReason.empty() ? StandardReasonPhrase(status) : sentReason;
    if (!phrase.empty()) text.append(" ").append(phrase);
    return text;
}

}  // namespace eng
