// A frame of the game in a real window while a piece is dragged over the board and the tray
// scrolls: the real engine, scene and renderer (SDL's default, or the software one with
// SDL_RENDER_DRIVER=software), vsync off unless SDL_RENDER_VSYNC says otherwise, 108 pieces and
// a 1920x1080 picture, in a 1280x720 window. The yardstick is one_quad, measured the same way.
// Each timed frame is Engine::Frame with its draw and present, wall clock; only frames that
// drew count (all of them do while the piece or the tray moves).
//
//   window_frame [FRAMES]  prints: frame_ms MEDIAN MIN MAX FRAMES RENDERER CPU_MS_PER_FRAME
// (as one_quad does: wall clock per frame, then CPU time per frame of the whole process).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plain/ProcessCpu.h"
#include "platform/app/SdlWindow.h"
#include "platform/render/SdlRenderBackend.h"
#include "puzzle/GameScene.h"
#include "support/BenchScene.h"
#include "support/PuzzlePlayer.h"

using namespace eng;

namespace {

constexpr int kDragFrames = 60;    // the piece goes round an ellipse over the board
constexpr int kSettleFrames = 20;  // after the drop, not timed
constexpr int kScrollFrames = 30;  // the wheel over the tray, down and back up

class Timer {
public:
    explicit Timer(GameHarness& harness) : h(harness) {}
    // One frame of the game; kept if it drew and `timed`.
    void Frame(bool timed) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        const double cpuStart = ProcessCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        h.Step();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        if (!timed || !h.FrameDrawn()) return;
        times.push_back(took.count());
        cpu += ProcessCpuMilliseconds() - cpuStart;
    }
    std::vector<double> times;
    double cpu = 0;

private:
    GameHarness& h;
};

void DragRound(GameHarness& h, PuzzlePlayer& player, Timer& timer, bool timed) {
    const Handle piece = player.PickablePanelPiece();
    if (!piece) return;
    h.PointerDown(h.ScreenOf(piece->Position()));
    timer.Frame(false);
    Vec2 at{0, 0};
    for (int i = 0; i < kDragFrames; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kDragFrames;
        at = {560 + 220 * std::cos(a), 360 + 140 * std::sin(a)};
        h.PointerMove(at);
        timer.Frame(timed);
    }
    h.PointerUp(at);
    for (int i = 0; i < kSettleFrames; ++i) timer.Frame(false);
}

void ScrollRound(GameHarness& h, Timer& timer, bool timed) {
    const Vec2 overTray = h.ScreenOf({h.Logic<GameScene>().PanelColumnX(), 0, 0});
    h.PointerMove(overTray);
    for (int i = 0; i < kScrollFrames; ++i) {
        h.Wheel(i < kScrollFrames / 2 ? -0.5f : 0.5f);
        timer.Frame(timed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int wanted = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the environment's SDL_RENDER_VSYNC still wins
    auto window = SdlWindow::Create("window_frame", 1280, 720);
    auto backend = window ? SdlRenderBackend::ForWindow(window->Handle()) : nullptr;
    if (!backend) {
        std::fprintf(stderr, "window_frame: no window or renderer\n");
        return 1;
    }
    auto h = StartPuzzle(108);
    h->Engine().SetBackend(backend.get());
    PuzzlePlayer player(*h);
    Timer timer(*h);
    // A round untimed first: pictures and labels uploaded, the layer made.
    DragRound(*h, player, timer, false);
    ScrollRound(*h, timer, false);
    while (static_cast<int>(timer.times.size()) < wanted) {
        const size_t before = timer.times.size();
        DragRound(*h, player, timer, true);
        ScrollRound(*h, timer, true);
        if (timer.times.size() == before) {
            std::fprintf(stderr, "window_frame: the script no longer moves anything\n");
            return 1;
        }
    }
    auto& times = timer.times;
    std::sort(times.begin(), times.end());
    std::printf("frame_ms %.3f %.3f %.3f %zu %s %.3f\n", times[times.size() / 2], times.front(), times.back(),
                times.size(), backend->RendererName().c_str(), timer.cpu / static_cast<double>(times.size()));
    h->Engine().SetBackend(nullptr);
    return 0;
}
