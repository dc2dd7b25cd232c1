#pragma once
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Problems found each time a folder is read again (on every request): each is
// logged when it first shows up, not again while it stays, and anew should it
// come back after being fixed. Safe from any thread.
class ProblemLog {
  public:
    using Sink = std::function<void(std::string_view line)>;
    ProblemLog(std::string prefix, Sink sink);

    // All the problems of one fresh reading.
    void Update(const std::vector<std::string>& problems);

  private:
    std::string prefix;
    Sink sink;
    std::mutex mutex;
    std::set<std::string> current;
};

}  // namespace content
