#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The picture cache's share of the disk. Pictures used least recently (the file's
// modification time, renewed on every use) go first once the cache is over its
// budget; a picture `keep` names never goes. Only whole files are unlinked, so a
// kill at any moment leaves every picture whole or gone.
namespace picture_cache {

inline constexpr uint64_t DEFAULT_BUDGET_BYTES = 256ull * 1024 * 1024;

uint64_t Budget();
void SetBudget(uint64_t bytes);  // tests and benches; the game keeps the default

// Marks the picture as just used.
void NoteUse(const std::string& path);
// Removes the least recently used "<key>.jpg" files of `folder` until the rest fit the
// budget; returns how many went.
size_t Trim(const std::string& folder, const std::function<bool(const std::string& key)>& keep);

}  // namespace picture_cache
