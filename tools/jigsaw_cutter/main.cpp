// Cuts a picture board into interlocking jigsaw pieces and writes the engine
// template (see TemplateJson.h), in the engine's binary form unless the output
// is a .json file; run by the build for each board size.
#include <cstdio>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "Board.h"
#include "FileOutput.h"
#include "Options.h"
#include "PieceMesh.h"
#include "Preview.h"
#include "TemplateBinary.h"
#include "TemplateJson.h"

namespace {

using namespace cutter;

// The knob scale is worked out once from the layout and passed to each piece. Meshes keep the
// order CutBoard gives, which is also the order of the children in the template.
std::vector<PieceMesh> BuildMeshes(const BoardLayout& layout) {
    const double scale = KnobScale(layout);
    std::vector<PieceMesh> meshes;
    for (const PieceOutline& outline : CutBoard(layout)) meshes.push_back(BuildPieceMesh(outline, scale));
    return meshes;
}

void PrintStats(const std::vector<PieceMesh>& meshes, size_t bytes) {
    size_t vertices = 0, triangles = 0, outline = 0, curves = 0;
    for (const PieceMesh& m : meshes) {
        vertices += m.positions.size();
        triangles += m.triangles.size();
        curves += m.curves.size();
    }
    // Outline points are recognised by colour alone: a vertex counts when it has the default
    // BandLook edge colour.
    for (const PieceMesh& m : meshes)
        for (const Rgba& c : m.colors) outline += c == BandLook{}.edgeColor;
    // A double, so the averages keep their fraction; with no pieces they come out as NaN instead
    // of an integer division by zero.
    const double n = static_cast<double>(meshes.size());
    std::printf(
        "%zu pieces, %zu bytes; per piece: %.1f outline points, %.1f vertices, %.1f triangles, %.1f outline "
        "curves\n",
        meshes.size(), bytes, outline / n, vertices / n, triangles / n, curves / n);
}

// Case-sensitive, so "a.JSON" selects the binary form. The size test comes first because the
// subtraction would wrap for a path shorter than five characters.
bool WantsJson(const std::string& path) {
    const std::string json = ".json";
    return path.size() >= json.size() && path.compare(path.size() - json.size(), json.size(), json) == 0;
}

int Run(const CutterOptions& options) {
    const std::vector<PieceMesh> meshes = BuildMeshes(options.board);
    const Json document = BoardTemplate(options.board, options.name, meshes);
    // The whole output is built before the file is written, so a document the binary form cannot
    // hold throws before options.out is touched.
    const std::string text = WantsJson(options.out) ? document.dump() : BinaryTemplate(document);
    WriteFileAtomically(options.out, text);
    if (options.stats) PrintStats(meshes, text.size());
    if (!options.previewBoard.empty())
        WriteBoardPreview(document, options.board.width, options.board.height, options.previewHeight,
                          options.previewSpread, options.previewBoard);
    // Integer division picks the middle piece: a 5 by 4 board gives Piece_2_2.
    if (!options.previewPiece.empty())
        WritePiecePreview(document, PieceName(options.board.cols / 2, options.board.rows / 2),
                          options.previewHeight, options.previewPiece);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* exit = std::get_if<cli::Exit>(&parsed)) return cli::Report(*exit);
    try {
        // Errors thrown while cutting or writing, such as the std::logic_error from Steps, end in
        // the handler below and exit code 1.
        return Run(std::get<CutterOptions>(parsed));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jigsaw_cutter: error: %s\n", e.what());
        return 1;
    }
}
