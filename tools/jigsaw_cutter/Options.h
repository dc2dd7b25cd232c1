#pragma once
#include <string>
#include <variant>
#include <vector>

#include "Board.h"
#include "cli/Parse.h"

namespace cutter {

struct CutterOptions {
    BoardLayout board;
    std::string out;
    std::string name = "Board";
    std::string previewBoard;  // PPM of the assembled board
    std::string previewPiece;  // PPM of one piece, large
    double previewSpread = 1.0;
    int previewHeight = 900;
    bool stats = false;
};

// The arguments after the program's name; a cli::Exit for --help, --version
// and mistakes (the message names the bad argument).
std::variant<CutterOptions, cli::Exit> ParseOptions(const std::vector<std::string>& args);

}  // namespace cutter
