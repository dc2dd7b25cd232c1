/*
 * Passes each settings call on to the store attached to the current engine context, or answers
 * with a fallback when there is none. Attach comes first; until then writes vanish without an
 * error.
 */
#include "platform/storage/Prefs.h"

#include <atomic>

#include "platform/core/EngineContext.h"
#include "platform/storage/SettingsStore.h"

namespace eng {
namespace {

// Atomic, so one thread may attach or detach while another reads the pointer.
std::atomic<SettingsStore*>& Attached() { return EngineContext::Current().settings; }

}  // namespace

// Takes no ownership: the store must stay alive until it is detached and calls already under way
// have returned.
void Prefs::Attach(SettingsStore* store) { Attached().store(store); }

int Prefs::GetInt(const std::string& key, int def) {
    // Loaded once into a local, here and below, so a detach between the test and the call cannot
    // yield null.
    SettingsStore* store = Attached().load();
    return store ? store->GetInt(key, def) : def;
}

float Prefs::GetFloat(const std::string& key, float def) {
    SettingsStore* store = Attached().load();
    return store ? store->GetFloat(key, def) : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
    SettingsStore* store = Attached().load();
    return store ? store->GetString(key, def) : def;
}

bool Prefs::HasKey(const std::string& key) {
    SettingsStore* store = Attached().load();
    return store && store->HasKey(key);
}

void Prefs::SetInt(const std::string& key, int value) {
    if (SettingsStore* store = Attached().load()) store->SetInt(key, value);
}

void Prefs::SetFloat(const std::string& key, float value) {
    if (SettingsStore* store = Attached().load()) store->SetFloat(key, value);
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    if (SettingsStore* store = Attached().load()) store->SetString(key, value);
}

void Prefs::Remove(const std::string& key) {
    if (SettingsStore* store = Attached().load()) store->Remove(key);
}

bool Prefs::Save() {
    SettingsStore* store = Attached().load();
    return store && store->Save();
}

bool Prefs::CanSave() {
    SettingsStore* store = Attached().load();
    return store && store->CanSave();
}

bool Prefs::TakeSaveNotice() {
    SettingsStore* store = Attached().load();
    return store && store->TakeSaveNotice();
}

}  // namespace eng
