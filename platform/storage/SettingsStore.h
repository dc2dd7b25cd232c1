#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace eng {

// Persistent key -> value settings (int, float or string) on SQLite. Reads and
// writes go to memory at once; only Save() makes the writes durable, all of them
// in one transaction, so a crash or kill leaves the last completed Save intact. Writing the value a
// key already has changes nothing.
// All methods are safe to call from several threads.
class SettingsStore {
  public:
    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates the database and loads every value. A corrupt file is
    // renamed to "<file>.corrupt" and the store starts empty. False only when no
    // database can be opened at that path (the store then works in memory only).
    bool Open(const std::string& databaseFile);
    // Drops unsaved writes, like a crash would.
    void Close();
    bool IsOpen() const;

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    bool HasKey(const std::string& key) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string value);
    // The key reads as absent at once; the next Save deletes it with the other changes.
    void Remove(const std::string& key);

    // Writes every pending change in one transaction. On failure logs an error,
    // returns false and keeps the changes pending for the next Save.
    bool Save();

    using Value = std::variant<int, float, std::string>;

  private:
    void Set(const std::string& key, Value value);
    template <typename T>
    T Get(const std::string& key, const T& def) const;

    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    std::string file;
    std::map<std::string, Value> values;
    std::map<std::string, std::optional<Value>> pending;  // nullopt: delete the key
};

}  // namespace eng
