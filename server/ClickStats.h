#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace content {

// Clicks on promotions, per promoted package id; safe from any thread. As JSON
// (the /api/stats answer and the stats file alike): {"clicks": {"<package>": n, ...}}.
class ClickStats {
  public:
    // Without a file the counts live in memory only.
    explicit ClickStats(std::filesystem::path file = {});

    // Takes up the counts the file holds; a missing file holds none. False, with
    // the reason in `error`, when it cannot be read or is no stats document.
    bool Load(std::string& error);
    // Counts one click on `target`; with a file, then writes all counts to it
    // atomically. False, with the reason, when writing failed (the click still counts).
    bool Count(std::string_view target, std::string& error);

    std::map<std::string, std::int64_t, std::less<>> Counts() const;
    std::string Json() const;

  private:
    bool Save(std::string& error);

    std::filesystem::path file;
    mutable std::mutex countsMutex;
    std::map<std::string, std::int64_t, std::less<>> counts;
    std::uint64_t changes = 0;
    std::mutex saveMutex;  // held while writing; clicks are rare, fsync is slow
    std::uint64_t saved = 0;
};

}  // namespace content
