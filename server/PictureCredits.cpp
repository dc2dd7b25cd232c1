/*
 * Reads a Markdown file of picture attributions and turns its tables into a map from picture name
 * to author and licence, with a list of the rows it refused. ReadCredits finds and loads the file
 * under a size cap and hands the text to ParseCredits, which walks it line by line. Between lines
 * that walk remembers the current table's column layout and whether the next row is a header. A
 * data row is split by Cells, judged by RowProblem and stored under its File cell.
 */
#include "server/PictureCredits.h"

#include <algorithm>
#include <optional>

#include "server/Categories.h"
#include "server/PathMapping.h"
#include "server/PictureListing.h"
#include "server/PictureNames.h"

namespace content {
namespace {

namespace fs = std::filesystem;

// Drops '\r' only at the back: ParseCredits cuts at '\n', so in a file with CRLF endings every
// line still carries one.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool IsTableRow(std::string_view line) { return Trim(line).starts_with('|'); }

// The cells of "| a | b \| c |": "a", "b | c". A '|' escaped with a backslash stays in its cell.
std::vector<std::string> Cells(std::string_view line) {
    line = Trim(line);
    // Needs a line that IsTableRow accepted, since only then is there a leading '|' to remove.
    line.remove_prefix(1);
    // Without this the closing '|' would open one more, empty cell: "| a | b |" must give two
    // cells, not three.
    if (line.ends_with('|') && !line.ends_with("\\|")) line.remove_suffix(1);
    std::vector<std::string> cells(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cells.back() += '|';
            ++i;
        } else if (line[i] == '|') {
            cells.emplace_back();
        } else {
            cells.back() += line[i];
        }
    }
    for (auto& cell : cells) cell = std::string(Trim(cell));
    return cells;
}

// "| --- | :-: |" passes. One empty cell is enough to fail, so a row with blanks is still judged
// as data.
bool IsDelimiterRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        return !cell.empty() && cell.find_first_not_of("-: ") == std::string::npos;
    });
}

// Where a picture table keeps what the feed carries.
struct Columns {
    size_t count = 0;
    size_t file = 0;
    size_t author = 0;
    size_t license = 0;
};

// Names must match exactly, case included. The header "| Licence | File | Note | Author |" gives
// count 4, file 1, author 3, license 0.
std::optional<Columns> PictureColumns(const std::vector<std::string>& header) {
    const auto at = [&header](std::string_view name) -> std::optional<size_t> {
        const auto found = std::find(header.begin(), header.end(), name);
        if (found == header.end()) return std::nullopt;
        return static_cast<size_t>(found - header.begin());
    };
    const auto file = at("File"), author = at("Author"), license = at("Licence");
    if (!file || !author || !license) return std::nullopt;
    return Columns{header.size(), *file, *author, *license};
}

// Bytes from 0x80 up pass, so UTF-8 names are fine, but the limit counts bytes and not characters.
bool IsField(std::string_view text) {
    return !text.empty() && text.size() <= kMaxCreditFieldBytes &&
           std::none_of(text.begin(), text.end(), [](char ch) {
               const auto c = static_cast<unsigned char>(ch);
               return c < 0x20 || c == 0x7F;
           });
}

// "<category folder>/<picture name>", nothing more: no other folders, no "..", no absolute paths.
bool IsCreditedFile(std::string_view file) {
    const size_t slash = file.find('/');
    if (slash == std::string_view::npos) return false;
    // The split is at the first slash, so a second one lands in the picture name, where
    // IsPictureFileName refuses it.
    return FindCategoryFolder(file.substr(0, slash)) != nullptr && IsPictureFileName(file.substr(slash + 1));
}

// Why a row of a picture table is left out; nullopt when it is taken.
std::optional<std::string> RowProblem(const std::vector<std::string>& cells, const Columns& columns) {
    // Must come first: the column indexes used below are only in range for a row as wide as its
    // header.
    if (cells.size() != columns.count)
        return std::to_string(cells.size()) + " cells where the header has " + std::to_string(columns.count);
    if (!IsCreditedFile(cells[columns.file])) return "File is no <category folder>/<picture file> name";
    if (!IsField(cells[columns.author]) || !IsField(cells[columns.license]))
        return "Author and Licence must each be 1 to " + std::to_string(kMaxCreditFieldBytes) + " bytes";
    return std::nullopt;
}

}  // namespace

std::string CreditKey(std::string_view folder, std::string_view file) {
    return std::string(folder) + "/" + std::string(file);
}

CreditsReading ParseCredits(std::string_view text) {
    CreditsReading reading;
    std::optional<Columns> table;  // set while inside a picture table's rows
    bool headerNext = true;        // the next table row starts a table
    size_t number = 0;
    while (!text.empty()) {
        // On a last line without '\n', find gives npos, the largest size_t, so min picks the rest
        // of the text.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!IsTableRow(line)) {
            // Whatever is not a table row ends the table, so the next one must bring its own
            // header.
            table.reset();
            headerNext = true;
            continue;
        }
        // Checked before Cells, so an overlong line is never split. It is reported only inside a
        // picture table.
        if (line.size() > kMaxCreditLineBytes) {
            if (table) reading.problems.push_back(where + "longer than " + std::to_string(kMaxCreditLineBytes) + " bytes");
            headerNext = false;  // a header this long starts no table of ours
            continue;
        }
        const auto cells = Cells(line);
        if (headerNext) {
            // A header without the three columns leaves `table` unset, and its rows are then
            // skipped until a line that is no table row.
            table = PictureColumns(cells);
            headerNext = false;
            continue;
        }
        if (!table || IsDelimiterRow(cells)) continue;
        if (const auto problem = RowProblem(cells, *table)) {
            reading.problems.push_back(where + *problem);
            continue;
        }
        // try_emplace leaves an existing entry as it is, so the earlier credit stays and `at`
        // points to it.
        const auto [at, added] = reading.credits.try_emplace(
            cells[table->file], PictureCredit{cells[table->author], cells[table->license]});
        if (!added) reading.problems.push_back(where + at->first + " is credited on an earlier line already");
    }
    return reading;
}

CreditsReading ReadCredits(const fs::path& canonical_root) {
    std::error_code error;
    // A check that fails with an error counts as no file, too.
    if (!fs::exists(canonical_root / kCreditsFile, error)) return {};
    const auto file = ResolveInside(canonical_root, kCreditsFile);
    const auto text = file ? ReadFileUpTo(*file, kMaxCreditsBytes) : std::nullopt;
    if (!text)
        return {{}, {"unreadable, or over " + std::to_string(kMaxCreditsBytes) + " bytes: no picture is credited"}};
    return ParseCredits(*text);
}

}  // namespace content
