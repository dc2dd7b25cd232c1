/*
 * Keeps click counts in PostgreSQL over one libpq connection, opened on first need and reset when
 * found broken. Open, Count and Read each start with Connected, so after an outage a later call
 * can succeed on the same object. Open comes first because it makes the tables the other two use.
 * Failures come back as text in `error`.
 */
#include "server/PostgresClicks.h"

#include <libpq-fe.h>

#include <memory>

#include "server/Decimal.h"
#include "server/PromoQuery.h"

namespace content {
namespace {

// Several instances may start at once: the lock lets one make the tables.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7461291);"
    "CREATE TABLE IF NOT EXISTS clicks ("
    " package TEXT PRIMARY KEY NOT NULL,"
    " count BIGINT NOT NULL CHECK (count >= 0));"
    "CREATE TABLE IF NOT EXISTS click_requests ("
    " id TEXT PRIMARY KEY NOT NULL,"
    " at TIMESTAMPTZ NOT NULL DEFAULT now());"
    "COMMIT;";
// A request id seen before adds nothing, so a click retried on another instance counts once.
constexpr const char* kCountOnce =
    "WITH fresh AS (INSERT INTO click_requests (id) VALUES ($2) ON CONFLICT DO NOTHING RETURNING 1)"
    " INSERT INTO clicks (package, count) SELECT $1, 1 FROM fresh"
    " ON CONFLICT (package) DO UPDATE SET count = clicks.count + 1";
// For a click without a request id: nothing marks it as a repeat, so it counts each time it is
// sent.
constexpr const char* kCount =
    "INSERT INTO clicks (package, count) VALUES ($1, 1)"
    " ON CONFLICT (package) DO UPDATE SET count = clicks.count + 1";
// Retries come within seconds; a day of ids is plenty.
constexpr const char* kPrune = "DELETE FROM click_requests WHERE at < now() - interval '1 day'";
constexpr unsigned kPruneEvery = 10000;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The text belongs to the connection, not to a result, so it has to be taken before the next
// statement replaces it.
std::string Message(pg_conn* connection) {
    std::string text = connection ? PQerrorMessage(connection) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A null result, which libpq gives when it cannot make one, counts as a failure.
bool Succeeded(const Result& result) {
    const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

bool IsPostgresUrl(std::string_view stats) {
    return stats.starts_with("postgresql://") || stats.starts_with("postgres://");
}

PostgresClicks::PostgresClicks(std::string address, std::chrono::milliseconds statement_wait)
    : url(std::move(address)), wait(statement_wait) {}

PostgresClicks::~PostgresClicks() { PQfinish(connection); }

bool PostgresClicks::Connected(std::string& error) {
    // PQstatus tells only what libpq last noticed. A link that dropped since then passes here, the
    // statement after it fails, and a later call reconnects.
    if (connection && PQstatus(connection) == CONNECTION_OK) return true;
    if (connection) {
        PQreset(connection);  // the database restarted, or the network blinked
    } else {
        const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
        const char* values[] = {url.c_str(), "2", "jigsaw-content-server", nullptr};
        // The final 1 makes libpq expand `dbname` as a whole connection URL; the keys after it
        // override the same settings in that URL.
        connection = PQconnectdbParams(keys, values, 1);
    }
    // A failed attempt still leaves a connection object, kept so the next call takes the PQreset
    // path.
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        error = "cannot reach the stats database: " + Message(connection);
        return false;
    }
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
    // As durable as the SQLite store (WAL, synchronous NORMAL): a commit survives a kill of
    // either process at once; only a power cut may lose the last few hundred milliseconds.
    const std::string timeouts = "SET statement_timeout = " + std::to_string(wait.count()) +
                                 "; SET lock_timeout = " + std::to_string(wait.count()) +
                                 "; SET synchronous_commit = off";
    // Session settings are lost on a reset, so they are sent after a reconnect too.
    if (!Succeeded(Result(PQexec(connection, timeouts.c_str()), &PQclear))) {
        error = Message(connection);
        return false;
    }
    return true;
}

bool PostgresClicks::Open(std::string& error) {
    if (!Connected(error)) return false;
    const Result result(PQexec(connection, kSchema), &PQclear);
    if (!Succeeded(result)) {
        error = "cannot make the click tables: " + Message(connection);
        // A statement that fails after BEGIN leaves the transaction aborted, and PostgreSQL
        // refuses further work until it is rolled back.
        Result(PQexec(connection, "ROLLBACK"), &PQclear);
        return false;
    }
    // Reading once here makes a table with unacceptable rows fail at the start.
    return Read(error).has_value();
}

bool PostgresClicks::Count(std::string_view target, std::string_view request_id, std::string& error) {
    if (!Connected(error)) return false;
    const std::string package(target), id(request_id);
    const char* values[] = {package.c_str(), id.c_str()};
    // A repeated id inserts no row but the statement still succeeds, so the retry is acknowledged
    // like the first click.
    const bool once = !id.empty();
    const Result result(PQexecParams(connection, once ? kCountOnce : kCount, once ? 2 : 1, nullptr, values, nullptr,
                                     nullptr, 0),
                        &PQclear);
    if (!Succeeded(result)) {
        error = Message(connection);
        return false;
    }
    // The click is already committed, so a failed prune is ignored; the next one comes 10000
    // clicks with ids later.
    if (once && ++sincePrune >= kPruneEvery) {
        sincePrune = 0;
        Result(PQexec(connection, kPrune), &PQclear);
    }
    return true;
}

std::optional<PostgresClicks::CountMap> PostgresClicks::Read(std::string& error) {
    if (!Connected(error)) return std::nullopt;
    const Result result(PQexec(connection, "SELECT package, count FROM clicks"), &PQclear);
    if (!Succeeded(result)) {
        error = Message(connection);
        return std::nullopt;
    }
    CountMap counts;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const std::string package = PQgetvalue(result.get(), row, 0);
        const auto count = ParseDecimal(PQgetvalue(result.get(), row, 1), 18);
        // One bad row fails the whole read, since a partial map would look like the full counts.
        if (!IsPackageId(package) || !count) {
            error = "a row that is no package's count";
            return std::nullopt;
        }
        counts[package] = static_cast<std::int64_t>(*count);
    }
    return counts;
}

}  // namespace content
