#pragma once
#include <string>
#include <variant>
#include <vector>

#include "cli/Parse.h"
#include "platform/app/AppRunner.h"

// What the game's command line asks for.
struct GameCommand {
    eng::AppOptions app;
    std::string server;      // empty: the address the game was built with
    std::string caFile;      // empty: https peers are checked against the system's authorities
    std::string resources;   // empty: found beside the executable
    std::string putPicture;  // set: put this picture into the cache and stop
    int pieces = 0;          // with putPicture: 12, 48 or 108; 0 keeps the stored count
    std::string addPicture;  // set: add this picture to My pictures, then play
};

// The environment variables that stand in for --server, --ca-file and --resources.
constexpr const char* kServerEnvironment = "JIGSAW_SERVER";
constexpr const char* kCaFileEnvironment = "JIGSAW_CA_FILE";
constexpr const char* kResourcesEnvironment = "JIGSAW_DATA_DIR";

// Parses the arguments after the program's name (and the environment); a
// cli::Exit for --help, --version and mistakes.
std::variant<GameCommand, cli::Exit> ParseGameCommandLine(const std::vector<std::string>& args);
