/*
 * Declares the cutter's command line and turns the arguments into filled options or an exit for
 * the caller. Checks attached to an option see its value alone; rules that span several options,
 * and the empty name, are tested afterwards on the parsed result. Options are bound directly to
 * the struct's fields, so an omitted optional one keeps the default set there.
 */
#include "Options.h"

#include <cstdint>
#include <optional>

#include "cli/Validators.h"

#ifndef JIGSAW_VERSION
// Has to be a string literal, because it is joined to the program name by literal concatenation.
#define JIGSAW_VERSION "0.0.0"
#endif

namespace cutter {
namespace {

// The output grid is 0.0001 units; smaller cells would lose their knobs to it
// (keep the message in Mismatch in step).
constexpr double kSmallestCell = 0.02;
// The separate limits on columns and rows would allow 1000 * 1000 pieces; this caps the product,
// so 200 x 100 passes and 200 x 101 is refused.
constexpr long kMaxPieces = 20000;
constexpr double kMaxExtent = 1e5;

// What the options say together that no single one does.
std::optional<std::string> Mismatch(const CutterOptions& o) {
    if (o.name.empty()) return "--name must not be empty";
    if (static_cast<long>(o.board.cols) * o.board.rows > kMaxPieces)
        return "at most " + std::to_string(kMaxPieces) + " pieces";
    // At the limit of 0.02 a cell side spans 200 grid steps, and the smallest random head radius,
    // 0.92 * 0.125 of it, still spans 23.
    if (KnobScale(o.board) < kSmallestCell) return "cells are too small: each side must be at least 0.02 units";
    return std::nullopt;
}

}  // namespace

std::variant<CutterOptions, cli::Exit> ParseOptions(const std::vector<std::string>& args) {
    CutterOptions o;
    CLI::App app("Cuts a picture board into interlocking jigsaw pieces and writes the board template.",
                 "jigsaw_cutter");
    cli::Prepare(app, "jigsaw_cutter " JIGSAW_VERSION);
    const auto path = cli::MaxLength(cli::kMaxPathLength);
    app.add_option("--cols", o.board.cols, "Pieces across")->required()->check(cli::Between(1, 1000));
    app.add_option("--rows", o.board.rows, "Pieces down")->required()->check(cli::Between(1, 1000));
    app.add_option("--width", o.board.width, "Board width in units")->required()->check(cli::PositiveUpTo(kMaxExtent));
    app.add_option("--height", o.board.height, "Board height in units")->required()->check(cli::PositiveUpTo(kMaxExtent));
    // The explicit type lets the signed 0 and the unsigned upper bound, the largest 32-bit value,
    // share one range.
    app.add_option("--seed", o.board.seed, "Seed of the knob shapes")
        ->required()
        ->check(cli::Between<std::uint32_t>(0, 4294967295u));
    app.add_option("--out", o.out, "Template file to write: binary, or JSON if it ends in .json")->type_name("FILE")->required()->check(path);
    app.add_option("--name", o.name, "Name of the template's root object")->type_name("NAME")->capture_default_str()->check(cli::MaxLength(256));
    app.add_flag("--stats", o.stats, "Print the template's size and per-piece counts");
    app.add_option("--preview", o.previewBoard, "Also draw the assembled board (PPM)")->type_name("FILE")->check(path);
    app.add_option("--preview-piece", o.previewPiece, "Also draw the middle piece, large (PPM)")->type_name("FILE")->check(path);
    app.add_option("--preview-spread", o.previewSpread, "Spread the board preview's pieces apart")
        ->capture_default_str()
        ->check(cli::Between(1.0, 3.0));
    app.add_option("--preview-height", o.previewHeight, "Height of the previews in pixels")
        ->capture_default_str()
        ->check(cli::Between(16, 4000));

    // Parsing comes first so that the combined rules work on values that have already passed their
    // own checks.
    if (auto exit = cli::Parse(app, args)) return *exit;
    if (auto mismatch = Mismatch(o)) return cli::UsageError(app, *mismatch);
    return o;
}

}  // namespace cutter
