// The puzzle's picture as the player sees it, for bench/picture_quality.sh to measure against a
// direct good downscale of the picture: the game played headless into an offscreen target of a
// screen's size, the frames saved as PNG files with where their parts lie.
//
//   picture_quality PICTURE WIDTHxHEIGHT PIECES OUTDIR
//
// OUTDIR/cached.jpg (the picture as the game keeps it), OUTDIR/tray.png (the start: pieces in
// the tray), OUTDIR/board.png (finished, the dialog and the top bar hidden so the whole board
// shows), and OUTDIR/parts.txt: one line per part,
//   board X Y W H                  the finished board's pixels (rows from the top)
//   tray X Y W H U0 V0 U1 V1       the middle of a tray piece and the part of the picture in it
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "config/PictureCache.h"
#include "platform/image/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Files.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/BenchScene.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

struct Screen2 {
    int w, h;
};

void Save(GameHarness& h, SdlRenderBackend& backend, const std::string& path) {
    h.Engine().SetBackend(&backend);
    h.Engine().RequestRedraw();
    h.Step(1, 0);
    h.Engine().SetBackend(nullptr);
    if (!backend.SavePng(path)) throw std::runtime_error("can't write " + path);
}

// A piece's screen box, whole pixels inside, rows from the top.
struct Box {
    int x, y, w, h;
};

// The middle of a tray piece's cell, clear of its knobs, holes and bevel, and the part of the
// picture it shows (u, v from the picture's top left).
bool TrayPart(GameHarness& h, const Handle& piece, int screenH, Box& box, double uv[4]) {
    const auto* r = piece->Get<MeshRenderer>();
    const Camera* cam = Camera::Main();
    if (!r || !r->mesh || !cam) return false;
    std::vector<Vertex2D> v;
    const Mat4 m = piece->LocalToWorld();
    for (size_t i = 0; i < r->mesh->positions.size(); ++i) {
        const Vec3 s = cam->WorldToScreen(Vec3(m * Vec4(r->mesh->positions[i], 1)));
        const Vec2 t = r->material.uvMin + r->mesh->uvs[i] * (r->material.uvMax - r->material.uvMin);
        v.push_back({s.x, s.y, t.x, t.y});
    }
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex2D& p : v) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    const Vec2 c = h.ScreenOf(piece->Position());
    const float half = 0.12f * std::min(maxX - minX, maxY - minY);
    box = {static_cast<int>(std::ceil(c.x - half)), screenH - static_cast<int>(std::floor(c.y + half)),
           static_cast<int>(2 * half), static_cast<int>(2 * half)};
    if (box.w < 6) return false;
    // uv at the box's corners, from the mesh's own mapping (screen x -> u, screen y -> v).
    size_t a = 0, b = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        if (v[i].x - v[a].x > v[b].x - v[a].x) b = i;
    }
    size_t cy = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (std::abs(v[i].y - v[a].y) > std::abs(v[cy].y - v[a].y)) cy = i;
    const double du = (v[b].u - v[a].u) / (v[b].x - v[a].x), dv = (v[cy].v - v[a].v) / (v[cy].y - v[a].y);
    const double top = screenH - box.y, left = box.x;
    uv[0] = v[a].u + (left - v[a].x) * du;
    uv[2] = v[a].u + (left + box.w - v[a].x) * du;
    uv[1] = v[a].v + (top - v[a].y) * dv;
    uv[3] = v[a].v + (top - box.h - v[a].y) * dv;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: picture_quality PICTURE WIDTHxHEIGHT PIECES OUTDIR\n");
        return 2;
    }
    Screen2 screen{};
    if (std::sscanf(argv[2], "%dx%d", &screen.w, &screen.h) != 2) return 2;
    const int pieces = std::stoi(argv[3]);
    const std::string out = argv[4];
    UseBenchResources();
    GameHarness h(screen.w, screen.h);
    auto backend = SdlRenderBackend::Offscreen(screen.w, screen.h);
    if (!backend) return 1;
    const auto bytes = files::ReadAll(argv[1]);
    if (!bytes || !DecodeImage(*bytes)) {
        std::fprintf(stderr, "picture_quality: %s does not decode\n", argv[1]);
        return 1;
    }
    // The picture as the game keeps it (a JPEG in its cache): the yardstick is made from it too.
    const std::string key = h.CacheOwnPicture(pieces, argv[1]);
    const auto cached = files::ReadAll(PictureCachePath(key));
    if (!cached || !files::WriteAllAtomic(out + "/cached.jpg", *cached)) return 1;
    h.Load("GameScene");
    h.Step();
    h.Object("TimeLabel").Get<TextLabel>()->enabled = false;
    std::ofstream parts(out + "/parts.txt");

    Save(h, *backend, out + "/tray.png");
    GameScene& game = h.Logic<GameScene>();
    const float panelLeft = game.PanelLeftEdge();
    for (const Handle& piece : game.Pieces()) {
        const Vec2 at = h.ScreenOf(piece->Position());
        if (piece->Position().x < panelLeft || at.y < 0.15f * screen.h || at.y > 0.85f * screen.h) continue;
        Box box{};
        double uv[4];
        if (!TrayPart(h, piece, screen.h, box, uv)) continue;
        parts << "tray " << box.x << " " << box.y << " " << box.w << " " << box.h << " " << uv[0] << " " << uv[1] << " "
              << uv[2] << " " << uv[3] << "\n";
    }

    PuzzlePlayer player(h);
    if (!player.Solve()) throw std::runtime_error("the puzzle did not solve");
    // Past the grown board and the seams' fade; the dialog and the top bar would cover some of it.
    h.StepSeconds(1.5f);
    h.Object("FinishDialog").SetActive(false);
    h.Object("TopBar").SetActive(false);
    Save(h, *backend, out + "/board.png");

    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Handle& piece : game.Pieces()) {
        const Bounds b = piece->Get<MeshRenderer>()->WorldBounds();
        for (const Vec3& corner : {b.min, b.max}) {
            const Vec2 s = h.ScreenOf(corner);
            minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        }
    }
    const int x0 = static_cast<int>(std::ceil(minX - 0.01f)), x1 = static_cast<int>(std::floor(maxX + 0.01f));
    const int top = screen.h - static_cast<int>(std::floor(maxY + 0.01f)), bottom = screen.h - static_cast<int>(std::ceil(minY - 0.01f));
    // The game's own picture for the finished board, as a PPM file.
    if (const auto* hint = h.Object("Hint").Get<MeshRenderer>(); hint && hint->material.mainTexture) {
        const Texture& t = *hint->material.mainTexture;
        std::ofstream ppm(out + "/picture.ppm", std::ios::binary);
        ppm << "P6\n" << t.Width() << " " << t.Height() << "\n255\n";
        for (size_t i = 0; i + 3 < t.Pixels().size(); i += 4) ppm.write(reinterpret_cast<const char*>(&t.Pixels()[i]), 3);
    }
    parts << "board " << x0 << " " << top << " " << x1 - x0 << " " << bottom - top << "\n";
    std::printf("board %dx%d at %d,%d (exact %.3f..%.3f x %.3f..%.3f)\n", x1 - x0, bottom - top, x0, top, minX, maxX, minY, maxY);
    return 0;
}
