#pragma once
#include <map>
#include <string>
#include <string_view>

// A bare HTTP/1.1 client over a loopback socket for the content server's
// hardening tests: request bytes go out exactly as written, so nothing tidies a
// "..", an escape or a NUL away before the server sees it.

// One answer as it came off the wire.
struct HardeningAnswer {
    int status = 0;                              // 0: no status line came back
    std::string head;                            // status line and headers, without the blank line
    std::map<std::string, std::string> headers;  // names lowercased
    std::string body;
    std::string failure;  // why the answer is missing or cut short; empty when whole

    bool Whole() const { return status != 0 && failure.empty(); }
    // The header's value, or "" when there is none.
    std::string Header(const std::string& lowercase_name) const;
};

// "GET <target> HTTP/1.1" with a Host header; `keep_alive` false asks the server
// to close the connection after answering.
std::string HardeningRequest(std::string_view target, bool keep_alive);

// One connection to 127.0.0.1:<port>. Sends and receives give up after a
// generous guard time, so a stuck server fails a test instead of hanging it.
class HardeningConnection {
  public:
    // From `source` (another loopback address, say 127.0.0.2) when given.
    explicit HardeningConnection(int port, const char* source = nullptr);
    int Fd() const { return fd; }
    ~HardeningConnection();
    HardeningConnection(const HardeningConnection&) = delete;
    HardeningConnection& operator=(const HardeningConnection&) = delete;

    bool IsOpen() const { return fd >= 0; }
    // Sends `request` as it is and reads one answer, framed by Content-Length
    // (or by the end of the stream when there is none); `head_only` for the
    // answer to a HEAD, which has none of the body its length names. Closes the
    // connection when the server ends it or says "Connection: close".
    HardeningAnswer Exchange(std::string_view request, bool head_only = false);

  private:
    bool SendAll(std::string_view bytes, std::string& failure);
    // Reads more bytes into `pending`; false at the end of the stream or on an error.
    bool ReadMore(std::string& failure);
    void Close();

    int fd = -1;
    std::string pending;  // bytes read past the answer before
};

// A fresh connection, one GET with "Connection: close", its answer.
HardeningAnswer HardeningGet(int port, std::string_view target);
