#pragma once
#include <optional>

#include "config/PictureCredit.h"

// The credit of the picture stored under keys::IMAGE, kept beside it under
// keys::IMAGE_CREDIT: whoever stores a picture's key stores its credit too.

// Stores the chosen picture's credit (nullopt: it has none) without saving.
void StoreChosenCredit(const std::optional<PictureCredit>& credit);
// The chosen picture's credit, or nullopt; a stored value that is not one is none.
std::optional<PictureCredit> ChosenCredit();
