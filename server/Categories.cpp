/*
 * Narrows the shared category table to the entries the server has a folder for, by leaving off the
 * last one, and looks entries up in that view by number or by folder name.
 */
#include "server/Categories.h"

#include <algorithm>

namespace content {
namespace {

// The player's own pictures come last in the game's table: the rest are the server's.
constexpr bool OnlyTheLastIsOnTheDevice() {
    for (size_t i = 0; i + 1 < common::kCategories.size(); ++i)
        if (common::kCategories[i].folder.empty()) return false;
    return common::kCategories.back().folder.empty();
}
static_assert(OnlyTheLastIsOnTheDevice());

constexpr std::span<const Category> kServed = std::span(common::kCategories).first(common::kCategories.size() - 1);

}  // namespace

std::span<const Category> Categories() { return kServed; }

// The pointer leads into the shared table itself, so the caller must not free it.
const Category* FindCategory(int number) {
    const auto found = std::find_if(kServed.begin(), kServed.end(), [number](const Category& c) { return c.number == number; });
    return found == kServed.end() ? nullptr : &*found;
}

// An empty name finds nothing, as the static_assert above keeps every served folder name
// non-empty.
const Category* FindCategoryFolder(std::string_view folder) {
    const auto found = std::find_if(kServed.begin(), kServed.end(), [folder](const Category& c) { return c.folder == folder; });
    return found == kServed.end() ? nullptr : &*found;
}

}  // namespace content
