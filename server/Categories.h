#pragma once
#include <span>
#include <string_view>

#include "common/Categories.h"

namespace content {

// One menu category of the game and the content folder that holds its pictures.
using Category = common::Category;

// The categories the server has pictures for (all but the player's own), in menu order.
std::span<const Category> Categories();
// nullptr for a number the server has no pictures for.
const Category* FindCategory(int number);
// nullptr for a name that is no category folder.
const Category* FindCategoryFolder(std::string_view folder);

}  // namespace content
