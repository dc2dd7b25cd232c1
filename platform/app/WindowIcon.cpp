/*
 * Builds the candidate icon paths, reads each file into memory, decodes it with SDL_image and
 * gives the first picture that decodes to the SDL window. Loading returns an owning picture and
 * touches no window, so it can finish before the window is there to receive it.
 */
#include "platform/app/WindowIcon.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"
#include "platform/resources/ResourceFile.h"

namespace eng {
namespace {

// The decoded picture, or null when the bytes are none.
SDL_Surface* DecodeIcon(const std::vector<uint8_t>& bytes) {
    // The 0 leaves the stream open after decoding, because the smart pointer still owns it and
    // closes it on return.
    RwopsPtr stream = MemoryStream(bytes.data(), bytes.size());
    return stream ? IMG_Load_RW(stream.get(), 0) : nullptr;
}

}  // namespace

std::vector<std::string> HicolorIconFiles(const std::vector<std::string>& dataFolders, const std::string& appId,
                                          int size) {
    const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
    std::vector<std::string> files;
    // With folder "/usr/share/jigsaw" and size 48 the path is
    // "/usr/share/jigsaw/../icons/hicolor/48x48/apps/", then appId and ".png".
    for (const auto& folder : dataFolders)
        files.push_back(folder + "/../icons/hicolor/" + dimensions + "/apps/" + appId + ".png");
    return files;
}

void IconFree::operator()(SDL_Surface* icon) const { SDL_FreeSurface(icon); }

IconPicture LoadWindowIcon(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        const auto bytes = ReadResourceFile(file, kMaxWindowIconBytes);
        if (!bytes) continue;
        IconPicture icon(DecodeIcon(*bytes));
        if (!icon) {
            LogInfo("Window icon " + file + " does not decode: " + IMG_GetError());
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
    // SDL keeps its own copy of the surface, so the picture may be freed straight afterwards, as
    // the overload below does with its temporary.
    SDL_SetWindowIcon(window, icon.get());
    return true;
}

bool SetWindowIcon(SDL_Window* window, const std::vector<std::string>& files) {
    return SetWindowIcon(window, LoadWindowIcon(files));
}

}  // namespace eng
