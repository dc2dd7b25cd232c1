/*
 * Speaks HTTP to a loopback server over a plain socket, so a test controls the exact bytes sent
 * and can inspect the raw head that comes back. Exchange sends a request, reads into a buffer up
 * to the blank line, parses the head and then takes the body by its length. Bytes beyond that body
 * stay buffered for the next Exchange on the same connection. Failures are reported in the answer
 * as text instead of being thrown.
 */
#include "support/HardeningRawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "support/LoopbackHttp.h"

namespace {

// Far longer than any answer of a loopback server takes; only there so a hung
// server ends the test run with a failure.
constexpr timeval kGuard{20, 0};

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int ParseStatus(std::string_view status_line) {
    // "HTTP/1.1 404 Not Found"
    if (!status_line.starts_with("HTTP/1.") || status_line.size() < 12 || status_line[8] != ' ') return 0;
    int status = 0;
    const auto digits = status_line.substr(9, 3);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
    // The end check refuses a code that is only partly a number: "4x4" parses as 4, stops at the x
    // and gives 0.
    return error == std::errc() && end == digits.data() + digits.size() ? status : 0;
}

// Fills status, head and headers from the text before the blank line.
void ParseHead(std::string_view head, HardeningAnswer& answer) {
    answer.head = std::string(head);
    size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
        // The head is cut before the blank line, so its last line has no line break. find then
        // returns npos, min turns that into the size, and start lands past the end, which ends the
        // loop.
        const size_t end = std::min(head.find("\r\n", start), head.size());
        const std::string_view line = head.substr(start, end - start);
        start = end + 2;
        if (first) {
            answer.status = ParseStatus(line);
            first = false;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // Only the first colon splits, so "Host: a:80" keeps "a:80" as its value. A repeated
        // header replaces the earlier one here, though answer.head still holds both.
        answer.headers[Lowercase(std::string(Trim(line.substr(0, colon))))] =
            std::string(Trim(line.substr(colon + 1)));
    }
}

std::optional<size_t> ContentLength(const HardeningAnswer& answer) {
    const std::string value = answer.Header("content-length");
    if (value.empty()) return std::nullopt;
    size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // The number must fill the whole value: "12abc", a minus sign or a number too large for size_t
    // all count as no length, and Exchange then reads until the stream ends.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
}

}  // namespace

std::string HardeningAnswer::Header(const std::string& lowercase_name) const {
    const auto found = headers.find(lowercase_name);
    return found == headers.end() ? std::string() : found->second;
}

std::string HardeningRequest(std::string_view target, bool keep_alive) {
    return "GET " + std::string(target) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: " + (keep_alive ? "keep-alive" : "close") +
           "\r\n\r\n";
}

HardeningConnection::HardeningConnection(int port, const char* source) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kGuard, sizeof kGuard);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kGuard, sizeof kGuard);
    if (source) {
        // Port 0 leaves the choice of local port to the system; only the address the server sees
        // as the sender is set.
        sockaddr_in from = LoopbackAddress(0);
        ::inet_pton(AF_INET, source, &from.sin_addr);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
            Close();
            return;
        }
    }
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Close();
}

HardeningConnection::~HardeningConnection() { Close(); }

void HardeningConnection::Close() {
    if (fd >= 0) ::close(fd);
    // Lets Close run twice: after Exchange has closed the socket the destructor calls it again,
    // and by then the number could belong to another file.
    fd = -1;
}

bool HardeningConnection::SendAll(std::string_view bytes, std::string& failure) {
    // The leading colons pick the free function; without them the member of the same name would
    // hide it.
    if (::SendAll(fd, bytes)) return true;
    failure = std::string("send: ") + std::strerror(errno);
    return false;
}

bool HardeningConnection::ReadMore(std::string& failure) {
    char chunk[16 * 1024];
    for (;;) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            pending.append(chunk, static_cast<size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = std::string("recv: ") + std::strerror(errno);
        // False with failure left empty means the peer ended the stream in an orderly way. An
        // error, including the receive time-out set in the constructor, fills it in.
        return false;
    }
}

HardeningAnswer HardeningConnection::Exchange(std::string_view request, bool head_only) {
    HardeningAnswer answer;
    if (!IsOpen()) {
        answer.failure = "not connected";
        return answer;
    }
    // A refusal may come before the whole request went out (the server stops
    // reading a line it will not take); what it answered is still worth reading.
    std::string send_failure;
    SendAll(request, send_failure);

    size_t head_end;
    // The buffer is searched before anything is received, since the previous read may already have
    // brought in this head.
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
        if (!ReadMore(answer.failure)) {
            if (answer.failure.empty()) answer.failure = "the stream ended before the head";
            if (!send_failure.empty()) answer.failure += " (" + send_failure + ")";
            Close();
            return answer;
        }
    }
    ParseHead(std::string_view(pending).substr(0, head_end), answer);
    pending.erase(0, head_end + 4);

    // An answer to a HEAD request may announce a length but sends no body, so waiting for one
    // would hang until the time-out. With no usable length the body runs to the end of the stream,
    // and chunked data keeps its chunk framing.
    const auto length = head_only ? std::optional<size_t>(0) : ContentLength(answer);
    bool open = true;
    while (open && (!length || pending.size() < *length)) open = ReadMore(answer.failure);
    if (length && pending.size() < *length && answer.failure.empty())
        answer.failure = "the stream ended inside the body";
    // With a length of 5 and 8 bytes buffered, the body takes 5 and the other 3 stay for the next
    // answer. A body cut short is returned as far as it came, along with the failure.
    const size_t take = length ? std::min(*length, pending.size()) : pending.size();
    answer.body = pending.substr(0, take);
    pending.erase(0, take);
    // A body without a length ends only when the stream does, so that connection is closed here
    // too.
    if (!open || Lowercase(answer.Header("connection")) == "close") Close();
    return answer;
}

HardeningAnswer HardeningGet(int port, std::string_view target) {
    HardeningConnection connection(port);
    // Asks the server to close, because the connection goes away after this one answer.
    return connection.Exchange(HardeningRequest(target, false));
}
