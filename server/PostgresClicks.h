#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct pg_conn;

namespace content {

// The click counts in PostgreSQL, shared by every instance of the server that
// names the same database: each click one small transaction, counted once even
// when the front retries it on another instance (by the id the front gives each
// request). Not thread-safe: ClickStats serializes the calls.
class PostgresClicks {
  public:
    using CountMap = std::map<std::string, std::int64_t, std::less<>>;

    // `url` as libpq takes it ("postgresql://user@host:port/db"); a statement gives up after `wait`.
    PostgresClicks(std::string url, std::chrono::milliseconds wait);
    ~PostgresClicks();
    PostgresClicks(const PostgresClicks&) = delete;
    PostgresClicks& operator=(const PostgresClicks&) = delete;

    // Connects and makes the tables when missing.
    bool Open(std::string& error);
    // Stores one click on `target`; `request_id` (may be empty) makes a repeat of
    // the same request count nothing. True once committed.
    bool Count(std::string_view target, std::string_view request_id, std::string& error);
    // Every package's count as the database holds it now.
    std::optional<CountMap> Read(std::string& error);

  private:
    bool Connected(std::string& error);

    std::string url;
    std::chrono::milliseconds wait;
    pg_conn* connection = nullptr;
    unsigned sincePrune = 0;
};

// True for a stats address that names PostgreSQL rather than an SQLite file.
bool IsPostgresUrl(std::string_view stats);

}  // namespace content
