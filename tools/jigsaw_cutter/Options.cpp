#include "Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace cutter {
namespace {

// The output grid is 0.0001 units; smaller cells would lose their knobs to it
// (keep the message in Validate in step).
constexpr double kSmallestCell = 0.02;
constexpr long kMaxPieces = 20000;

template <typename T>
T ParseInteger(const std::string& flag, const std::string& text, T lo, T hi) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
        throw UsageError(flag + " expects a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", got \"" + text + "\"");
    return value;
}

double ParsePositive(const std::string& flag, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > 1e5)
        throw UsageError(flag + " expects a positive number, got \"" + text + "\"");
    return value;
}

void Validate(const CutterOptions& o) {
    if (o.out.empty()) throw UsageError("--out is required");
    if (o.name.empty()) throw UsageError("--name must not be empty");
    if (static_cast<long>(o.board.cols) * o.board.rows > kMaxPieces)
        throw UsageError("at most " + std::to_string(kMaxPieces) + " pieces");
    if (KnobScale(o.board) < kSmallestCell)
        throw UsageError("cells are too small: each side must be at least 0.02 units");
    if (o.previewSpread < 1 || o.previewSpread > 3) throw UsageError("--preview-spread expects 1 to 3");
}

}  // namespace

const char* UsageText() {
    return "usage: jigsaw_cutter --cols C --rows R --width W --height H --seed S --out FILE.json\n"
           "                     [--name ROOT] [--stats]\n"
           "                     [--preview BOARD.ppm] [--preview-spread F] [--preview-piece PIECE.ppm]\n"
           "                     [--preview-height PIXELS]\n";
}

CutterOptions ParseOptions(const std::vector<std::string>& args) {
    CutterOptions o;
    using Setter = std::function<void(const std::string&, const std::string&)>;
    const std::map<std::string, Setter> withValue = {
        {"--cols", [&](auto& f, auto& v) { o.board.cols = ParseInteger(f, v, 1, 1000); }},
        {"--rows", [&](auto& f, auto& v) { o.board.rows = ParseInteger(f, v, 1, 1000); }},
        {"--width", [&](auto& f, auto& v) { o.board.width = ParsePositive(f, v); }},
        {"--height", [&](auto& f, auto& v) { o.board.height = ParsePositive(f, v); }},
        {"--seed", [&](auto& f, auto& v) { o.board.seed = ParseInteger<uint32_t>(f, v, 0, 4294967295u); }},
        {"--out", [&](auto&, auto& v) { o.out = v; }},
        {"--name", [&](auto&, auto& v) { o.name = v; }},
        {"--preview", [&](auto&, auto& v) { o.previewBoard = v; }},
        {"--preview-piece", [&](auto&, auto& v) { o.previewPiece = v; }},
        {"--preview-spread", [&](auto& f, auto& v) { o.previewSpread = ParsePositive(f, v); }},
        {"--preview-height", [&](auto& f, auto& v) { o.previewHeight = ParseInteger(f, v, 16, 4000); }},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            o.help = true;
            return o;
        }
        if (flag == "--stats") {
            o.stats = true;
            continue;
        }
        const auto it = withValue.find(flag);
        if (it == withValue.end()) throw UsageError("unknown argument \"" + flag + "\"");
        if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
        it->second(flag, args[++i]);
    }
    Validate(o);
    return o;
}

}  // namespace cutter
