/*
 * Renders the template document back into PPM images with a small software rasteriser, reading
 * geometry from the JSON rather than from the cutter's own structures. Each piece's vertices are
 * moved into pixel space by a view, then its triangles are filled with a procedural picture tinted
 * by the vertex colours. Drawing happens at three times the requested size, and writing averages
 * each 3 x 3 block into one pixel to smooth the edges. The board and single-piece previews share
 * this path and differ in their view and shift.
 */
#include "Preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "Geometry.h"

namespace cutter {
namespace {

using Rgb = std::array<double, 3>;

// Row 0 of `pixels` is the top of the image. Channels are fractions of full brightness and are
// clamped only when written.
struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Canvas(int w, int h, Rgb background)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, background) {}
};

// Scales and shifts without flipping: y still points up in pixel space, and FillTriangle turns it
// over when it stores a pixel.
struct View {
    Point origin;  // picture point at the canvas' bottom-left
    double pixelsPerUnit = 1;
    Point ToPixels(const Point& p) const { return (p - origin) * pixelsPerUnit; }
};

bool InBox(double u, double v, double u0, double v0, double u1, double v1) {
    return u >= u0 && u <= u1 && v >= v0 && v <= v1;
}

// Colour gradients, a grid, a ring in the middle and an "F" at the top-left (v = 0 is the top).
Rgb TestPattern(double u, double v) {
    Rgb c{0.35 + 0.6 * u, 0.35 + 0.6 * (1 - v), 0.85 - 0.5 * u};
    // Distance to the nearest of 16 by 12 grid lines, in cells: u = 0.25 gives 4, exactly on a
    // line, while u = 0.28 gives 4.48 and lies 0.48 away.
    const double gu = std::fabs(u * 16 - std::round(u * 16)), gv = std::fabs(v * 12 - std::round(v * 12));
    if (gu < 0.04 || gv < 0.04) c = {0.95, 0.95, 0.95};
    // The factors 4 and 3 make the ring round on a 4:3 board; on other proportions it appears
    // stretched.
    const double r = std::hypot((u - 0.5) * 4, (v - 0.5) * 3);
    if (std::fabs(r - 0.6) < 0.03) c = {0.8, 0.1, 0.1};
    // The letter has no symmetry, so a mirrored or turned picture shows at once. It is tested last
    // and covers the grid and gradients.
    const bool letterF = InBox(u, v, 0.06, 0.06, 0.09, 0.36) || InBox(u, v, 0.06, 0.06, 0.22, 0.1) ||
                         InBox(u, v, 0.06, 0.19, 0.17, 0.23);
    if (letterF) c = {0.05, 0.05, 0.05};
    return c;
}

struct ScreenVertex {
    Point at;
    double u, v;
    std::array<double, 4> color;
};

// Weights each corner by the area of the triangle opposite it. Dividing by the signed area cancels
// the winding, so clockwise and counter-clockwise triangles both fill; zero area is skipped
// because it would be a zero divisor. The bounding box is clamped to the canvas, which cuts off
// whatever lies outside.
void FillTriangle(Canvas& canvas, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
    const double area = Orient(a.at, b.at, c.at);
    if (area == 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.at.x, b.at.x, c.at.x}))));
    const int x1 =
        std::min(canvas.width - 1, static_cast<int>(std::ceil(std::max({a.at.x, b.at.x, c.at.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.at.y, b.at.y, c.at.y}))));
    const int y1 =
        std::min(canvas.height - 1, static_cast<int>(std::ceil(std::max({a.at.y, b.at.y, c.at.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Point p{x + 0.5, y + 0.5};
            const double wa = Orient(b.at, c.at, p) / area, wb = Orient(c.at, a.at, p) / area;
            const double wc = 1 - wa - wb;
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const Rgb tex = TestPattern(wa * a.u + wb * b.u + wc * c.u, wa * a.v + wb * b.v + wc * c.v);
            std::array<double, 4> m{};
            for (int k = 0; k < 4; ++k) m[k] = wa * a.color[k] + wb * b.color[k] + wc * c.color[k];
            // Flips y, as the image is stored top row first: on a canvas 300 high, y = 0 lands in
            // row 299.
            Rgb& dst = canvas.pixels[static_cast<size_t>(canvas.height - 1 - y) * canvas.width + x];
            // Ordinary alpha blending over what is already there: an alpha of 200/255 keeps about
            // 22% of the old colour.
            for (int k = 0; k < 3; ++k) dst[k] = tex[k] * m[k] * m[3] + dst[k] * (1 - m[3]);
        }
}

std::vector<double> Numbers(const Json& array) { return array.get<std::vector<double>>(); }

// Draws one piece; `shift` moves it in picture coordinates.
void DrawPiece(Canvas& canvas, const View& view, const Json& piece, const Point& shift) {
    // The arrays are flat: two numbers per vertex for positions and uvs, four for colours in 0 to
    // 255, three indices per triangle. The vertex count comes from the positions, so uvs and
    // colours must cover as many vertices.
    const Json& pos = piece.at("position");
    const Json& mesh = piece.at("parts").at(0).at("mesh");
    const auto positions = Numbers(mesh.at("positions"));
    const auto uvs = Numbers(mesh.at("uvs"));
    const auto colors = Numbers(mesh.at("colors"));
    const auto indices = mesh.at("indices").get<std::vector<int>>();
    std::vector<ScreenVertex> vertices(positions.size() / 2);
    for (size_t i = 0; i < vertices.size(); ++i) {
        // The turned board shows local x as -x.
        const Point picture{-(pos.at(0).get<double>() + positions[2 * i]),
                            pos.at(1).get<double>() + positions[2 * i + 1]};
        vertices[i] = {
            view.ToPixels(picture + shift),
            uvs[2 * i],
            uvs[2 * i + 1],
            {colors[4 * i] / 255, colors[4 * i + 1] / 255, colors[4 * i + 2] / 255, colors[4 * i + 3] / 255}};
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        FillTriangle(canvas, vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
}

// The reference points into `document`, which has to outlive it.
const Json& Pieces(const Json& document) { return document.at("objects").at(0).at("children"); }

// Integer division drops leftover canvas rows and columns that do not fill a whole block. Binary
// mode keeps pixel bytes equal to a newline from being translated on some platforms.
void WritePpm(const Canvas& canvas, int downsample, const std::string& path) {
    const int w = canvas.width / downsample, h = canvas.height / downsample;
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb sum{};
            for (int dy = 0; dy < downsample; ++dy)
                for (int dx = 0; dx < downsample; ++dx)
                    for (int k = 0; k < 3; ++k)
                        sum[k] += canvas.pixels[static_cast<size_t>(y * downsample + dy) * canvas.width +
                                                x * downsample + dx][k];
            // Adding 0.5 before the cast rounds to nearest: an average of 0.5 becomes 128.
            for (int k = 0; k < 3; ++k)
                out.put(
                    static_cast<char>(std::clamp(sum[k] / (downsample * downsample), 0.0, 1.0) * 255 + 0.5));
        }
}

constexpr Rgb kTable{0.16, 0.32, 0.22};
constexpr int kSupersample = 3;

}  // namespace

void WriteBoardPreview(const Json& document, double boardWidth, double boardHeight, int pixelsHigh,
                       double spread, const std::string& ppmPath) {
    // The margin grows with the spread to leave room for the shifted pieces. For a height of 10,
    // spread 1 gives a margin of 1.5 and a view 13 high; spread 1.5 gives 6.5 and 28.
    const double margin = 0.15 * boardHeight + (spread - 1) * boardHeight;
    const double unitsHigh = boardHeight * spread + 2 * margin;
    const double unitsWide = boardWidth * spread + 2 * margin;
    const double ppu = pixelsHigh * kSupersample / unitsHigh;
    Canvas canvas(static_cast<int>(unitsWide * ppu), static_cast<int>(unitsHigh * ppu), kTable);
    // Places picture point (0, 0) in the middle of the canvas, so piece positions are taken as
    // relative to the board's centre.
    const View view{{-unitsWide / 2, -unitsHigh / 2}, ppu};
    for (const Json& piece : Pieces(document)) {
        const Json& pos = piece.at("position");
        // x is negated as in DrawPiece, so the shift points the way the piece is shown. At spread
        // 1.5 a centre at (2, 1) moves by (1, 0.5) to (3, 1.5); the piece itself keeps its size.
        const Point centre{-pos.at(0).get<double>(), pos.at(1).get<double>()};
        DrawPiece(canvas, view, piece, centre * (spread - 1));
    }
    WritePpm(canvas, kSupersample, ppmPath);
}

// Draws the first piece with this name on a square canvas and throws if none matches.
void WritePiecePreview(const Json& document, const std::string& name, int pixelsHigh,
                       const std::string& ppmPath) {
    for (const Json& piece : Pieces(document)) {
        if (piece.at("name") != name) continue;
        const auto positions = Numbers(piece.at("parts").at(0).at("mesh").at("positions"));
        double extent = 0;
        for (double v : positions) extent = std::max(extent, std::fabs(v));
        // Positions are relative to the piece, so the largest absolute coordinate bounds it in
        // both axes. Half the view is 1.15 times that, leaving a border of at least 15% of the
        // extent; the extent must not be zero, as the scale divides by it.
        const double units = 2.3 * extent;
        const double ppu = pixelsHigh * kSupersample / units;
        Canvas canvas(static_cast<int>(units * ppu), static_cast<int>(units * ppu), kTable);
        const Json& pos = piece.at("position");
        const Point centre{-pos.at(0).get<double>(), pos.at(1).get<double>()};
        DrawPiece(canvas, View{centre - Point{units / 2, units / 2}, ppu}, piece, {0, 0});
        WritePpm(canvas, kSupersample, ppmPath);
        return;
    }
    throw std::runtime_error("no piece named " + name);
}

}  // namespace cutter
