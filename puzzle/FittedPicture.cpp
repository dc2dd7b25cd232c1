/*
 * Fits a photo to the board and keeps the result as one raw file, a header followed by RGBA bytes.
 * FitPicture hashes the photo into a request and tries the kept file first, decoding and
 * resampling only when that fails. KeepFittedPicture then writes a newly made picture on a worker,
 * and the header lets a later read tell whether the file answers the same request.
 */
#include "puzzle/FittedPicture.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/Fnv1a.h"

#include "platform/core/Jobs.h"
#include "platform/storage/Files.h"

using namespace eng;

namespace {

// Bumped whenever the way a picture is fitted changes, so an older copy is made again.
constexpr char MAGIC[8] = {'J', 'F', 'I', 'T', 'P', 'I', 'C', '1'};

// Written and compared as raw bytes, so the layout must have no padding: 8 + 8 + 8 + 4 * 4 = 40
// bytes. Changing a field makes files already kept fail to match.
struct Header {
    char magic[8];
    uint64_t sourceHash;
    uint64_t sourceSize;
    int32_t boardWidth, boardHeight;
    int32_t width, height;
};

Header HeaderFor(const FitRequest& request, int width, int height) {
    Header h{};
    std::memcpy(h.magic, MAGIC, sizeof MAGIC);
    h.sourceHash = request.sourceHash;
    h.sourceSize = request.sourceSize;
    h.boardWidth = request.boardPixels.first;
    h.boardHeight = request.boardPixels.second;
    h.width = width;
    h.height = height;
    return h;
}

}  // namespace

FitRequest FitRequestFor(std::span<const uint8_t> photo, std::pair<int, int> boardPixels, std::pair<int, int> size) {
    const std::string_view bytes(reinterpret_cast<const char*>(photo.data()), photo.size());
    return {common::fnv1a::Hash(bytes), photo.size(), boardPixels, size};
}

std::optional<Image> ReadFittedPicture(const std::string& path, const FitRequest& request) {
    const auto [width, height] = request.size;
    // Widened to 64 bits before multiplying, so a huge size cannot overflow int and slip past the
    // limit.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) return std::nullopt;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (!files::Exists(path)) return std::nullopt;
    auto bytes = files::ReadAll(path, sizeof(Header) + pixels);
    // The length must match exactly, so a file cut short is refused: 717 x 538 needs 40 + 1542984
    // bytes.
    if (!bytes || bytes->size() != sizeof(Header) + pixels) return std::nullopt;
    const Header expected = HeaderFor(request, width, height);
    if (std::memcmp(bytes->data(), &expected, sizeof(Header)) != 0) return std::nullopt;
    Image image{width, height, std::vector<uint8_t>(bytes->begin() + sizeof(Header), bytes->end())};
    return image;
}

bool WriteFittedPicture(const std::string& path, const FitRequest& request, const Image& picture) {
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4;
    // The buffer must hold exactly width * height * 4 bytes, since the copy below reads that many
    // from it.
    if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != pixels) return false;
    const Header header = HeaderFor(request, picture.width, picture.height);
    std::vector<uint8_t> bytes(sizeof(Header) + pixels);
    std::memcpy(bytes.data(), &header, sizeof(Header));
    std::memcpy(bytes.data() + sizeof(Header), picture.rgba.data(), pixels);
    return files::WriteAllAtomic(path, bytes);
}

std::string FittedPicturePath() { return DataFolder::FilePath("fitted-picture.rgba"); }

std::optional<Fitted> FitPicture(std::span<const uint8_t> photo, std::pair<int, int> boardPixels,
                                 std::pair<int, int> size) {
    Fitted fitted;
    fitted.request = FitRequestFor(photo, boardPixels, size);
    if (auto kept = ReadFittedPicture(FittedPicturePath(), fitted.request)) {
        fitted.picture = std::move(*kept);
        return fitted;
    }
    auto decoded = DecodeImageForResample(photo, boardPixels.first, boardPixels.second);
    if (!decoded) return std::nullopt;
    fitted.picture = ResizeToCover(*decoded, size.first, size.second);
    // The whole decoded photo may differ from the requested size; KeepFittedPicture then does not
    // store it.
    if (fitted.picture.rgba.empty()) fitted.picture = std::move(*decoded);
    fitted.madeAnew = true;
    return fitted;
}

void KeepFittedPicture(const Fitted& fitted) {
    const auto [width, height] = fitted.request.size;
    if (!fitted.madeAnew || fitted.picture.width != width || fitted.picture.height != height) return;
    // The job may run after the caller's picture is gone or changed, so it owns its own pixels;
    // copies of the lambda share them. The write's result is ignored, as a failure only means
    // fitting the photo again.
    auto copy = std::make_shared<Image>(fitted.picture);
    Jobs::Submit([copy, request = fitted.request, path = FittedPicturePath()] { WriteFittedPicture(path, request, *copy); },
                 [] {});
}
