#pragma once
#include <span>
#include <string_view>

namespace content {

// One menu category of the game and the content folder that holds its pictures.
struct Category {
    int number;
    std::string_view name;
    std::string_view folder;
};

// The five categories in menu order.
std::span<const Category> Categories();
// nullptr for a number the game does not know.
const Category* FindCategory(int number);
// nullptr for a name that is no category folder.
const Category* FindCategoryFolder(std::string_view folder);

}  // namespace content
