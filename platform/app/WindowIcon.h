#pragma once
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

namespace eng {

// A window icon is a small picture; a bigger file is not one.
inline constexpr size_t kMaxWindowIconBytes = 1u << 20;

// Where a desktop keeps an application's hicolor icon of one size, beside the
// game's data folder (<prefix>/share/jigsaw -> <prefix>/share/icons/hicolor/...),
// for each data folder in turn.
std::vector<std::string> HicolorIconFiles(const std::vector<std::string>& dataFolders, const std::string& appId,
                                          int size);

struct IconFree {
    void operator()(SDL_Surface* icon) const;
};
using IconPicture = std::unique_ptr<SDL_Surface, IconFree>;

// The first of `files` that reads and decodes (PNG, through SDL's file API); on any thread,
// so that it can be done while the window is made. Null, with a log line, when none does.
IconPicture LoadWindowIcon(const std::vector<std::string>& files);
// Gives the window the icon; false for none (the window keeps no icon).
bool SetWindowIcon(SDL_Window* window, const IconPicture& icon);
// Both in one.
bool SetWindowIcon(SDL_Window* window, const std::vector<std::string>& files);

}  // namespace eng
