// Drawing one frame of the puzzle scene (a piece lifted over the board, the
// rest in the panel) into a 1280x720 offscreen target, against drawing the
// same picture once as a single full-screen textured quad into that target.
// The scene is also drawn one layer at a time, to show where a frame goes. The pieces are
// drawn from their sprites, made in the first frame.
//
// Every iteration draws the quad too (outside the timed part), so each ratio
// compares two draws made moments apart: on a shared machine the speed of the
// whole run drifts more than the ratio does.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SdlRenderBackend.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "puzzle/GameScene.h"
#include "support/BenchScene.h"
#include "support/PuzzlePlayer.h"
#include "support/Summary.h"
#include "support/ThreadClock.h"

using namespace eng;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// One target for every benchmark of the run.
SdlRenderBackend& Target() {
    static const auto backend = SdlRenderBackend::Offscreen(kWidth, kHeight);
    if (!backend) throw std::runtime_error("no offscreen target");
    return *backend;
}

// Lifts a panel piece and holds it over the board, so its shadow is drawn too.
void LiftPieceOverBoard(GameHarness& h) {
    PuzzlePlayer player(h);
    const Handle piece = player.PickablePanelPiece();
    if (!piece) throw std::runtime_error("no panel piece to lift");
    h.PointerDown(h.ScreenOf(piece->Position()));
    h.Step();
    h.PointerMove(h.ScreenOf({-2.0f, 0.5f, 0}));
    h.Step(12);
}

// Triangles the scene hands to the backend in one frame (shadows count twice; a piece drawn
// from its sprite is two, its mesh went into the sprite once).
double SceneTriangles(GameHarness& h) {
    size_t triangles = 0;
    h.World().Visit([&](SceneObject& o) {
        if (!o.ActiveInHierarchy() || o.PendingDestroy()) return;
        const auto* r = o.Get<MeshRenderer>();
        if (!r || !r->enabled || !r->mesh) return;
        triangles += (r->shadow ? 2 : 1) * (r->sprite ? 2 : r->mesh->indices.size() / 3);
    });
    return static_cast<double>(triangles);
}

// The puzzle's picture, as the pieces and the hint draw it.
const Texture& ScenePicture(GameHarness& h) {
    const auto& picture = h.Object("Hint").Get<MeshRenderer>()->material.mainTexture;
    if (!picture) throw std::runtime_error("the scene has no picture");
    return *picture;
}

// The picture once, stretched over the whole target.
void DrawQuad(SdlRenderBackend& target, const Texture& picture) {
    const float w = kWidth, h = kHeight;
    const std::array<Vertex2D, 4> quad{{{0, 0, 0, 1}, {w, 0, 1, 1}, {w, h, 1, 0}, {0, h, 0, 0}}};
    const std::array<int, 6> indices{0, 1, 2, 0, 2, 3};
    target.Begin({0, 0, 0, 1});
    target.DrawTriangles(&picture, quad, indices);
    target.End();
}

// Times the scene's frame; the quad drawn in between sets the yardstick.
void DrawAgainstQuad(benchmark::State& state, GameHarness& h) {
    SdlRenderBackend& target = Target();
    const Texture& picture = ScenePicture(h);
    SceneRenderer renderer;
    renderer.Draw(h.World(), target);  // uploads the picture and the text labels
    DrawQuad(target, picture);
    double quadMicros = 0;
    double sceneMicros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double t0 = ThreadCpuMicros();
        DrawQuad(target, picture);
        quadMicros += ThreadCpuMicros() - t0;
        state.ResumeTiming();
        const double t1 = ThreadCpuMicros();
        renderer.Draw(h.World(), target);
        sceneMicros += ThreadCpuMicros() - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["quad_ms"] = quadMicros / n / 1e3;
    state.counters["x_quad"] = quadMicros > 0 ? sceneMicros / quadMicros : 0;
    state.counters["draw_calls"] = target.DrawCallsLastFrame();
    state.counters["triangles"] = SceneTriangles(h);
}

void BM_DrawScene(benchmark::State& state) {
    auto h = StartPuzzle(static_cast<int>(state.range(0)));
    LiftPieceOverBoard(*h);
    DrawAgainstQuad(state, *h);
}

// Every other piece at home (each beside empty places: the most shadows cast at home), the rest
// in the panel.
void BM_DrawHalfAtHome(benchmark::State& state) {
    auto h = StartPuzzle(static_cast<int>(state.range(0)));
    auto& game = h->Logic<GameScene>();
    size_t i = 0;
    for (const Handle& piece : game.Pieces())
        if (i++ % 2 == 0) {
            piece->SetLocalScale(Vec3(1));
            piece->SetPosition(game.HomePositions().at(piece->Name()));
        }
    h->Step(2);
    DrawAgainstQuad(state, *h);
}

void BM_DrawSingleQuad(benchmark::State& state) {
    auto h = StartPuzzle(108);
    SdlRenderBackend& target = Target();
    const Texture& picture = ScenePicture(*h);
    DrawQuad(target, picture);  // uploads the picture
    for (auto _ : state) DrawQuad(target, picture);
    state.counters["draw_calls"] = target.DrawCallsLastFrame();
}

// What a layer is: the objects (with their children) it draws.
enum class Layer { Nothing, Background, Substrate, Hint, Panel, Interface, PiecesInView, PiecesOutOfView };

void SetDrawn(SceneObject& o, bool drawn) {
    if (auto* r = o.Get<MeshRenderer>()) r->enabled = drawn;
    if (auto* r = o.Get<UiImage>()) r->enabled = drawn;
    if (auto* r = o.Get<TextLabel>()) r->enabled = drawn;
    for (const auto& child : o.Children()) SetDrawn(*child, drawn);
}

bool InView(GameHarness& h, const SceneObject& piece) {
    const Vec2 s = h.ScreenOf(piece.Position());
    const float margin = 60;  // about a piece: a piece half in view counts as in view
    return s.x > -margin && s.x < kWidth + margin && s.y > -margin && s.y < kHeight + margin;
}

// Turns drawing off everywhere but in one layer (sliders have no switch and stay).
void ShowOnly(GameHarness& h, Layer layer) {
    h.World().Visit([](SceneObject& o) { SetDrawn(o, false); });
    auto show = [&](const char* name) { SetDrawn(h.Object(name), true); };
    switch (layer) {
        case Layer::Nothing: break;
        case Layer::Background: show("Background"); break;
        case Layer::Substrate: show("Substrance"); break;
        case Layer::Hint: show("Hint"); break;
        case Layer::Panel: show("Panel"); break;
        case Layer::Interface:
            for (const char* name : {"HUD", "Dialogs", "ScrollUp", "ScrollDown"}) show(name);
            break;
        case Layer::PiecesInView:
        case Layer::PiecesOutOfView:
            for (const auto& piece : h.Object("Board").Children())
                if (InView(h, *piece) == (layer == Layer::PiecesInView)) SetDrawn(*piece, true);
            break;
    }
}

void BM_DrawLayer(benchmark::State& state, Layer layer) {
    auto h = StartPuzzle(static_cast<int>(state.range(0)));
    LiftPieceOverBoard(*h);
    ShowOnly(*h, layer);
    DrawAgainstQuad(state, *h);
}

constexpr auto kUnit = benchmark::kMillisecond;

BENCHMARK(BM_DrawSingleQuad)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK(BM_DrawScene)->Arg(108)->Arg(1000)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK(BM_DrawHalfAtHome)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, Nothing, Layer::Nothing)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, Background, Layer::Background)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, Substrate, Layer::Substrate)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, Hint, Layer::Hint)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, Panel, Layer::Panel)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, Interface, Layer::Interface)->Arg(108)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, PiecesInView, Layer::PiecesInView)->Arg(108)->Arg(1000)->Unit(kUnit)->Apply(Repeated<3>);
BENCHMARK_CAPTURE(BM_DrawLayer, PiecesOutOfView, Layer::PiecesOutOfView)->Arg(108)->Arg(1000)->Unit(kUnit)->Apply(Repeated<3>);

std::optional<Spread> Ms(std::optional<Spread> seconds) { return Scaled(seconds, 1e3); }

void Summary(const SummaryReporter& r) {
    for (const char* pieces : {"108", "1000"}) {
        const std::string name = std::string("BM_DrawScene/") + pieces;
        PrintValue(std::string("scene frame, ") + pieces + " pieces", Ms(r.CpuSeconds(name)), "ms");
        PrintValue(std::string("single quad drawn alongside, ") + pieces + " pieces", r.Counter(name, "quad_ms"), "ms");
        PrintGoal(std::string("scene / single quad, ") + pieces + " pieces", r.Counter(name, "x_quad"), "x", 1.3);
        PrintValue(std::string("draw calls of the scene frame, ") + pieces + " pieces", r.Counter(name, "draw_calls"), "");
    }
    PrintValue("every other piece of 108 at home / single quad", r.Counter("BM_DrawHalfAtHome/108", "x_quad"), "x");
    PrintValue("single full-screen quad on its own", Ms(r.CpuSeconds("BM_DrawSingleQuad")), "ms");
    std::printf("  one layer at a time, in single quads:\n");
    for (const char* layer : {"Nothing/108", "Background/108", "Substrate/108", "Hint/108", "Panel/108", "Interface/108",
                              "PiecesInView/108", "PiecesOutOfView/108", "PiecesInView/1000", "PiecesOutOfView/1000"})
        PrintValue(std::string("    ") + layer, r.Counter(std::string("BM_DrawLayer/") + layer, "x_quad"), "x");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Summary); }
