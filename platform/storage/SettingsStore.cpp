#include "platform/storage/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/storage/WebStorage.h"
#endif

namespace eng {
namespace {

// Stored next to each value so a float NaN (which SQLite keeps as NULL) and
// every other value come back with the type they were saved with.
enum class Kind : int { Int = 0, Float = 1, String = 2 };

// BadFile lets Open move the file aside and try again; Failed leaves the file where it is.
enum class OpenOutcome { Ok, BadFile, Failed };

// What one attempt to open produced. It has no destructor that closes `db`: either a failing step
// closes it and sets it to null, or Open takes it over.
struct Opened {
    sqlite3* db = nullptr;
    OpenOutcome outcome = OpenOutcome::Failed;
    std::string error;
    std::map<std::string, SettingsStore::Value> values;
};

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Gives an empty pointer when the SQL cannot be prepared, so callers must test it before stepping
// and can then ask the connection for the error code.
Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    return Statement(stmt, &sqlite3_finalize);
}

// Codes that mean the file itself is damaged or not ours; anything else (locks,
// permissions, a full disk) is not the file's fault and must not move it.
bool IsBadFileCode(int rc) {
    // An extended result code keeps its primary code in the low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Ends an attempt to open. The message is copied before the close because its text belongs to the
// connection. Statements must be finalized first, since sqlite3_close refuses a connection that
// still has some.
void Fail(Opened& opened, OpenOutcome outcome, const std::string& what) {
    opened.outcome = outcome;
    opened.error = what + ": " + (opened.db ? sqlite3_errmsg(opened.db) : "out of memory");
    sqlite3_close(opened.db);
    opened.db = nullptr;
}

bool Exec(Opened& opened, const char* sql) {
    const int rc = sqlite3_exec(opened.db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Fail(opened, IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed, sql);
    return false;
}

// Runs only once the file has proved readable: switching the journal mode
// rewrites the header, and a bad file must be set aside as it was found.
bool Configure(Opened& opened) {
    // WAL with a synced commit: a completed Save survives a kill or power loss.
    return Exec(opened, "PRAGMA journal_mode=WAL") && Exec(opened, "PRAGMA synchronous=FULL") &&
           Exec(opened,
                "CREATE TABLE IF NOT EXISTS settings ("
                "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
}

// Also false (outcome Failed or BadFile) when the question cannot be answered.
bool HasSettingsTable(Opened& opened, bool& exists) {
    // A count yields one row even when nothing matches, so any result other than SQLITE_ROW is an
    // error and not a "no".
    Statement query =
        Prepare(opened.db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
    const int rc = query ? sqlite3_step(query.get()) : sqlite3_errcode(opened.db);
    if (rc == SQLITE_ROW) {
        exists = sqlite3_column_int(query.get(), 0) > 0;
        return true;
    }
    // Finalizes the statement so that the close inside Fail can succeed.
    query.reset();
    Fail(opened, IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed, "reading the schema");
    return false;
}

// SQLite opens most damaged files happily and only fails on the page it trips
// over; the settings file is small, so check all of it up front.
bool PassesQuickCheck(Opened& opened) {
    Statement check = Prepare(opened.db, "PRAGMA quick_check");
    // With no statement to step, the reason for the failed prepare is still held by the
    // connection.
    const int rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(opened.db);
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (text && std::strcmp(text, "ok") == 0) return true;
        // Here the query itself succeeded and its row describes the damage, so sqlite3_errmsg
        // would have nothing useful to say. That is why this branch closes the database itself
        // instead of calling Fail.
        opened.error = std::string("quick_check: ") + (text ? text : "no result");
        check.reset();
        sqlite3_close(opened.db);
        opened.db = nullptr;
        opened.outcome = OpenOutcome::BadFile;
        return false;
    }
    check.reset();
    Fail(opened, IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed, "quick_check");
    return false;
}

// Takes the length from SQLite instead of looking for a terminator, so text with zero bytes inside
// comes back whole. A null pointer gives an empty string.
std::string ColumnString(sqlite3_stmt* stmt, int column) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// A row of a kind or range this build does not know is skipped, not fatal.
bool ReadValue(sqlite3_stmt* stmt, SettingsStore::Value& value) {
    const auto kind = static_cast<Kind>(sqlite3_column_int(stmt, 1));
    const int type = sqlite3_column_type(stmt, 2);
    switch (kind) {
        case Kind::Int: {
            if (type != SQLITE_INTEGER) return false;
            // Read as 64 bits so that a number such as 2147483648 is seen to be out of range;
            // sqlite3_column_int would quietly keep only its low 32 bits.
            const sqlite3_int64 number = sqlite3_column_int64(stmt, 2);
            if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
                return false;
            value = static_cast<int>(number);
            return true;
        }
        case Kind::Float:
            if (type == SQLITE_NULL) {
                value = std::numeric_limits<float>::quiet_NaN();
                return true;
            }
            // The value column is declared without a type, so SQLite stores what was bound
            // unchanged: a float 2.0 stays a FLOAT and does not turn into an INTEGER.
            if (type != SQLITE_FLOAT) return false;
            // Each float was widened to double without loss when saved, so narrowing it gives back
            // the same number.
            value = static_cast<float>(sqlite3_column_double(stmt, 2));
            return true;
        case Kind::String:
            if (type != SQLITE_TEXT) return false;
            value = ColumnString(stmt, 2);
            return true;
    }
    // Reached when the stored kind is a number outside the enum, for example 7.
    return false;
}

// Fills `opened.values` from the table. A row that cannot be used is logged and passed over, while
// an error from SQLite itself ends the attempt.
bool LoadValues(Opened& opened) {
    Statement select = Prepare(opened.db, "SELECT key, kind, value FROM settings");
    if (!select) {
        // The table exists but has another shape: not a settings file of ours.
        Fail(opened, OpenOutcome::BadFile, "reading settings");
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        SettingsStore::Value value;
        const std::string key = ColumnString(select.get(), 0);
        if (ReadValue(select.get(), value)) {
            opened.values[key] = std::move(value);
        } else {
            LogError("settings: skipping unreadable value for key '" + key + "'");
        }
    }
    // The loop ends on any code but SQLITE_ROW; only SQLITE_DONE means that the whole table was
    // read.
    if (rc == SQLITE_DONE) return true;
    select.reset();
    Fail(opened, IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed, "reading settings");
    return false;
}

// Runs the steps from reading to writing: check, look for the table, load, and only then
// configure. The outcome becomes Ok at the very end, so an early return carries the failure that
// the step recorded. A new file passes the check, has no table to load and gets one from
// Configure.
Opened TryOpen(const std::string& path) {
    Opened opened;
    const int rc =
        sqlite3_open_v2(path.c_str(), &opened.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Fail(opened, IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed, "open");
        return opened;
    }
    // Set before the first query, so a lock held by another connection is waited for, up to 2000
    // ms, before it counts as an error.
    sqlite3_busy_timeout(opened.db, 2000);
    bool exists = false;
    if (!PassesQuickCheck(opened) || !HasSettingsTable(opened, exists)) return opened;
    if (exists && !LoadValues(opened)) return opened;
    if (Configure(opened)) opened.outcome = OpenOutcome::Ok;
    return opened;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// "file:" URI of a path, for SQLite's URI parameters.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

// Reads what is stored where nothing can be written (a read-only folder or file, a full disk):
// first as SQLite reads any database; failing that, where no write-ahead log holds anything the
// file lacks, the file alone as it lies, which needs no side files at all.
Opened TryOpenReadOnly(const std::string& path) {
    const auto read = [](const std::string& name, int flags) {
        Opened opened;
        if (sqlite3_open_v2(name.c_str(), &opened.db, flags, nullptr) != SQLITE_OK) {
            Fail(opened, OpenOutcome::Failed, "open read-only");
            return opened;
        }
        sqlite3_busy_timeout(opened.db, 2000);
        bool exists = false;
        if (!PassesQuickCheck(opened) || !HasSettingsTable(opened, exists)) return opened;
        if (exists && !LoadValues(opened)) return opened;
        opened.outcome = OpenOutcome::Ok;
        return opened;
    };
    Opened opened = read(path, SQLITE_OPEN_READONLY);
    if (opened.outcome == OpenOutcome::Ok || FileSize(path) <= 0 || FileSize(path + "-wal") > 0) return opened;
    return read(FileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// Keeps Open from renaming a folder or another special file that happens to be at the path.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The write-ahead log travels with its database so the damaged pair can be
// looked at later; the shared-memory index is rebuilt from them anyway.
bool MoveAside(const std::string& path) {
    const std::string target = path + ".corrupt";
    // The database goes first: if it cannot be moved, its log stays beside it and Open gives up.
    // An earlier ".corrupt" file is replaced by the rename.
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        LogError("settings: cannot move " + path + " aside: " + std::strerror(errno));
        return false;
    }
    // The results of these two calls are ignored because either file may not exist.
    std::rename((path + "-wal").c_str(), (target + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    return true;
}

// Fills parameters 2 (kind) and 3 (value) of the upsert; WriteRow binds the key as 1. The kind
// must match what ReadValue expects for the type, or the row is skipped at the next load.
bool BindValue(sqlite3_stmt* stmt, const SettingsStore::Value& value) {
    if (const int* number = std::get_if<int>(&value)) {
        return sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::Int)) == SQLITE_OK &&
               sqlite3_bind_int(stmt, 3, *number) == SQLITE_OK;
    }
    if (const float* real = std::get_if<float>(&value)) {
        return sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::Float)) == SQLITE_OK &&
               sqlite3_bind_double(stmt, 3, static_cast<double>(*real)) == SQLITE_OK;
    }
    // An empty string still has a non-null data pointer, so it is stored as empty TEXT and not as
    // NULL, which ReadValue would reject.
    const std::string& text = std::get<std::string>(value);
    return sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::String)) == SQLITE_OK &&
           sqlite3_bind_text64(stmt, 3, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool WriteRow(sqlite3_stmt* stmt, const std::string& key, const SettingsStore::Value& value) {
    // A statement that has been stepped must be reset before it takes new bindings. The result is
    // ignored because reset only repeats an error of the previous step.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK &&
           BindValue(stmt, value) && sqlite3_step(stmt) == SQLITE_DONE;
}

bool DeleteRow(sqlite3_stmt* stmt, const std::string& key) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Deleting a key that has no row also ends in SQLITE_DONE, so removing a setting that was
    // never saved is no error.
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK &&
           sqlite3_step(stmt) == SQLITE_DONE;
}

// Must run inside the transaction Save began: it stops at the first failure and relies on the
// rollback to undo the rows already written. Both statements are finalized on return, before the
// commit.
bool WriteAll(sqlite3* db, const std::map<std::string, std::optional<SettingsStore::Value>>& changes) {
    Statement upsert = Prepare(db, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)");
    Statement remove = Prepare(db, "DELETE FROM settings WHERE key = ?1");
    if (!upsert || !remove) return false;
    for (const auto& [key, value] : changes) {
        if (!(value ? WriteRow(upsert.get(), key, *value) : DeleteRow(remove.get(), key))) return false;
    }
    return true;
}

}  // namespace

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::Open(const std::string& databaseFile) {
    Close();
    std::lock_guard lock(mutex);
    file = databaseFile;
    // An empty file is damage too (a store is never written empty) unless its log holds the data.
    const bool emptyFile = IsRegularFile(file) && FileSize(file) == 0 && FileSize(file + "-wal") <= 0;
    Opened opened = emptyFile ? Opened{nullptr, OpenOutcome::BadFile, "the file is empty", {}} : TryOpen(file);
    if (opened.outcome == OpenOutcome::BadFile && IsRegularFile(file)) {
        LogError("settings: " + file + " is unreadable (" + opened.error + "), moving it to " + file +
                 ".corrupt and starting empty");
        if (MoveAside(file)) opened = TryOpen(file);
    }
    if (opened.outcome == OpenOutcome::Failed && IsRegularFile(file)) {
        // What is stored still shows; changes wait in memory until the file can be written.
        const std::string why = opened.error;
        opened = TryOpenReadOnly(file);
        if (opened.outcome == OpenOutcome::Ok) {
            LogError("settings: " + file + " cannot be written (" + why +
                     "); reading it as it is, changes are kept until it can be written");
            readOnly = true;
        }
    }
    if (opened.outcome != OpenOutcome::Ok) {
        LogError("settings: cannot open " + file + " (" + opened.error + ")");
        return false;
    }
    db = opened.db;
    values = std::move(opened.values);
    return true;
}

void SettingsStore::Close() {
    std::lock_guard lock(mutex);
    if (db) sqlite3_close(db);
    db = nullptr;
    values.clear();
    pending.clear();
    readOnly = false;
    saveFailing = false;
    noticeTaken = false;
}

bool SettingsStore::IsOpen() const {
    std::lock_guard lock(mutex);
    return db != nullptr;
}

bool SettingsStore::CanSave() const {
    std::lock_guard lock(mutex);
    return db && !readOnly && !saveFailing;
}

bool SettingsStore::TakeSaveNotice() {
    std::lock_guard lock(mutex);
    if (noticeTaken || (db && !readOnly && !saveFailing)) return false;
    noticeTaken = true;
    return true;
}

bool SettingsStore::ReopenWritable() {
    if (file.empty()) return false;
    Opened opened = TryOpen(file);
    if (opened.outcome != OpenOutcome::Ok) return false;  // TryOpen closed what it opened
    // What is in memory is newer than the file: the file only takes the pending changes.
    if (db) sqlite3_close(db);
    db = opened.db;
    readOnly = false;
    return true;
}

template <typename T>
T SettingsStore::Get(const std::string& key, const T& def) const {
    // Held until the value has been copied out, since another thread may change or erase the entry
    // afterwards.
    std::lock_guard lock(mutex);
    const auto found = values.find(key);
    if (found == values.end()) return def;
    // Types are not converted: a key set as int 3 gives GetFloat its default.
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : def;
}

int SettingsStore::GetInt(const std::string& key, int def) const { return Get<int>(key, def); }
float SettingsStore::GetFloat(const std::string& key, float def) const { return Get<float>(key, def); }
std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
    return Get<std::string>(key, def);
}

bool SettingsStore::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex);
    return values.count(key) > 0;
}

void SettingsStore::Set(const std::string& key, Value value) {
    std::lock_guard lock(mutex);
    // The value already there (saved or pending) leaves nothing new to save: a Save then
    // costs no transaction and no sync to disk.
    if (const auto found = values.find(key); found != values.end() && found->second == value) return;
    // Copied here before the move below empties `value`. This also replaces a deletion noted by an
    // earlier Remove.
    pending[key] = value;
    values[key] = std::move(value);
}

void SettingsStore::Remove(const std::string& key) {
    std::lock_guard lock(mutex);
    // Noted even when the key is not in memory; the delete then simply matches no row.
    pending[key] = std::nullopt;
    values.erase(key);
}

void SettingsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void SettingsStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void SettingsStore::SetString(const std::string& key, std::string value) { Set(key, std::move(value)); }

bool SettingsStore::Save() {
    std::lock_guard lock(mutex);
    if (!db || readOnly) {
        // Tried again at every save: space freed or a folder made writable lets saving resume.
        if (!ReopenWritable()) {
            if (!saveFailing) {
                LogError(db ? "settings: cannot save, " + file + " cannot be written; changes are kept until it can"
                            : std::string("settings: cannot save, no database is open"));
            }
            saveFailing = true;
            return false;
        }
        LogInfo("settings: " + file + " can be written again");
    }
    if (pending.empty()) {
        saveFailing = false;
        return true;
    }
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
        WriteAll(db, pending) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        pending.clear();
#ifdef __EMSCRIPTEN__
        WebStorage::Flush();  // the browser keeps the file only once it is written back
#endif
        if (saveFailing) LogInfo("settings: saving " + file + " again");
        saveFailing = false;
        return true;
    }
    // A full disk fails every save alike: said once, and every later save tries again.
    if (!saveFailing) LogError("settings: saving " + file + " failed: " + sqlite3_errmsg(db));
    saveFailing = true;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

}  // namespace eng
