/*
 * Maps the path of a picture request to a file in the content folder in two stages: checks on the
 * text alone, then a look at the disk. MapPictureRequest runs them in order (split, limits,
 * ParsePicturePath, ResolveInside) and stops at the first refusal. Forbidden bytes and escapes are
 * refused before the path is cut into segments or decoded, so the two decoded names can hold no
 * separator. ResolveInside also serves other relative paths below the root.
 */
#include "server/PathMapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "server/OpenBeneath.h"
#include "server/Categories.h"
#include "server/PictureNames.h"
#include "server/UrlEncoding.h"

namespace content {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPicturesPrefix = "/pictures/";

// Escapes that would smuggle a separator, a dot (for "..") or a control byte
// past the checks on the raw text; the server never writes them in its URLs.
bool HasForbiddenEscape(std::string_view raw) {
    // Each '%' is judged once: "%2e" is refused as a dot, while "%252e" passes this test as an
    // escaped '%' followed by plain text, and decoding it once gives the text "%2e".
    for (size_t i = raw.find('%'); i != std::string_view::npos; i = raw.find('%', i + 1)) {
        const auto byte = EscapeAt(raw.substr(i));
        if (!byte) return true;  // a broken escape is no better
        if (*byte == '.' || *byte == '/' || *byte == '\\' || *byte < 0x20 || *byte == 0x7F) return true;
    }
    return false;
}

bool HasRawForbiddenByte(std::string_view raw) {
    return std::any_of(raw.begin(), raw.end(), [](char ch) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control bytes, refusing raw UTF-8 names.
        const auto c = static_cast<unsigned char>(ch);
        return c == '\\' || c < 0x20 || c == 0x7F;
    });
}

bool IsDotSegment(std::string_view segment) { return segment == "." || segment == ".."; }

}  // namespace

std::vector<std::string_view> SplitSegments(std::string_view text) {
    std::vector<std::string_view> segments;
    size_t start = 0;
    for (;;) {
        const size_t slash = text.find('/', start);
        // For the last piece slash is npos, and substr cuts the huge count to the text's end. The
        // views point into text, which must outlive them.
        segments.push_back(text.substr(start, slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

bool IsWithin(const fs::path& root, const fs::path& inner) {
    auto i = inner.begin();
    for (const fs::path& part : root) {
        // The empty last element of a root written with a trailing slash matches
        // nothing, and must not step `inner` on (past its end, for the root itself).
        if (part.empty()) continue;
        if (i == inner.end() || part != *i) return false;
        ++i;
    }
    return true;
}

Target SplitTarget(std::string_view target) {
    const size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

std::optional<Refusal> CheckLimits(const Target& target) {
    if (target.path.size() > kMaxPathBytes || target.query.size() > kMaxQueryBytes) return Refusal::TooLong;
    return std::nullopt;
}

std::variant<PictureName, Refusal> ParsePicturePath(std::string_view raw_path) {
    if (raw_path.size() > kMaxPathBytes) return Refusal::TooLong;
    if (!raw_path.starts_with(kPicturesPrefix)) return Refusal::NotFound;
    if (HasRawForbiddenByte(raw_path) || HasForbiddenEscape(raw_path)) return Refusal::Malformed;

    // With encoded slashes refused, splitting the raw text is splitting the names.
    const auto segments = SplitSegments(raw_path.substr(kPicturesPrefix.size()));
    // Tested before the count, so "/pictures/a//b" is Malformed while "/pictures/a/b/c" is
    // NotFound. A bare "/pictures/" gives one empty segment and is Malformed too.
    if (std::any_of(segments.begin(), segments.end(),
                    [](std::string_view s) { return s.empty() || IsDotSegment(s); }))
        return Refusal::Malformed;
    if (segments.size() != 2) return Refusal::NotFound;

    auto folder = PercentDecode(segments[0], false);
    auto file = PercentDecode(segments[1], false);
    if (!folder || !file) return Refusal::Malformed;
    if (!FindCategoryFolder(*folder) || !IsPictureFileName(*file)) return Refusal::NotFound;
    return PictureName{std::move(*folder), std::move(*file)};
}

std::optional<fs::path> ResolveInside(const fs::path& canonical_root, const fs::path& relative) {
    // If the root cannot be opened, Fd() is -1 and OpenBeneath refuses it, so this too ends as
    // nullopt.
    const FolderHandle folder(canonical_root);
    const int fd = OpenBeneath(folder.Fd(), relative);
    if (fd < 0) return std::nullopt;
    struct stat info{};
    // Asked of the open descriptor and not of the path, so the type belongs to the very file that
    // was opened. A folder can be opened read-only as well, and S_ISREG is what rejects it.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return std::nullopt;
    return canonical_root / relative;
}

std::optional<fs::path> ResolveInside(const fs::path& canonical_root, const PictureName& name) {
    return ResolveInside(canonical_root, fs::path(name.folder) / name.file);
}

std::variant<fs::path, Refusal> MapPictureRequest(const fs::path& canonical_root, std::string_view target) {
    const Target parts = SplitTarget(target);
    if (const auto refusal = CheckLimits(parts)) return *refusal;
    auto name = ParsePicturePath(parts.path);
    if (const auto* refusal = std::get_if<Refusal>(&name)) return *refusal;
    auto file = ResolveInside(canonical_root, std::get<PictureName>(name));
    if (!file) return Refusal::NotFound;
    return std::move(*file);
}

}  // namespace content
