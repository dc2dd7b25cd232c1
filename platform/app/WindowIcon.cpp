/*
 * Builds the paths where a desktop theme would hold the application's icon, decodes the first
 * usable PNG into an SDL surface and gives it to a window. Loading needs no window, so it stays
 * separate from setting, and an owning pointer carries the picture between the two. A file that
 * can't be read or decoded gives way to the next.
 */
#include "platform/app/WindowIcon.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/core/Log.h"
#include "platform/image/Png.h"
#include "platform/resources/ResourceFile.h"

namespace eng {
namespace {

// The decoded picture, or null (and why in `error`) when it does not decode.
SDL_Surface* DecodeIcon(const std::vector<uint8_t>& bytes, std::string& error) {
    const auto image = png::Decode(bytes, error);
    if (!image) return nullptr;
    // RGBA32 means the bytes lie in the order R, G, B, A on any processor.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return nullptr;
    }
    // Copied row by row because the surface's pitch may be wider than width * 4, while the decoded
    // rows are packed.
    for (int y = 0; y < image->height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch,
                    image->rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width) * 4,
                    static_cast<size_t>(image->width) * 4);
    return surface;
}

}  // namespace

std::vector<std::string> HicolorIconFiles(const std::vector<std::string>& dataFolders, const std::string& appId,
                                          int size) {
    const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
    std::vector<std::string> files;
    for (const auto& folder : dataFolders)
        files.push_back(folder + "/../icons/hicolor/" + dimensions + "/apps/" + appId + ".png");
    // For "/usr/share/jigsaw" and size 48 the entry starts
    // "/usr/share/jigsaw/../icons/hicolor/48x48/apps/".
    return files;
}

void IconFree::operator()(SDL_Surface* icon) const { SDL_FreeSurface(icon); }

IconPicture LoadWindowIcon(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        const auto bytes = ReadResourceFile(file, kMaxWindowIconBytes);
        if (!bytes) continue;
        std::string error;
        IconPicture icon(DecodeIcon(*bytes, error));
        if (!icon) {
            LogInfo("Window icon " + file + " does not decode: " + error);
            continue;
        }
        return icon;
    }
    LogInfo(files.empty() ? std::string("No window icon: no data folder")
                          : "No window icon: " + files.front() + " is missing or unreadable");
    return nullptr;
}

bool SetWindowIcon(SDL_Window* window, const IconPicture& icon) {
    if (!icon) return false;
    // SDL keeps its own copy, so the caller may free the picture afterwards.
    SDL_SetWindowIcon(window, icon.get());
    return true;
}

bool SetWindowIcon(SDL_Window* window, const std::vector<std::string>& files) {
    return SetWindowIcon(window, LoadWindowIcon(files));
}

}  // namespace eng
