// The command lines of the game and of the jigsaw cutter: what each mistake
// says and the exit code, --help and --version, and where the content
// server's address comes from.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/CommandLine.h"
#include "support/ScopedEnv.h"
#include "tools/jigsaw_cutter/Options.h"

namespace {

using Args = std::vector<std::string>;

std::optional<cli::Exit> GameExit(const Args& args) {
    auto parsed = ParseGameCommandLine(args);
    if (auto* exit = std::get_if<cli::Exit>(&parsed)) return *exit;
    return std::nullopt;
}

std::optional<cli::Exit> CutterExit(const Args& args) {
    auto parsed = cutter::ParseOptions(args);
    if (auto* exit = std::get_if<cli::Exit>(&parsed)) return *exit;
    return std::nullopt;
}

GameCommand Game(const Args& args) {
    auto parsed = ParseGameCommandLine(args);
    if (auto* exit = std::get_if<cli::Exit>(&parsed)) ADD_FAILURE() << exit->text;
    return std::holds_alternative<GameCommand>(parsed) ? std::get<GameCommand>(parsed) : GameCommand{};
}

Args Cut(Args more) {
    Args args = {"--cols", "4", "--rows", "3", "--width", "4", "--height", "3", "--seed", "1", "--out", "b.json"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct Mistake {
    const char* what;
    std::function<std::optional<cli::Exit>(const Args&)> parse;
    Args args;
    std::optional<std::string> serverEnvironment;
    std::string message;  // part of what the program prints on stderr
};

void PrintTo(const Mistake& m, std::ostream* out) { *out << m.what; }

class CommandLineMistakes : public testing::TestWithParam<Mistake> {};

TEST_P(CommandLineMistakes, StopWithExitCodeTwoAndSayWhatIsWrong) {
    const Mistake& m = GetParam();
    ScopedEnv server(kServerEnvironment, m.serverEnvironment);
    const auto exit = m.parse(m.args);
    ASSERT_TRUE(exit) << m.what << " was accepted";
    EXPECT_EQ(exit->code, 2) << m.what;
    EXPECT_NE(exit->text.find(m.message), std::string::npos) << m.what << ": " << exit->text;
    EXPECT_NE(exit->text.find("--help"), std::string::npos) << m.what << " does not point to --help";
}

const Mistake kMistakes[] = {
    {"frames_not_a_number", GameExit, {"--frames", "ten"}, {}, "--frames: expects a whole number from 1 to 10000000, got \"ten\""},
    {"frames_zero", GameExit, {"--frames", "0"}, {}, "expects a whole number from 1 to 10000000, got \"0\""},
    {"frames_negative", GameExit, {"--frames", "-5"}, {}, "got \"-5\""},
    {"frames_trailing_text", GameExit, {"--frames", "12abc"}, {}, "got \"12abc\""},
    {"frames_too_large_for_int", GameExit, {"--frames", "99999999999"}, {}, "got \"99999999999\""},
    {"frames_without_value", GameExit, {"--frames"}, {}, "--frames"},
    {"size_without_x", GameExit, {"--size", "1280"}, {}, "--size: expects WIDTHxHEIGHT"},
    {"size_too_small", GameExit, {"--size", "10x10"}, {}, "each side from 64 to 8192"},
    {"size_not_numbers", GameExit, {"--size", "widexhigh"}, {}, "expects WIDTHxHEIGHT"},
    {"pieces_not_offered", GameExit, {"--put-picture", JIGSAW_TEST_SOURCE_RESOURCES "/CREDITS.md", "--pieces", "13"}, {}, "--pieces"},
    {"pieces_without_picture", GameExit, {"--pieces", "48"}, {}, "--pieces requires --put-picture"},
    {"picture_missing", GameExit, {"--put-picture", "no-such-picture.jpg"}, {}, "no-such-picture.jpg"},
    {"added_picture_missing", GameExit, {"--add-picture", "no-such-photo.jpg"}, {}, "no-such-photo.jpg"},
    {"screenshot_without_frames", GameExit, {"--screenshot", "a.png"}, {}, "--screenshot requires --frames"},
    {"scene_path", GameExit, {"--scene", "../Scenes/MainScene"}, {}, "--scene: expects a scene name"},
    {"server_ftp", GameExit, {"--server", "ftp://example.org/"}, {}, "--server: expects an http:// or https:// address"},
    {"server_no_scheme", GameExit, {"--server", "example.org"}, {}, "got \"example.org\""},
    {"server_no_host", GameExit, {"--server", "http:///feed"}, {}, "expects an http:// or https:// address"},
    {"server_user_name", GameExit, {"--server", "http://me:secret@example.org/"}, {}, "--server"},
    {"server_space", GameExit, {"--server", "http://example.org/a b"}, {}, "--server"},
    {"server_too_long", GameExit, {"--server", "http://e.org/" + std::string(3000, 'a')}, {}, "...\""},
    {"server_from_environment", GameExit, {}, "file:///etc/passwd", "--server: expects an http:// or https:// address with a host, got \"file:///etc/passwd\""},
    {"resources_missing", GameExit, {"--resources", "no-such-folder"}, {}, "--resources: Directory does not exist: no-such-folder"},
    {"unknown_option", GameExit, {"--fullscreen"}, {}, "--fullscreen"},
    {"cutter_cols_zero", CutterExit, Cut({"--cols", "0"}), {}, "--cols: expects a whole number from 1 to 1000, got \"0\""},
    {"cutter_rows_text", CutterExit, Cut({"--rows", "many"}), {}, "--rows: expects a whole number from 1 to 1000"},
    {"cutter_width_zero", CutterExit, Cut({"--width", "0"}), {}, "--width: expects a number above 0 and at most 100000"},
    {"cutter_height_nan", CutterExit, Cut({"--height", "nan"}), {}, "--height: expects a number above 0"},
    {"cutter_seed_negative", CutterExit, Cut({"--seed", "-1"}), {}, "--seed: expects a whole number from 0 to 4294967295"},
    {"cutter_seed_too_large", CutterExit, Cut({"--seed", "4294967296"}), {}, "--seed"},
    {"cutter_spread_too_wide", CutterExit, Cut({"--preview-spread", "4"}), {}, "--preview-spread: expects a number from 1 to 3"},
    {"cutter_preview_height_small", CutterExit, Cut({"--preview-height", "8"}), {}, "--preview-height"},
    {"cutter_no_out", CutterExit, {"--cols", "4", "--rows", "3", "--width", "4", "--height", "3", "--seed", "1"}, {}, "--out is required"},
    {"cutter_too_many_pieces", CutterExit, Cut({"--cols", "1000", "--rows", "1000"}), {}, "at most 20000 pieces"},
    {"cutter_cells_too_small", CutterExit, Cut({"--cols", "200", "--width", "1"}), {}, "cells are too small"},
    {"cutter_empty_name", CutterExit, Cut({"--name", ""}), {}, "--name must not be empty"},
    {"cutter_unknown", CutterExit, Cut({"--fast"}), {}, "--fast"},
};

INSTANTIATE_TEST_SUITE_P(Table, CommandLineMistakes, testing::ValuesIn(kMistakes),
                         [](const testing::TestParamInfo<Mistake>& row) { return std::string(row.param.what); });

TEST(CommandLine, HelpListsEveryOptionOfBothPrograms) {
    const auto game = GameExit({"--help"});
    ASSERT_TRUE(game);
    EXPECT_EQ(game->code, 0);
    for (const char* option : {"--help", "--version", "--server", "JIGSAW_SERVER", "--resources", "JIGSAW_DATA_DIR", "--data", "--scene", "--size",
                               "--frames", "--screenshot", "--put-picture", "--pieces", "--add-picture"})
        EXPECT_NE(game->text.find(option), std::string::npos) << option << " missing from\n" << game->text;
    const auto cut = CutterExit({"--help"});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->code, 0);
    for (const char* option : {"--cols", "--rows", "--width", "--height", "--seed", "--out", "--name", "--stats",
                               "--preview", "--preview-piece", "--preview-spread", "--preview-height", "--version"})
        EXPECT_NE(cut->text.find(option), std::string::npos) << option << " missing from\n" << cut->text;
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
    const auto game = GameExit({"--version"});
    ASSERT_TRUE(game);
    EXPECT_EQ(game->code, 0);
    EXPECT_EQ(game->text, "jigsaw " JIGSAW_TEST_VERSION "\n");
    const auto cut = CutterExit({"--version"});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, "jigsaw_cutter " JIGSAW_TEST_VERSION "\n");
}

TEST(CommandLine, ServerComesFromTheOptionThenTheEnvironmentThenTheBuild) {
    {
        ScopedEnv env(kServerEnvironment, std::nullopt);
        EXPECT_EQ(Game({}).server, "");
    }
    ScopedEnv env(kServerEnvironment, "https://pictures.example.org/jigsaw/");
    EXPECT_EQ(Game({}).server, "https://pictures.example.org/jigsaw/");
    EXPECT_EQ(Game({"--server", "HTTP://127.0.0.1:9000"}).server, "HTTP://127.0.0.1:9000");
}

TEST(CommandLine, GoodValuesReachTheGame) {
    ScopedEnv env(kServerEnvironment, std::nullopt);
    const GameCommand c = Game({"--scene", "GameScene", "--size", "800x600", "--frames", "3", "--screenshot",
                                "shot.png", "--data", "saves"});
    EXPECT_EQ(c.app.firstScene, "GameScene");
    EXPECT_EQ(c.app.width, 800);
    EXPECT_EQ(c.app.height, 600);
    EXPECT_EQ(c.app.exitAfterFrames, 3);
    EXPECT_EQ(c.app.screenshotPath, "shot.png");
    EXPECT_EQ(c.app.dataFolder, "saves");
    const GameCommand plain = Game({});
    EXPECT_EQ(plain.app.firstScene, "MainScene");
    EXPECT_EQ(plain.app.exitAfterFrames, 0);

    const auto cut = cutter::ParseOptions(Cut({"--seed", "4294967295", "--preview-spread", "2.5", "--stats"}));
    ASSERT_TRUE(std::holds_alternative<cutter::CutterOptions>(cut));
    const auto& o = std::get<cutter::CutterOptions>(cut);
    EXPECT_EQ(o.board.seed, 4294967295u);
    EXPECT_EQ(o.board.cols, 4);
    EXPECT_DOUBLE_EQ(o.previewSpread, 2.5);
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.out, "b.json");
}

}  // namespace
