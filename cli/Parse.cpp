/*
 * Wraps CLI11 so that a command line yields either nothing (go on) or an Exit with a code and
 * text, which Report prints. Prepare comes before the program adds its options, since CLI11 copies
 * the option defaults into each option as it is added.
 */
#include "cli/Parse.h"

#include <cstdio>
#include <sstream>

namespace cli {

void Prepare(CLI::App& app, const std::string& versionLine) {
    app.set_version_flag("--version", versionLine, "Print the version and quit");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::optional<Exit> Parse(CLI::App& app, const std::vector<std::string>& args) {
    // CLI11 takes its vector last argument first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        // CLI11 throws for --help and --version too; their exit code 0 tells them from mistakes,
        // whose various codes all become kUsageErrorCode.
        if (code == 0) return Exit{0, out.str()};
        return Exit{kUsageErrorCode, app.get_name() + ": " + err.str()};
    }
}

Exit UsageError(const CLI::App& app, const std::string& message) {
    return Exit{kUsageErrorCode, app.get_name() + ": " + message + "\nRun with --help for more information.\n"};
}

int Report(const Exit& exit) {
    std::fputs(exit.text.c_str(), exit.code == 0 ? stdout : stderr);
    return exit.code;
}

}  // namespace cli
