// Loading a board template: the first, cold load (find, read, decode the
// binary template, build the objects) and the warm instantiate of a cached
// template. The cold load is also taken apart step by step, and set beside the
// yardstick of reading the file and beside the same board in JSON, the form
// the templates had before.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/resources/BinaryTemplate.h"
#include "common/BinaryTemplateFormat.h"
#include "platform/resources/Prototype.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateFile.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/Files.h"
#include "support/BenchScene.h"
#include "support/Summary.h"

using namespace eng;

namespace {

// Types registered, fonts and resource roots set, as in the running game.
void Ready() {
    UseBenchResources();
    static GameHarness harness;
}

std::string TemplateFile(const std::string& path) {
    const auto file = Resources::FindFile(path, {common::binary_template::kExtension});
    if (!file) throw ResourceError(path + " is not in the resources; build the board templates first");
    return *file;
}

void BM_TemplateColdLoad(benchmark::State& state, const std::string& path) {
    Ready();
    for (auto _ : state) {
        state.PauseTiming();
        Resources::ClearCache();
        state.ResumeTiming();
        auto board = Resources::Instantiate(path);
        benchmark::DoNotOptimize(board.get());
        state.PauseTiming();
        board.reset();  // destroying the board is not part of loading it
        state.ResumeTiming();
    }
}

void BM_TemplateWarmInstantiate(benchmark::State& state, const std::string& path) {
    Ready();
    Resources::Instantiate(path);  // fills the cache
    for (auto _ : state) {
        auto board = Resources::Instantiate(path);
        benchmark::DoNotOptimize(board.get());
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
    }
}

// The cold load's steps, each on its own. Reading the file is the yardstick:
// no load can be faster than that.
void ReadEach(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        auto bytes = files::ReadAll(file);
        if (!bytes) state.SkipWithError(("cannot read " + file).c_str());
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_TemplateReadFile(benchmark::State& state, const std::string& path) {
    Ready();
    ReadEach(state, TemplateFile(path));
}

void BM_TemplateJsonReadFile(benchmark::State& state, const std::string& file) {
    Ready();
    ReadEach(state, file);
}

void BM_TemplateDecode(benchmark::State& state, const std::string& path) {
    Ready();
    const std::string file = TemplateFile(path);
    const auto bytes = files::ReadAll(file);
    for (auto _ : state) {
        auto prototypes = ReadBinaryTemplate(*bytes, file);
        benchmark::DoNotOptimize(prototypes);
        state.PauseTiming();
        prototypes.clear();
        state.ResumeTiming();
    }
}

// The same board cut into JSON: read, parse, build the prototypes, instantiate.
void BM_TemplateJsonColdLoad(benchmark::State& state, const std::string& file) {
    Ready();
    for (auto _ : state) {
        const auto bytes = files::ReadAll(file);
        if (!bytes) state.SkipWithError(("cannot read " + file).c_str());
        auto prototypes = ReadTemplateFile(*bytes, file);
        auto board = Build(prototypes.front());
        benchmark::DoNotOptimize(board.get());
        state.PauseTiming();
        board.reset();
        prototypes.clear();
        state.ResumeTiming();
    }
}

constexpr auto kUnit = benchmark::kMillisecond;
const std::string kJson108 = JIGSAW_BENCH_JSON_BOARD;

BENCHMARK_CAPTURE(BM_TemplateColdLoad, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateWarmInstantiate, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateReadFile, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateDecode, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateJsonColdLoad, Puzzle108, kJson108)->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateJsonReadFile, Puzzle108, kJson108)->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateColdLoad, Puzzle1000, std::string("Prefabs/Puzzle1000"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateWarmInstantiate, Puzzle1000, std::string("Prefabs/Puzzle1000"))->Unit(kUnit)->Apply(Repeated<5>);

void Summary(const SummaryReporter& r) {
    auto ms = [&](const std::string& name) { return Scaled(r.CpuSeconds(name), 1e3); };
    const auto cold = ms("BM_TemplateColdLoad/Puzzle108");
    const auto read = ms("BM_TemplateReadFile/Puzzle108");
    PrintGoal("cold load + instantiate, 108 pieces", cold, "ms", 5);
    PrintValue("  of it: read the file (the yardstick)", read, "ms");
    PrintValue("  of it: decode the binary template", ms("BM_TemplateDecode/Puzzle108"), "ms");
    PrintValue("  cold load / reading the file", Ratio(cold, read), "x");
    PrintGoal("warm instantiate, 108 pieces", ms("BM_TemplateWarmInstantiate/Puzzle108"), "ms", 5);
    PrintValue("the same board in JSON: cold load", ms("BM_TemplateJsonColdLoad/Puzzle108"), "ms");
    PrintValue("  reading the JSON file", ms("BM_TemplateJsonReadFile/Puzzle108"), "ms");
    PrintValue("cold load + instantiate, 1000 pieces", ms("BM_TemplateColdLoad/Puzzle1000"), "ms");
    PrintValue("warm instantiate, 1000 pieces", ms("BM_TemplateWarmInstantiate/Puzzle1000"), "ms");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Summary); }
