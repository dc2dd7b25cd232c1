#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// One figure over the repetitions of a benchmark: the median, and the range
// the repetitions spanned. A benchmark run once has all three equal.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;

    Spread Scaled(double factor) const;
};

// a / b with the widest range the two allow (a's least over b's most, a's most
// over b's least), for ratios of two benchmarks run apart.
std::optional<Spread> Ratio(std::optional<Spread> a, std::optional<Spread> b);
// The figure times `factor` (a unit change), or nothing.
std::optional<Spread> Scaled(std::optional<Spread> figure, double factor);

// The usual console output, plus the results kept by benchmark name so a
// program can print ratios and goals once every benchmark has run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // CPU seconds per iteration of a finished benchmark ("BM_Draw/108").
    std::optional<Spread> CpuSeconds(const std::string& name) const;
    // A user counter of a finished benchmark, as printed.
    std::optional<Spread> Counter(const std::string& name, const std::string& counter) const;

private:
    struct Runs {
        std::optional<Run> single, median, min, max;
    };
    template <typename Value>
    std::optional<Spread> Figure(const std::string& name, Value value) const;

    std::map<std::string, Runs> results;
};

// Runs a benchmark `times` times and reports the mean, median, spread, min and
// max; the summary gives the median with the min-max range.
// Use as ->Apply(Repeated<5>).
void Repeat(benchmark::internal::Benchmark* b, int times);
template <int Times>
void Repeated(benchmark::internal::Benchmark* b) {
    Repeat(b, Times);
}

// One line of the closing summary:
// "<label>: <median> <unit> (<min>-<max>) (goal <= <goal>): met|MISSED", judged on the median.
void PrintGoal(const std::string& label, std::optional<Spread> value, const std::string& unit, double goal);
// A line without a goal.
void PrintValue(const std::string& label, std::optional<Spread> value, const std::string& unit);

// benchmark's main with the summary reporter; `summary` runs after the benchmarks.
int RunBenchmarks(int argc, char** argv, const std::function<void(const SummaryReporter&)>& summary);
