#pragma once
#include <string>

namespace eng {

class SettingsStore;

// The game's way to its settings: forwards to the store the engine attached.
// With no store attached reads give the default, writes are dropped and Save
// returns false.
class Prefs {
  public:
    static void Attach(SettingsStore* store);  // nullptr detaches

    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static bool HasKey(const std::string& key);

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static void Remove(const std::string& key);
    static bool Save();
    // False while saves cannot reach the disk (or no store is attached).
    static bool CanSave();
    // See SettingsStore::TakeSaveNotice; false with no store attached.
    static bool TakeSaveNotice();
};

}  // namespace eng
