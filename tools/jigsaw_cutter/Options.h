#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Board.h"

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
    bool help = false;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws UsageError with a message naming the bad argument.
CutterOptions ParseOptions(const std::vector<std::string>& args);

const char* UsageText();

}  // namespace cutter
