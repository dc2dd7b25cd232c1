// The frame tick without drawing (input, behaviours, tasks, destroys) while a
// panel piece is dragged out over the panel's edge and back in and the panel
// is scrolled with the wheel, with the 108-piece board and a 1000-piece one.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "support/BenchScene.h"
#include "support/DragScrollCycle.h"
#include "support/Summary.h"

namespace {

// A fixed number of rounds: motion tasks that never end pile up round after
// round, so without a fixed length the numbers would depend on how long the
// library chose to run.
constexpr int kRounds = 30;

enum class Leftovers { Kept, Stopped };

// One iteration is one whole round of the cycle; planning it is not timed.
void FrameTick(benchmark::State& state, Leftovers leftovers) {
    const int pieces = static_cast<int>(state.range(0));
    auto h = StartPuzzle(pieces);
    DragScrollCycle cycle(*h);
    int64_t frames = 0;
    double cpuMicros = 0;
    double worst = 0;
    size_t leftover = 0;
    for (auto _ : state) {
        state.PauseTiming();
        leftover = std::max(leftover, cycle.RunningTasks());
        if (leftovers == Leftovers::Stopped) cycle.StopLeftoverTasks();
        if (!cycle.Plan()) {
            state.SkipWithError("no panel piece to pick");
            break;
        }
        state.ResumeTiming();
        frames += cycle.Run();
        cpuMicros += cycle.CpuMicros();
        worst = std::max(worst, cycle.WorstFrameMicros());
    }
    leftover = std::max(leftover, cycle.RunningTasks());
    if (!cycle.AllInPanel()) state.SkipWithError("a piece stayed out of the panel: the script went wrong");
    state.counters["frames_per_round"] = cycle.FramesPerCycle();
    // Thread CPU time of the frames alone, taken around each round.
    state.counters["us_per_frame"] = frames > 0 ? cpuMicros / static_cast<double>(frames) : 0;
    // Wall clock; the spikes sit in the frames where the piece leaves or enters the panel.
    state.counters["worst_frame_us"] = worst;
    // Tasks still running between rounds, when every motion should have ended.
    state.counters["leftover_tasks"] = static_cast<double>(leftover);
}

void BM_FrameTick(benchmark::State& state) { FrameTick(state, Leftovers::Kept); }
// The same with the tasks left over after each round ended between rounds
// (not timed): what the tick costs once motions always end.
void BM_FrameTickLeftoversStopped(benchmark::State& state) { FrameTick(state, Leftovers::Stopped); }

BENCHMARK(BM_FrameTick)->Arg(108)->Arg(1000)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->Apply(Repeated<5>);
BENCHMARK(BM_FrameTickLeftoversStopped)->Arg(108)->Arg(1000)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->Apply(Repeated<5>);

std::optional<Spread> Ms(std::optional<Spread> us) { return Scaled(us, 1e-3); }

void GoalsFor(const SummaryReporter& r, const std::string& bench, const std::string& label) {
    const auto small = r.Counter(bench + "/108", "us_per_frame");
    const auto large = r.Counter(bench + "/1000", "us_per_frame");
    PrintGoal("frame tick, 108 pieces" + label, Ms(small), "ms", 0.05);
    PrintGoal("frame tick, 1000 pieces" + label, Ms(large), "ms", 0.5);
    const auto growth = Scaled(Ratio(large, small), 108.0 / 1000.0);
    PrintGoal("growth 108 -> 1000 against linear (1 = linear)" + label, growth, "x", 1.0);
    PrintValue("tasks left running between rounds, 1000 pieces" + label,
               r.Counter(bench + "/1000", "leftover_tasks"), "");
}

void Summary(const SummaryReporter& r) {
    GoalsFor(r, "BM_FrameTick", "");
    GoalsFor(r, "BM_FrameTickLeftoversStopped", " [leftovers stopped]");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Summary); }
