#include "platform/image/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/image/ImageHeader.h"
#include "platform/image/MemoryWriter.h"
#include "platform/render/Texture.h"

namespace eng {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// IMG_Init is not thread-safe; a function-local static runs it exactly once.
void EnsureCodecs() {
    static const bool ready = [] {
        const int wanted = IMG_INIT_JPG | IMG_INIT_PNG;
        const int got = IMG_Init(wanted);
        if ((got & wanted) != wanted) LogError(std::string("image: codecs missing: ") + IMG_GetError());
        return (got & wanted) == wanted;
    }();
    (void)ready;
}

bool WithinLimits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

bool IsValid(const Image& image) {
    return WithinLimits(image.width, image.height) &&
           image.rgba.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

Surface LoadSurface(std::span<const uint8_t> bytes, ImageFormat format) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Surface(nullptr, &SDL_FreeSurface);
    return Surface(IMG_LoadTyped_RW(rw, 1, format == ImageFormat::Png ? "PNG" : "JPG"), &SDL_FreeSurface);
}

Image CopyPixels(SDL_Surface* rgbaSurface) {
    Image image;
    image.width = rgbaSurface->w;
    image.height = rgbaSurface->h;
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    image.rgba.resize(rowBytes * static_cast<size_t>(image.height));
    SDL_LockSurface(rgbaSurface);
    const auto* pixels = static_cast<const uint8_t*>(rgbaSurface->pixels);
    for (int y = 0; y < image.height; ++y) {
        std::memcpy(image.rgba.data() + rowBytes * static_cast<size_t>(y),
                    pixels + static_cast<ptrdiff_t>(y) * rgbaSurface->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgbaSurface);
    return image;
}

std::optional<Image> Refuse(const std::string& why) {
    LogError("image: cannot decode: " + why);
    return std::nullopt;
}

}  // namespace

std::optional<Image> DecodeImage(std::span<const uint8_t> bytes) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return Refuse("file too large");
    const ImageHeader header = ReadImageHeader(bytes);
    if (!header.ok) return Refuse(header.error);
    if (!WithinLimits(header.width, header.height)) {
        return Refuse("picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                      " is too large");
    }
    EnsureCodecs();
    const Surface decoded = LoadSurface(bytes, header.format);
    if (!decoded) return Refuse(IMG_GetError());
    if (!WithinLimits(decoded->w, decoded->h)) return Refuse("decoded picture is too large");
    const Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!rgba) return Refuse(SDL_GetError());
    return CopyPixels(rgba.get());
}

std::optional<std::vector<uint8_t>> EncodeJpeg(const Image& image, int quality) {
    if (!IsValid(image) || quality < 1 || quality > 100) {
        LogError("image: cannot encode JPEG: invalid picture or quality " + std::to_string(quality));
        return std::nullopt;
    }
    EnsureCodecs();
    // SDL only reads through the pointer; the surface never outlives this call.
    const Surface surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32),
        &SDL_FreeSurface);
    std::vector<uint8_t> jpeg;
    SDL_RWops* out = surface ? OpenMemoryWriter(jpeg) : nullptr;
    if (!out) {
        LogError(std::string("image: cannot encode JPEG: ") + SDL_GetError());
        return std::nullopt;
    }
    const int result = IMG_SaveJPG_RW(surface.get(), out, 0, quality);
    SDL_RWclose(out);
    if (result != 0 || jpeg.empty()) {
        LogError(std::string("image: cannot encode JPEG: ") + IMG_GetError());
        return std::nullopt;
    }
    return jpeg;
}

bool DecodeInto(Texture& texture, std::span<const uint8_t> bytes) {
    std::optional<Image> image = DecodeImage(bytes);
    if (!image) return false;
    texture.SetPixels(image->width, image->height, std::move(image->rgba));
    return true;
}

}  // namespace eng
