#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "common/wire/PictureCredit.h"

// The menu stores the chosen picture's credit beside its key (config/ChosenCredit.h) and the
// puzzle shows it under the hint.

// Each field is cut to this many characters; a longer credit would not fit its label anyway.
inline constexpr size_t MAX_CREDIT_CHARS = 120;
// A field longer than this in bytes is no name nor licence: the credit is left out.
inline constexpr size_t MAX_CREDIT_FIELD_BYTES = 1024;

// The field as it is shown: control characters become spaces and it is cut to
// MAX_CREDIT_CHARS characters at a character boundary. nullopt for an empty field
// or one over MAX_CREDIT_FIELD_BYTES.
std::optional<std::string> CreditField(const std::string& text);

// The author is shortened to this many characters on the puzzle's label.
inline constexpr size_t MAX_SHOWN_AUTHOR_CHARS = 60;
// "Picture: <author> · <licence>", with Creative Commons licences as their deeds
// spell them ("CC-BY-SA-4.0" reads "CC BY-SA 4.0").
std::string CreditLine(const PictureCredit& credit);
