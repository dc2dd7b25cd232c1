// The desktop game: the menu of picture categories, then the puzzle.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/AddPicture.h"
#include "app/CommandLine.h"
#include "app/DevCommands.h"
#include "app/GameRegistry.h"
#include "app/PrepareFirstScene.h"
#include "config/Endpoints.h"
#include "platform/ads/AdService.h"
#include "platform/ads/HouseAdService.h"
#include "platform/app/AppRunner.h"
#include "platform/core/EngineContext.h"
#include "platform/net/WebClient.h"
#include "platform/resources/ResourceRoots.h"
#include "puzzle/BoardTemplate.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/WebLoop.h"
#endif

int main(int argc, char** argv) {
    // What is set up here (the server, the ad service) is handed to the game's own context, and
    // goes with this one, before the process's statics.
    eng::EngineContext context;
    const auto parsed = ParseGameCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* exit = std::get_if<cli::Exit>(&parsed)) return cli::Report(*exit);
    GameCommand command = std::get<GameCommand>(parsed);
    if (!command.putPicture.empty())
        return PutPicture(command.putPicture, command.pieces, eng::PersistentFolder(command.app));
    if (!command.addPicture.empty() && AddPicture(command.addPicture, eng::PersistentFolder(command.app)) != 0) return 1;
    if (!command.server.empty()) SetFeedBaseUrl(command.server);
    if (!command.caFile.empty()) {
        auto limits = eng::WebClient::GetLimits();
        limits.caFile = command.caFile;
        eng::WebClient::SetLimits(limits);
    }
#ifdef __EMSCRIPTEN__
    // The page is served with the content, from one origin.
    if (command.server.empty()) SetFeedBaseUrl(eng::WebContentBase());
#endif
    if (!command.resources.empty()) eng::SetResourceFolderOverride(command.resources);
    // The desktop build shows our own ads, from the content server.
    eng::ads::SetService(std::make_shared<eng::ads::HouseAdService>(FeedBaseUrl()));
    command.app.prepareFirstScene = PrepareFirstScene;
    command.app.sceneResources = [](const std::string& scene) {
        return scene == "GameScene" ? PuzzleSceneResources() : std::vector<std::string>{};
    };
    return eng::RunApp(command.app, RegisterGameTypes);
}
