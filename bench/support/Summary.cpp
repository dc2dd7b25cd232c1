/*
 * Collects benchmark results while they are printed and turns them into summary lines. Repeat
 * makes the library report aggregates, ReportRuns files each run under its plain name, and Figure
 * later builds a Spread from what was filed. A figure that can't be built travels as an empty
 * optional through Ratio and Scaled to the printers, which write "not run" in its place.
 */
#include "support/Summary.h"

#include <algorithm>
#include <cstdio>

namespace {

// The name without the run settings ("/iterations:30", "/repeats:5", ...), so
// lookups do not depend on how a benchmark was told to run.
std::string PlainName(const benchmark::BenchmarkReporter::Run& run) {
    // For example, function "BM_Draw" with args "108" gives "BM_Draw/108", and without args just
    // "BM_Draw".
    const auto& n = run.run_name;
    return n.args.empty() ? n.function_name : n.function_name + "/" + n.args;
}

std::string Range(const Spread& s) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.3f-%.3f)", s.min, s.max);
    return text;
}

}  // namespace

Spread Spread::Scaled(double factor) const { return {median * factor, min * factor, max * factor}; }

std::optional<Spread> Scaled(std::optional<Spread> figure, double factor) {
    if (!figure) return std::nullopt;
    return figure->Scaled(factor);
}

std::optional<Spread> Ratio(std::optional<Spread> a, std::optional<Spread> b) {
    // Every part of b is a divisor, so all three must be above zero. With a = 10 (8-12) and b = 5
    // (4-6) the result is 2 (1.333-3).
    if (!a || !b || b->median <= 0 || b->min <= 0 || b->max <= 0) return std::nullopt;
    return Spread{a->median / b->median, a->min / b->max, a->max / b->min};
}

void Repeat(benchmark::internal::Benchmark* b, int times) {
    // The names "min" and "max" given here are the ones ReportRuns matches; rename one and the
    // summary loses its range.
    b->Repetitions(times)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min",
                            [](const std::vector<double>& v) {
                                return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
                            })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        });
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A failed run is not filed, so its numbers can't reach the summary.
        if (run.error_occurred) continue;
        Runs& kept = results[PlainName(run)];
        if (run.run_type != Run::RT_Aggregate) {
            // Of several plain runs under one name the first is kept, whereas a later aggregate
            // replaces an earlier one.
            if (!kept.single) kept.single = run;
        } else if (run.aggregate_name == "median") {
            kept.median = run;
        } else if (run.aggregate_name == "min") {
            kept.min = run;
        } else if (run.aggregate_name == "max") {
            kept.max = run;
        }
    }
}

template <typename Value>
std::optional<Spread> SummaryReporter::Figure(const std::string& name, Value value) const {
    const auto it = results.find(name);
    if (it == results.end()) return std::nullopt;
    const Runs& r = it->second;
    // The aggregates win only when all three are there; otherwise the single run stands in, with a
    // range of zero width.
    if (r.median && r.min && r.max) {
        const auto median = value(*r.median), min = value(*r.min), max = value(*r.max);
        if (!median || !min || !max) return std::nullopt;
        return Spread{*median, *min, *max};
    }
    if (!r.single) return std::nullopt;
    const auto only = value(*r.single);
    if (!only) return std::nullopt;
    return Spread{*only, *only, *only};
}

std::optional<Spread> SummaryReporter::CpuSeconds(const std::string& name) const {
    return Figure(name, [](const Run& run) -> std::optional<double> {
        // The adjusted time is per iteration in the benchmark's own unit, so 2.5 ms divided by
        // 1000 gives 0.0025 s.
        return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    });
}

std::optional<Spread> SummaryReporter::Counter(const std::string& name, const std::string& counter) const {
    return Figure(name, [&](const Run& run) -> std::optional<double> {
        const auto c = run.counters.find(counter);
        if (c == run.counters.end()) return std::nullopt;
        return c->second.value;
    });
}

void PrintValue(const std::string& label, std::optional<Spread> value, const std::string& unit) {
    if (!value) {
        std::printf("  %-44s not run\n", label.c_str());
        return;
    }
    std::printf("  %-44s %10.3f %-6s %s\n", label.c_str(), value->median, unit.c_str(), Range(*value).c_str());
}

void PrintGoal(const std::string& label, std::optional<Spread> value, const std::string& unit, double goal) {
    if (!value) {
        std::printf("  %-44s not run (goal <= %g %s)\n", label.c_str(), goal, unit.c_str());
        return;
    }
    // The goal is an upper limit and reaching it exactly counts as met: 1.2 against 1.2 passes,
    // even if the max is higher.
    std::printf("  %-44s %10.3f %-6s %s (goal <= %g): %s\n", label.c_str(), value->median, unit.c_str(),
                Range(*value).c_str(), goal, value->median <= goal ? "met" : "MISSED");
}

int RunBenchmarks(int argc, char** argv, const std::function<void(const SummaryReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with 1 before any benchmark has run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    std::printf("\nSummary (the median of the repetitions, their min-max in brackets; goals judged on the median):\n");
    // The lookups find results only now, after the reporter has seen the runs.
    summary(reporter);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
