#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/PictureCredit.h"

namespace content {

// The records are a hand-kept Markdown file: a bigger one, or longer lines and
// fields, are a mistake rather than credits.
inline constexpr std::uintmax_t kMaxCreditsBytes = 256 * 1024;
inline constexpr size_t kMaxCreditLineBytes = 2048;
inline constexpr size_t kMaxCreditFieldBytes = 120;

inline constexpr std::string_view kCreditsFile = "CREDITS.md";

using ::PictureCredit;

// Keyed by "<category folder>/<file name>", as CreditKey spells it.
using PictureCredits = std::map<std::string, PictureCredit, std::less<>>;
std::string CreditKey(std::string_view folder, std::string_view file);

struct CreditsReading {
    PictureCredits credits;
    std::vector<std::string> problems;  // one line per row left out, naming its line number
};

// The rows of every table in `text` whose header names the columns "File",
// "Author" and "Licence" (other tables are left alone). A row is taken when its
// File is "<category folder>/<picture file name>" and its Author and Licence are
// 1 to kMaxCreditFieldBytes bytes without control characters; the first row of
// a file counts. Nothing here is ever opened: the names only match feed items.
CreditsReading ParseCredits(std::string_view text);

// The content folder's CREDITS.md read and parsed; none (and no problem) when
// there is no such file, a problem when it is unreadable or too big.
CreditsReading ReadCredits(const std::filesystem::path& canonical_root);

}  // namespace content
