/*
 * Turns the program's arguments and three environment variables into a GameCommand. Defaults go in
 * first, then each option is bound to a field of the command or to a local, together with its
 * checks. cli::Parse fills them in, and whatever it returns to end the run is passed straight to
 * the caller. The window size is the exception: it is read as text and split into width and height
 * after parsing.
 */
#include "app/CommandLine.h"

#include <optional>
#include <utility>

#include "cli/Validators.h"
#include "config/Endpoints.h"
#include "config/Settings.h"

#ifndef JIGSAW_VERSION
// Has to be a string literal, because it is joined to "jigsaw " by literal concatenation below.
#define JIGSAW_VERSION "0.0.0"
#endif

namespace {

// Both side limits are inclusive: 64 and 8192 pass, 63 and 8193 do not.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 8192;
constexpr int kMaxFrames = 10'000'000;
constexpr std::size_t kMaxSceneName = 64;

// Text that gives no number and a number out of range both come back as nullopt, so callers have
// one failure to handle.
std::optional<int> ParseSide(std::string_view text) {
    const auto value = cli::ReadNumber<int>(text);
    if (!value || *value < kMinSide || *value > kMaxSide) return std::nullopt;
    return value;
}

// "1280x720" to its two sides, each within kMinSide..kMaxSide.
std::optional<std::pair<int, int>> ParseWindowSize(std::string_view text) {
    // Splits at the first lowercase x. "1280X720" has none and is refused, and "x720" fails
    // because its width is empty.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto w = ParseSide(text.substr(0, x));
    const auto h = ParseSide(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// CLI11 takes an empty string from a validator as success and any other text as the error message.
// The empty description keeps the validator from adding its own text to the help.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (ParseWindowSize(value)) return {};
            // Only the first 40 characters of the value are echoed, so a very long argument can't
            // swamp the message.
            return "expects WIDTHxHEIGHT with each side from " + std::to_string(kMinSide) + " to " +
                   std::to_string(kMaxSide) + ", got \"" + value.substr(0, 40) + "\"";
        },
        "");
}

// Scene names become resource paths: letters, digits and underscores only.
CLI::Validator SceneName() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // The list is spelled out, so the result doesn't depend on the locale. Dots and
            // slashes are not in it: "../Other" is refused and can't lead a resource path into
            // another folder.
            const bool plain = !value.empty() && value.size() <= kMaxSceneName &&
                               value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                                   std::string::npos;
            if (plain) return {};
            return "expects a scene name of letters, digits and underscores (at most " +
                   std::to_string(kMaxSceneName) + ")";
        },
        "");
}

}  // namespace

// The options hold references to command and size, so both must stay in place until parsing is
// over.
std::variant<GameCommand, cli::Exit> ParseGameCommandLine(const std::vector<std::string>& args) {
    GameCommand command;
    command.app.title = "Jigsaw Trails";
    command.app.firstScene = "MainScene";
    command.app.appId = Settings::PACKAGE_ID;  // the launcher's and the icons' name too
    // Holds the raw --size text, since one option has to fill two fields.
    std::string size;

    CLI::App app("Jigsaw Trails: a jigsaw-puzzle game. Pick a picture and a piece count, and beat your best time.",
                 "jigsaw");
    cli::Prepare(app, "jigsaw " JIGSAW_VERSION);
    app.add_option("--server", command.server,
                   "Address of the content server (default " + FeedBaseUrl() + ")")
        ->type_name("URL")
        ->envname(kServerEnvironment)
        ->check(cli::HttpAddress());
    // Both checks must pass: the length limit and the file's existence. The empty description
    // replaces their combined text in the help.
    app.add_option("--ca-file", command.caFile,
                   "PEM file of the certificate authorities the content server's https certificate is checked "
                   "against (default: the system's)")
        ->type_name("FILE")
        ->envname(kCaFileEnvironment)
        ->check((cli::MaxLength(cli::kMaxPathLength) & CLI::ExistingFile).description(""));
    // Unlike --resources, this has no existence check, so a folder that isn't there yet is
    // accepted here.
    app.add_option("--data", command.app.dataFolder, "Folder for settings and caches (default: the user's data folder)")
        ->type_name("FOLDER")
        ->check(cli::MaxLength(cli::kMaxPathLength));
    app.add_option("--resources", command.resources,
                   "Folder of the game's scenes, templates, fonts, clips and artwork (default: ../share/jigsaw beside "
                   "the program)")
        ->type_name("FOLDER")
        ->envname(kResourcesEnvironment)
        ->check((cli::MaxLength(cli::kMaxPathLength) & CLI::ExistingDirectory).description(""));
    // capture_default_str() records the field's present value for the help, so firstScene must be
    // set before this line.
    app.add_option("--scene", command.app.firstScene, "Scene to start with")->type_name("NAME")->check(SceneName())->capture_default_str();
    app.add_option("--size", size, "Window size in pixels (default 1280x720)")->type_name("WxH")->check(WindowSize());
    // The pointer is kept so that --screenshot can require this option.
    auto* frames = app.add_option("--frames", command.app.exitAfterFrames, "Quit after N frames (for scripts and tests)")
                       ->type_name("N")
                       ->check(cli::Between(1, kMaxFrames));
    app.add_option("--screenshot", command.app.screenshotPath, "Save the last frame as a PNG (with --frames)")
        ->type_name("FILE.png")
        ->check(cli::MaxLength(cli::kMaxPathLength))
        ->needs(frames);
    auto* picture = app.add_option("--put-picture", command.putPicture,
                                   "Put a JPEG or PNG picture into the cache for the next puzzle, then quit")
                        ->type_name("FILE")
                        ->check((cli::MaxLength(cli::kMaxPathLength) & CLI::ExistingFile).description(""));
    // Other counts, such as 100, are refused. Without the option, pieces keeps its 0.
    app.add_option("--pieces", command.pieces, "Piece count for --put-picture")
        ->type_name("N")
        ->check(CLI::IsMember({12, 48, 108}))
        ->needs(picture);
    // The two picture options can't be combined: one quits after its work, the other goes on to
    // play.
    app.add_option("--add-picture", command.addPicture, "Add a JPEG or PNG picture to My pictures, then play")
        ->type_name("FILE")
        ->check((cli::MaxLength(cli::kMaxPathLength) & CLI::ExistingFile).description(""))
        ->excludes(picture);

    if (auto exit = cli::Parse(app, args)) return *exit;
    // Without --size the text is empty and has no x, so nothing is parsed and the AppOptions width
    // and height stand. "1280x720" sets width 1280 and height 720.
    if (const auto parsed = ParseWindowSize(size)) std::tie(command.app.width, command.app.height) = *parsed;
    return command;
}
