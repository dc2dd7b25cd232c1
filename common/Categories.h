#pragma once
#include <array>
#include <string_view>

// The menu's categories, one table for the game and the content server: the number is
// the feed request's `cat` and the menu button's argument, the folder holds the
// category's pictures on the server. "My pictures" lives on the device only.
namespace common {

struct Category {
    int number;
    std::string_view title;   // the menu's heading while it is shown
    std::string_view label;   // its button
    std::string_view folder;  // on the server; empty for the player's own pictures
};

inline constexpr int kMyPicturesCategory = 6;

inline constexpr std::array<Category, 6> kCategories{{
    {1, "OTHER", "Other", "1-other"},
    {2, "NATURE", "Nature", "2-nature"},
    {3, "ARCHITECTURE", "Architecture", "3-architecture"},
    {4, "ANIMALS", "Animals", "4-animals"},
    {5, "VEHICLE", "Vehicle", "5-vehicle"},
    {kMyPicturesCategory, "MY PICTURES", "My pictures", ""},
}};

// nullptr for a number that is no category.
constexpr const Category* FindCategory(int number) {
    for (const Category& category : kCategories)
        if (category.number == number) return &category;
    return nullptr;
}

}  // namespace common
