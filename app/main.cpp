// The desktop game: the menu of picture categories, then the puzzle.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/DevCommands.h"
#include "config/Endpoints.h"
#include "config/GameRegistry.h"
#include "platform/ads/AdService.h"
#include "platform/ads/HouseAdService.h"
#include "platform/app/AppRunner.h"

namespace {

void PrintUsage() {
    std::puts(
        "usage: jigsaw [--scene NAME] [--size WxH] [--data FOLDER]\n"
        "              [--frames N [--screenshot FILE.png]]\n"
        "       jigsaw --put-picture FILE [--pieces 12|48|108] [--data FOLDER]\n"
        "  --put-picture  puts a picture into the cache and selects it for the next puzzle");
}

}  // namespace

int main(int argc, char** argv) {
    eng::AppOptions options;
    options.title = "Jigsaw Trails";
    options.firstScene = "MainScene";
    std::string picture;
    int pieces = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--scene" && hasValue) {
            options.firstScene = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2) return PrintUsage(), 2;
        } else if (arg == "--data" && hasValue) {
            options.dataFolder = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            options.exitAfterFrames = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshotPath = argv[++i];
        } else if (arg == "--put-picture" && hasValue) {
            picture = argv[++i];
        } else if (arg == "--pieces" && hasValue) {
            pieces = std::atoi(argv[++i]);
        } else {
            PrintUsage();
            return arg == "--help" ? 0 : 2;
        }
    }
    if (!picture.empty()) return PutPicture(picture, pieces, eng::PersistentFolder(options));
    // The desktop build shows our own ads, from the content server.
    eng::ads::SetService(std::make_shared<eng::ads::HouseAdService>(FeedBaseUrl()));
    const int exitCode = eng::RunApp(options, RegisterGameTypes);
    eng::ads::SetService(nullptr);  // gone before the statics it might still reach
    return exitCode;
}
