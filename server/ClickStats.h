#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace content {

class PostgresClicks;

// Clicks on promotions, per promoted package id; safe from any thread. As JSON
// (the /api/stats answer): {"clicks": {"<package>": n, ...}}.
//
// With a file the counts live in an SQLite database in WAL mode: a click is one
// small appended transaction, not a rewrite of every count, and a kill at any
// moment leaves every click that was answered. A click counts (in memory too)
// only once it is stored, so the counts never run ahead of the file and never
// go back after a restart. A file in the older JSON form
// (the answer above) is taken up once and replaced by the database.
//
// With a PostgreSQL address instead ("postgresql://..."), the counts live there,
// shared by every instance of the server that names it, and are read from it.
class ClickStats {
  public:
    // Without a file the counts live in memory only. A write waits at most
    // `wait` for another process's lock on the file.
    explicit ClickStats(std::filesystem::path file = {},
                        std::chrono::milliseconds wait = std::chrono::milliseconds(1000));
    ~ClickStats();
    ClickStats(const ClickStats&) = delete;
    ClickStats& operator=(const ClickStats&) = delete;

    // Opens the file (made when missing) and takes up its counts. False, with
    // the reason in `error`, when it cannot be opened or holds no click counts.
    bool Load(std::string& error);
    // Counts one click on `target`: true once it is stored (on disk, when there
    // is a file). False, with the reason, when it could not be stored; the
    // click is then not counted at all, and the caller must not acknowledge it.
    // `request_id`, when given, is the front's id of the request: PostgreSQL counts
    // a request retried on another instance once.
    bool Count(std::string_view target, std::string& error, std::string_view request_id = {});

    std::map<std::string, std::int64_t, std::less<>> Counts() const;
    std::string Json() const;

  private:
    bool Open(std::string& error);
    bool ReadCounts(std::string& error);
    void Close();

    std::filesystem::path file;
    std::chrono::milliseconds wait;
    mutable std::mutex mutex;
    mutable std::map<std::string, std::int64_t, std::less<>> counts;
    std::unique_ptr<PostgresClicks> postgres;
    sqlite3* db = nullptr;
    sqlite3_stmt* increment = nullptr;
};

}  // namespace content
