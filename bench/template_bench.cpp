// Loading a board template: the first, cold load (find, read, parse the JSON,
// build the prototypes, instantiate) and the warm instantiate of a cached
// template. The cold load is also taken apart step by step, to show where its
// time goes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/resources/Prototype.h"
#include "platform/resources/Resources.h"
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
    const auto file = Resources::FindFile(path, {".json"});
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

// The cold load's steps, each on its own.
void BM_TemplateReadFile(benchmark::State& state, const std::string& path) {
    Ready();
    const std::string file = TemplateFile(path);
    for (auto _ : state) {
        auto text = files::ReadText(file);
        benchmark::DoNotOptimize(text);
    }
}

void BM_TemplateParseJson(benchmark::State& state, const std::string& path) {
    Ready();
    const auto text = files::ReadText(TemplateFile(path));
    for (auto _ : state) {
        auto document = nlohmann::json::parse(*text, nullptr, false);
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = nullptr;
        state.ResumeTiming();
    }
}

void BM_TemplateBuildPrototypes(benchmark::State& state, const std::string& path) {
    Ready();
    const std::string file = TemplateFile(path);
    const auto document = nlohmann::json::parse(*files::ReadText(file));
    for (auto _ : state) {
        auto prototypes = ParsePrototypes(document, file);
        benchmark::DoNotOptimize(prototypes);
        state.PauseTiming();
        prototypes.clear();
        state.ResumeTiming();
    }
}

constexpr auto kUnit = benchmark::kMillisecond;

BENCHMARK_CAPTURE(BM_TemplateColdLoad, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateWarmInstantiate, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateReadFile, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateParseJson, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateBuildPrototypes, Puzzle108, std::string("Prefabs/Puzzle108"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateColdLoad, Puzzle1000, std::string("Prefabs/Puzzle1000"))->Unit(kUnit)->Apply(Repeated<5>);
BENCHMARK_CAPTURE(BM_TemplateWarmInstantiate, Puzzle1000, std::string("Prefabs/Puzzle1000"))->Unit(kUnit)->Apply(Repeated<5>);

void Summary(const SummaryReporter& r) {
    auto ms = [&](const std::string& name) { return Scaled(r.CpuSeconds(name), 1e3); };
    PrintGoal("cold load + instantiate, 108 pieces", ms("BM_TemplateColdLoad/Puzzle108"), "ms", 5);
    PrintGoal("warm instantiate, 108 pieces", ms("BM_TemplateWarmInstantiate/Puzzle108"), "ms", 5);
    PrintValue("  of the cold load: read the file", ms("BM_TemplateReadFile/Puzzle108"), "ms");
    PrintValue("  of the cold load: parse the JSON", ms("BM_TemplateParseJson/Puzzle108"), "ms");
    PrintValue("  of the cold load: build the prototypes", ms("BM_TemplateBuildPrototypes/Puzzle108"), "ms");
    PrintValue("cold load + instantiate, 1000 pieces", ms("BM_TemplateColdLoad/Puzzle1000"), "ms");
    PrintValue("warm instantiate, 1000 pieces", ms("BM_TemplateWarmInstantiate/Puzzle1000"), "ms");
}

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, Summary); }
