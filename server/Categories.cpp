/*
 * Holds the fixed table of categories and searches it by number or by folder name.
 */
#include "server/Categories.h"

#include <algorithm>
#include <array>

namespace content {
namespace {

// The numbers are the game's `cat` query values; the folder names sort in menu order.
constexpr std::array<Category, 5> kCategories{{
    {1, "OTHER", "1-other"},
    {2, "NATURE", "2-nature"},
    {3, "ARCHITECTURE", "3-architecture"},
    {4, "ANIMALS", "4-animals"},
    {5, "VEHICLE", "5-vehicle"},
}};

}  // namespace

// The table is static, so this span and the pointers returned below stay valid for the whole run.
std::span<const Category> Categories() { return kCategories; }

const Category* FindCategory(int number) {
    // Binding to a pointer relies on std::array iterators being plain pointers, as in libstdc++
    // and libc++. The end pointer must not reach callers, hence the nullptr.
    const auto* found = std::find_if(kCategories.begin(), kCategories.end(),
                                     [number](const Category& c) { return c.number == number; });
    return found == kCategories.end() ? nullptr : found;
}

const Category* FindCategoryFolder(std::string_view folder) {
    const auto* found = std::find_if(kCategories.begin(), kCategories.end(),
                                     [folder](const Category& c) { return c.folder == folder; });
    return found == kCategories.end() ? nullptr : found;
}

}  // namespace content
