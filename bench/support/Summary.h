#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// The usual console output, plus the results kept by benchmark name so a
// program can print ratios and goals once every benchmark has run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // CPU seconds per iteration of a finished benchmark ("BM_Draw/108").
    std::optional<double> CpuSeconds(const std::string& name) const;
    // A user counter of a finished benchmark, as printed.
    std::optional<double> Counter(const std::string& name, const std::string& counter) const;

private:
    std::map<std::string, Run> results;
};

// Runs a benchmark `times` times and reports the mean, median, spread and the
// fastest run; the summary uses the fastest, the least disturbed by whatever
// else the machine is doing.
// Use as ->Apply(Repeated<5>).
void Repeat(benchmark::internal::Benchmark* b, int times);
template <int Times>
void Repeated(benchmark::internal::Benchmark* b) {
    Repeat(b, Times);
}

// One line of the closing summary: "<label>: <value> <unit> (goal <= <goal>): met|MISSED".
void PrintGoal(const std::string& label, std::optional<double> value, const std::string& unit, double goal);
// A line without a goal.
void PrintValue(const std::string& label, std::optional<double> value, const std::string& unit);

// benchmark's main with the summary reporter; `summary` runs after the benchmarks.
int RunBenchmarks(int argc, char** argv, const std::function<void(const SummaryReporter&)>& summary);
