#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace content {

// Longer request paths and queries are refused before anything looks at them.
inline constexpr size_t kMaxPathBytes = 512;
inline constexpr size_t kMaxQueryBytes = 1024;

// Why a request target does not name a picture: each becomes a 4xx answer.
enum class Refusal {
    Malformed,  // broken or suspicious: "..", encoded dot or slash, backslash, NUL, empty segment
    TooLong,    // path or query over the limits above
    NotFound,   // well formed, but no such picture inside the content folder
};

// A request target split at its first '?'; both halves still percent-encoded.
struct Target {
    std::string_view path;
    std::string_view query;
};
Target SplitTarget(std::string_view target);
// TooLong when either half is over its limit.
std::optional<Refusal> CheckLimits(const Target& target);

// `text` cut at every '/', empty pieces kept ("a//b/" gives "a", "", "b", ""),
// so the callers can refuse empty segments.
std::vector<std::string_view> SplitSegments(std::string_view text);

// A picture's category folder and file name, decoded and safe to join to the
// content folder.
struct PictureName {
    std::string folder;
    std::string file;
    bool operator==(const PictureName&) const = default;
};

// "/pictures/<folder>/<file>" as sent (percent-encoded) to the names it stands
// for. Looks at the text only: escapes are decoded once, and an escape that
// decodes to a dot, slash, backslash or control byte is refused, as are raw
// backslashes, empty, "." and ".." segments and folders that are no category.
std::variant<PictureName, Refusal> ParsePicturePath(std::string_view raw_path);

// True when `inner` is `root` itself or lies below it, compared component by
// component (so "/srv/content-old" is not within "/srv/content"); a trailing
// slash on either changes nothing. Lexical only.
bool IsWithin(const std::filesystem::path& root, const std::filesystem::path& inner);

// The regular file the name stands for, as the server would open it
// (OpenBeneath: no symbolic link anywhere on the way, nothing outside the
// canonical content folder); nullopt when it is missing or cannot be opened so.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& canonical_root,
                                                   const std::filesystem::path& relative);
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& canonical_root,
                                                   const PictureName& name);

// The whole mapping of a request target to the picture file it may read.
std::variant<std::filesystem::path, Refusal> MapPictureRequest(const std::filesystem::path& canonical_root,
                                                               std::string_view target);

}  // namespace content
