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

    // Opens or creates the database and loads every value. A corrupt or empty file is
    // renamed to "<file>.corrupt" and the store starts empty. A file that can be read
    // but not written (a read-only folder or file, a full disk) is opened read-only:
    // what it holds shows, writes stay in memory, and each Save tries to write again.
    // False only when nothing can be opened at that path (the store then works in
    // memory only, and each Save tries to make the file).
    bool Open(const std::string& databaseFile);
    // Drops unsaved writes, like a crash would.
    void Close();
    bool IsOpen() const;
    // Saves reach the disk: opened for writing, and the last Save did not fail.
    bool CanSave() const;
    // True once per Open, the first time it is asked while saves cannot reach the disk:
    // the player is told once.
    bool TakeSaveNotice();

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;
    bool HasKey(const std::string& key) const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, std::string value);
    // The key reads as absent at once; the next Save deletes it with the other changes.
    void Remove(const std::string& key);

    // Writes every pending change in one transaction. On failure returns false and
    // keeps the changes pending for the next Save; a run of failures is logged once.
    bool Save();

    using Value = std::variant<int, float, std::string>;

  private:
    void Set(const std::string& key, Value value);
    bool ReopenWritable();  // with the lock held
    template <typename T>
    T Get(const std::string& key, const T& def) const;

    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    std::string file;
    std::map<std::string, Value> values;
    std::map<std::string, std::optional<Value>> pending;  // nullopt: delete the key
    bool readOnly = false;     // opened for reading only: nothing can be written there now
    bool saveFailing = false;  // the last Save failed (said in the log once)
    bool noticeTaken = false;
};

}  // namespace eng
