#include "support/Summary.h"

#include <algorithm>
#include <cstdio>

namespace {

// The name without the run settings ("/iterations:30", "/repeats:5", ...), so
// lookups do not depend on how a benchmark was told to run.
std::string PlainName(const benchmark::BenchmarkReporter::Run& run) {
    const auto& n = run.run_name;
    return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
}

}  // namespace

void Repeat(benchmark::internal::Benchmark* b, int times) {
    b->Repetitions(times)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); });
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With repetitions the fastest run stands for the benchmark; otherwise the single run.
        const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !fastest)) continue;
        const std::string name = PlainName(run);
        if (fastest || !results.count(name)) results.insert_or_assign(name, run);
    }
}

std::optional<double> SummaryReporter::CpuSeconds(const std::string& name) const {
    const auto it = results.find(name);
    if (it == results.end()) return std::nullopt;
    return it->second.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(it->second.time_unit);
}

std::optional<double> SummaryReporter::Counter(const std::string& name, const std::string& counter) const {
    const auto it = results.find(name);
    if (it == results.end()) return std::nullopt;
    const auto c = it->second.counters.find(counter);
    if (c == it->second.counters.end()) return std::nullopt;
    return c->second.value;
}

void PrintValue(const std::string& label, std::optional<double> value, const std::string& unit) {
    if (!value) {
        std::printf("  %-44s not run\n", label.c_str());
        return;
    }
    std::printf("  %-44s %10.3f %s\n", label.c_str(), *value, unit.c_str());
}

void PrintGoal(const std::string& label, std::optional<double> value, const std::string& unit, double goal) {
    if (!value) {
        std::printf("  %-44s not run (goal <= %g %s)\n", label.c_str(), goal, unit.c_str());
        return;
    }
    std::printf("  %-44s %10.3f %-6s (goal <= %g): %s\n", label.c_str(), *value, unit.c_str(), goal,
                *value <= goal ? "met" : "MISSED");
}

int RunBenchmarks(int argc, char** argv, const std::function<void(const SummaryReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    std::printf("\nSummary (single-threaded CPU time; the fastest of the repetitions):\n");
    summary(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
