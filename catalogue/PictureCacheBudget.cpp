/*
 * Holds the picture cache to a number of bytes by deleting its oldest files. The files themselves
 * are the only record: NoteUse sets a picture's modification time to now, and Trim lists the
 * folder afresh, adds up the sizes and deletes in order of that time. The budget belongs to the
 * current engine context, and Trim reads it again before each deletion.
 */
#include "catalogue/PictureCacheBudget.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "config/PictureCache.h"
#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"

namespace picture_cache {
namespace {

namespace fs = std::filesystem;

// Each game's own; trimmed on the worker.
struct BudgetState {
    std::atomic<uint64_t> bytes{DEFAULT_BUDGET_BYTES};
};

std::atomic<uint64_t>& HeldBudget() { return eng::EngineContext::Current().Own<BudgetState>().bytes; }

struct Entry {
    std::string key;
    uint64_t bytes = 0;
    fs::file_time_type used;
};

// A picture of the cache: a picture key (32 hexadecimal digits) and ".jpg"; temp files and the rest are not.
bool IsPictureName(const std::string& name) {
    // 32 digits and 4 characters for the ending; checked first, the size also keeps begin() + 32
    // within the name.
    if (name.size() != 36 || !name.ends_with(".jpg")) return false;
    return std::all_of(name.begin(), name.begin() + 32, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::vector<Entry> List(const std::string& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsPictureName(name) || !it->is_regular_file(error)) continue;
        const auto bytes = it->file_size(error);
        const auto used = it->last_write_time(error);
        if (!error) entries.push_back({name.substr(0, 32), bytes, used});
        error.clear();
    }
    return entries;
}

}  // namespace

uint64_t Budget() { return HeldBudget().load(); }
void SetBudget(uint64_t bytes) { HeldBudget().store(bytes); }

void NoteUse(const std::string& path) {
    // A failure is ignored: the file keeps its older time and may go sooner.
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
}

size_t Trim(const std::string& folder, const std::function<bool(const std::string& key)>& keep) {
    std::vector<Entry> entries = List(folder);
    uint64_t total = 0;
    for (const Entry& entry : entries) total += entry.bytes;
    if (total <= Budget()) return 0;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    size_t removed = 0;
    for (const Entry& entry : entries) {
        // With a budget of 100 bytes and files of 30, 40 and 50, oldest first, the total of 120
        // drops to 90 after the first and the other two stay.
        if (total <= Budget()) break;
        // Kept pictures still count towards the total, so the cache can stay over its budget when
        // too much is kept.
        if (keep(entry.key)) continue;
        // A file that cannot be deleted is not subtracted, so the next oldest is tried instead.
        if (!eng::files::Delete(PictureCachePath(folder, entry.key))) continue;
        total -= entry.bytes;
        ++removed;
    }
    eng::LogInfo("Picture cache over its budget: " + std::to_string(removed) + " least recently used pictures removed");
    return removed;
}

}  // namespace picture_cache
