#pragma once
#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A command line that ends the program before it runs: --help or --version
// (code 0, text for stdout) or a mistake (code 2, text for stderr).
struct Exit {
    int code = 0;
    std::string text;
};

constexpr int kUsageErrorCode = 2;

// What every program of ours does alike: --version prints `versionLine`, and an
// option given twice takes its last value.
void Prepare(CLI::App& app, const std::string& versionLine);

// Parses `args` (without the program's name) into the options of `app`;
// nothing when the program should go on.
std::optional<Exit> Parse(CLI::App& app, const std::vector<std::string>& args);

// A usage mistake found after parsing (options that do not fit together).
Exit UsageError(const CLI::App& app, const std::string& message);

// Prints the text where it belongs and gives the exit code.
int Report(const Exit& exit);

}  // namespace cli
