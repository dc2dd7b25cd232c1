#pragma once
#include <string>

// A loopback port that refuses every connection: bound, never listening, so no
// one else can take it while the test runs.
class RefusedPort {
  public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

  private:
    int fd = -1;
    int port = 0;
};
