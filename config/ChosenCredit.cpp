/*
 * Keeps the chosen picture's credit as one setting, author and licence joined by a line break, and
 * splits it there when reading.
 */
#include "config/ChosenCredit.h"

#include <string>

#include "config/StoredKeys.h"
#include "platform/storage/Prefs.h"

using eng::Prefs;

// Author and licence on two lines: CreditField leaves neither with a line break.
void StoreChosenCredit(const std::optional<PictureCredit>& credit) {
    Prefs::SetString(keys::IMAGE_CREDIT, credit ? credit->author + "\n" + credit->license : "");
}

std::optional<PictureCredit> ChosenCredit() {
    const std::string stored = Prefs::GetString(keys::IMAGE_CREDIT, "");
    const size_t split = stored.find('\n');
    if (split == std::string::npos) return std::nullopt;
    // Stored text passes CreditField again, and if either half is refused there is no credit at
    // all, never half of one.
    const auto author = CreditField(stored.substr(0, split));
    const auto license = CreditField(stored.substr(split + 1));
    if (!author || !license) return std::nullopt;
    return PictureCredit{*author, *license};
}
