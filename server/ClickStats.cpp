/*
 * Stores clicks per package in one of three places: memory alone, an SQLite file or a PostgreSQL
 * store. Load picks the place from the configured path, turns an older JSON file into a database
 * if it finds one, and fills the in-memory map from SQLite. After that Count writes to the store
 * first and touches the map second, while Counts and Json answer from the map, refreshed from
 * PostgreSQL when that is in use. One mutex covers the map and the SQLite handles, so Load has to
 * succeed before Count can store anything in a file.
 */
#include "server/ClickStats.h"

#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "server/PostgresClicks.h"
#include "server/PromoQuery.h"

namespace content {
namespace {

namespace fs = std::filesystem;

using CountMap = std::map<std::string, std::int64_t, std::less<>>;

constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS clicks ("
    " package TEXT PRIMARY KEY NOT NULL,"
    " count INTEGER NOT NULL CHECK (count >= 0))";
// The first click on a package inserts a row with 1 and each later one adds to the stored count,
// so three clicks leave 3 without a read beforehand.
constexpr std::string_view kIncrement =
    "INSERT INTO clicks (package, count) VALUES (?1, 1)"
    " ON CONFLICT (package) DO UPDATE SET count = count + 1";
constexpr std::uintmax_t kMaxJsonBytes = 1 << 20;

std::string CountsJson(const CountMap& counts) {
    nlohmann::ordered_json clicks = nlohmann::ordered_json::object();
    for (const auto& [target, n] : counts) clicks[target] = n;
    return nlohmann::ordered_json{{"clicks", std::move(clicks)}}.dump(2) + "\n";
}

// Parsing without exceptions yields a value that is no object for broken text, which the first
// check refuses. On false, `out` may already hold some entries, so the caller has to discard it.
bool ParseJsonCounts(const std::string& text, CountMap& out) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || !json.contains("clicks") || !json["clicks"].is_object()) return false;
    for (const auto& [target, n] : json["clicks"].items()) {
        // An unsigned number too big for int64, from 9223372036854775808 up, converts to a
        // negative one and is refused here too.
        if (!IsPackageId(target) || !n.is_number_integer() || n.get<std::int64_t>() < 0) return false;
        out[target] = n.get<std::int64_t>();
    }
    return true;
}

// The file's first bytes, to tell a database from the older JSON form.
std::string Head(const fs::path& file, size_t bytes) {
    std::ifstream in(file, std::ios::binary);
    std::string head(bytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(bytes));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

// An SQLite file starts with the text "SQLite format 3", so its first byte is no brace. An empty
// or blank file is not taken for JSON either and goes on to SQLite.
bool IsOldJson(const fs::path& file) {
    const std::string head = Head(file, 16);
    const size_t first = head.find_first_not_of(" \t\r\n");
    return first != std::string::npos && head[first] == '{';
}

bool Exec(sqlite3* db, std::string_view sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Writes `counts` into a fresh database beside `file` and renames it over the
// JSON file: a kill in between leaves the JSON file, never a half-made database.
bool ReplaceJsonWithDatabase(const fs::path& file, const CountMap& counts, std::string& error) {
    const fs::path temp = fs::path(file).concat(".new");
    std::error_code code;
    // A kill during an earlier attempt may have left this file behind, and its rows would collide
    // with the inserts below.
    fs::remove(temp, code);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
              Exec(db, kSchema, error) && Exec(db, "BEGIN", error);
    // All rows go into the one transaction begun above, and the first failure ends the loop with
    // `ok` false, so COMMIT is skipped.
    for (const auto& [package, n] : counts) {
        if (!ok) break;
        sqlite3_stmt* insert = nullptr;
        ok = sqlite3_prepare_v2(db, "INSERT INTO clicks (package, count) VALUES (?1, ?2)", -1, &insert, nullptr) ==
                 SQLITE_OK &&
             sqlite3_bind_text(insert, 1, package.data(), static_cast<int>(package.size()), SQLITE_TRANSIENT) ==
                 SQLITE_OK &&
             sqlite3_bind_int64(insert, 2, n) == SQLITE_OK && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
    }
    ok = ok && Exec(db, "COMMIT", error);
    // The message belongs to the connection, so it has to be copied before the close.
    if (!ok && error.empty()) error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    // Renamed only after the commit and the close, when the whole database is in this one file. It
    // lies in the same folder, so the rename replaces the JSON file in one step.
    if (ok) fs::rename(temp, file, code);
    if (ok && code) {
        error = code.message();
        ok = false;
    }
    if (!ok) fs::remove(temp, code);
    return ok;
}

}  // namespace

ClickStats::ClickStats(fs::path stats_file, std::chrono::milliseconds lock_wait)
    : file(std::move(stats_file)), wait(lock_wait) {}

ClickStats::~ClickStats() { Close(); }

// The statement goes first: sqlite3_close refuses to close a connection that still has one. Both
// calls accept null and the pointers are cleared, so closing twice does no harm.
void ClickStats::Close() {
    sqlite3_finalize(increment);
    increment = nullptr;
    sqlite3_close(db);
    db = nullptr;
}

bool ClickStats::Load(std::string& error) {
    if (file.empty()) return true;
    const std::lock_guard lock(mutex);
    Close();
    if (IsPostgresUrl(file.string())) {
        postgres = std::make_unique<PostgresClicks>(file.string(), wait);
        if (!postgres->Open(error)) {
            error = "the PostgreSQL stats store: " + error;  // never the address: it may hold a password
            return false;
        }
        return true;
    }
    std::error_code code;
    if (fs::exists(file, code) && IsOldJson(file)) {
        CountMap old;
        const auto size = fs::file_size(file, code);
        // The file is read into memory whole, so anything above 1 MiB (1 << 20 bytes) is refused
        // first.
        if (code || size > kMaxJsonBytes) {
            error = file.string() + ": cannot read the click stats";
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!ParseJsonCounts(text, old)) {
            error = file.string() + R"(: not a click stats file (a database, or {"clicks": {"<package>": n, ...}}))";
            return false;
        }
        if (!ReplaceJsonWithDatabase(file, old, error)) {
            error = file.string() + ": cannot turn the stats into a database: " + error;
            return false;
        }
    }
    // ReadCounts runs only if Open succeeded. On failure Close clears `increment`, which makes a
    // later Count report an error instead of using a half-opened database.
    if (!Open(error) || !ReadCounts(error)) {
        error = file.string() + ": not a click stats database: " + error;
        Close();
        return false;
    }
    return true;
}

bool ClickStats::Open(std::string& error) {
    std::error_code code;
    // The error code is not looked at here: if the folder is missing, the open below fails and
    // gives the reason.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), code);
    // NOMUTEX turns off SQLite's own locking of the connection, so every use of `db` has to happen
    // under this object's mutex.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db, static_cast<int>(wait.count()));
    // WAL with NORMAL sync: a commit is an append to the log, durable against a
    // kill of this process (the kernel has it); only a power cut may lose the last few.
    return Exec(db, "PRAGMA journal_mode = WAL", error) && Exec(db, "PRAGMA synchronous = NORMAL", error) &&
           Exec(db, kSchema, error) &&
           (sqlite3_prepare_v2(db, std::string(kIncrement).c_str(), -1, &increment, nullptr) == SQLITE_OK ||
            (error = sqlite3_errmsg(db), false));
}

// Rows gather in a local map that replaces `counts` only after the last one, so a failed read
// leaves the old counts as they were.
bool ClickStats::ReadCounts(std::string& error) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT package, count FROM clicks", -1, &select, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    CountMap loaded;
    int step;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const std::string package = text ? text : "";
        const std::int64_t n = sqlite3_column_int64(select, 1);
        if (!IsPackageId(package) || n < 0) {
            error = "a row that is no package's count";
            // Any value other than SQLITE_DONE makes the checks after the loop fail; the message
            // set above is kept because `error` is no longer empty.
            step = SQLITE_CORRUPT;
            break;
        }
        loaded[package] = n;
    }
    if (step != SQLITE_DONE && error.empty()) error = sqlite3_errmsg(db);
    sqlite3_finalize(select);
    if (step != SQLITE_DONE) return false;
    counts = std::move(loaded);
    return true;
}

bool ClickStats::Count(std::string_view target, std::string& error, std::string_view request_id) {
    const std::lock_guard lock(mutex);
    // The in-memory map stays untouched here; Counts fetches the totals from the database.
    if (postgres) return postgres->Count(target, request_id, error);
    if (!file.empty()) {
        if (!increment) {
            error = "the stats database is not open";
            return false;
        }
        // Parameters cannot be bound to a statement that has been stepped and not reset.
        sqlite3_reset(increment);
        const bool stored =
            sqlite3_bind_text(increment, 1, target.data(), static_cast<int>(target.size()), SQLITE_TRANSIENT) ==
                SQLITE_OK &&
            sqlite3_step(increment) == SQLITE_DONE;
        // Taken before the reset and before the lock is released, while the message still belongs
        // to this failure.
        if (!stored) error = sqlite3_errmsg(db);
        sqlite3_reset(increment);
        if (!stored) return false;
    }
    // The map compares string_views directly, so a std::string is built only for a package's first
    // click.
    auto found = counts.find(target);
    if (found == counts.end()) found = counts.emplace(std::string(target), 0).first;
    ++found->second;
    return true;
}

CountMap ClickStats::Counts() const {
    const std::lock_guard lock(mutex);
    if (postgres) {
        // Other instances count too: the database has the sum. Unreachable, the last sum read stands.
        std::string error;
        if (auto read = postgres->Read(error)) counts = std::move(*read);
    }
    return counts;
}

// Takes no lock itself: Counts does, and the mutex is not recursive.
std::string ClickStats::Json() const { return CountsJson(Counts()); }

}  // namespace content
