/*
 * Maps request paths to promotion and house-ad pictures below the content folder, and explains why
 * a given picture cannot be offered. A request has its segments checked and matched against the
 * two folder layouts before ResolveInside is asked for the file. AssetProblem also reads the
 * file's first bytes, which MapAssetRequest does not.
 */
#include "server/AssetPaths.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "server/PictureListing.h"
#include "server/PictureNames.h"
#include "server/PromoQuery.h"

namespace content {
namespace {

namespace fs = std::filesystem;

bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A segment made only of the characters plain names use, not starting with a dot.
bool IsPlainSegment(std::string_view segment) {
    // Emptiness is tested first because front() needs a character. Refusing a leading dot rules
    // out "." and ".." too.
    return !segment.empty() && segment.front() != '.' &&
           std::all_of(segment.begin(), segment.end(),
                       [](char c) { return IsAlnum(c) || c == '.' || c == '_' || c == '-'; });
}

// The path below the content folder, from segments already known to be plain.
std::variant<fs::path, Refusal> Relative(std::string_view folder, const std::vector<std::string_view>& rest) {
    // The number of segments must match exactly, so /ads/x/a.png finds nothing.
    if (folder == kAdsFolder && rest.size() == 1 && IsPlainPictureName(rest[0]))
        return fs::path(kAdsFolder) / rest[0];
    if (folder == kPromoFolder && rest.size() == 2 && IsPackageId(rest[0]) && IsPlainPictureName(rest[1]))
        return fs::path(kPromoFolder) / rest[0] / rest[1];
    return Refusal::NotFound;
}

// The first bytes every file of its kind starts with.
bool HasSignature(const fs::path& file, std::string_view signature) {
    std::ifstream in(file, std::ios::binary);
    std::string head(signature.size(), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file that is shorter than the signature or cannot be opened gives a smaller gcount, and so
    // no match.
    return in.gcount() == static_cast<std::streamsize>(head.size()) && head == signature;
}

}  // namespace

std::optional<std::string> AssetProblem(const fs::path& canonical_root, const fs::path& relative) {
    const std::string name = relative.filename().string();
    const auto file = ResolveInside(canonical_root, relative);
    if (!file) return name + " is missing";
    std::error_code error;
    // The size is asked for before `error` is tested, so a failed query ends up in this branch as
    // well.
    if (fs::file_size(*file, error) > kMaxPictureBytes || error) return name + " is too big";
    const bool png = PictureContentType(name) == "image/png";
    if (!HasSignature(*file, png ? std::string_view("\x89PNG\r\n\x1A\n") : std::string_view("\xFF\xD8\xFF")))
        return name + (png ? " is no PNG picture" : " is no JPEG picture");
    return std::nullopt;
}

bool IsPlainPictureName(std::string_view name) {
    return IsPictureFileName(name) && IsAlnum(name.front()) && IsPlainSegment(name);
}

std::variant<fs::path, Refusal> MapAssetRequest(const fs::path& canonical_root, std::string_view raw_path) {
    if (raw_path.size() > kMaxPathBytes) return Refusal::TooLong;
    if (!raw_path.starts_with('/')) return Refusal::NotFound;
    const auto segments = SplitSegments(raw_path.substr(1));
    // Characters are judged before the folder: /ads/a%20b.png is Malformed because of the percent
    // sign, while /other/a.png passes here and gets NotFound from Relative.
    if (!std::all_of(segments.begin(), segments.end(), IsPlainSegment)) return Refusal::Malformed;
    const std::vector<std::string_view> rest(segments.begin() + 1, segments.end());
    auto relative = Relative(segments.front(), rest);
    if (const auto* refusal = std::get_if<Refusal>(&relative)) return *refusal;
    const auto file = ResolveInside(canonical_root, std::get<fs::path>(relative));
    std::error_code error;
    // The order matters: *file may be used only once it is known to be set, and `error` means
    // something only after file_size has run.
    if (!file || fs::file_size(*file, error) > kMaxPictureBytes || error) return Refusal::NotFound;
    return *file;
}

}  // namespace content
