// Finding the game's data folder relative to the executable, and reading every
// kind of resource through SDL's file API from a copy of it moved elsewhere.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundFileStream.h"
#include "platform/core/Jobs.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/ResourceRoots.h"
#include "platform/resources/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/TempFolder.h"
#include "support/GameHarness.h"
#include "support/TestSounds.h"

// POSIX leaves it to the program to declare this. RunIn passes it on so that the child inherits
// the environment.
extern char** environ;

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Creates missing parents too, and an existing folder is no error.
void MakeFolder(const std::string& path) { fs::create_directories(path); }

// The build's data folder copied to `into`/share/jigsaw.
void CopyData(const TempFolder& into) {
    // Needed first: fs::copy would create the last folder of the target path but not the missing
    // "share" above it.
    MakeFolder(into.File("share/jigsaw"));
    fs::copy(Resources::DefaultRoots().at(0), into.File("share/jigsaw"), fs::copy_options::recursive);
}

// One folder tree and the folder the search should pick from it. An override of nullopt means none
// was given; a found of nullopt means the search must come back empty.
struct LayoutCase {
    const char* name;
    std::vector<const char*> folders;  // made inside the scratch folder
    std::optional<const char*> override;
    const char* executable;            // the executable's folder inside the scratch folder
    std::optional<const char*> found;  // inside the scratch folder
};
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class ResourceLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ResourceLayouts, TheFirstPresentFolderWins) {
    const auto& c = GetParam();
    TempFolder scratch;
    for (const char* folder : c.folders) MakeFolder(scratch.File(folder));
    ResourceSearch search;
    if (c.override) search.override = scratch.File(*c.override);
    search.executableFolder = scratch.File(c.executable);
    const auto found = FindResourceFolder(search);
    if (!c.found) {
        // The message dereferences found only when the check fails, which is exactly when it holds
        // a value.
        EXPECT_FALSE(found.has_value()) << *found;
        return;
    }
    ASSERT_TRUE(found.has_value());
    // canonical resolves symlinks and "..", so usr/bin/../share/jigsaw equals usr/share/jigsaw. It
    // throws for a missing path, hence the ASSERT before it.
    EXPECT_EQ(fs::canonical(*found), fs::canonical(scratch.File(*c.found)));
}

// The order these cases pin down: the override, then ../share/jigsaw seen from the executable's
// folder, then share/jigsaw inside it. From build/debug/tests the first step up already gives
// build/debug/share/jigsaw. An override that does not exist ends the search with nothing, even
// though an installed folder is there.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ResourceLayouts,
    ::testing::Values(
        LayoutCase{"Installed", {"usr/bin", "usr/share/jigsaw"}, std::nullopt, "usr/bin", "usr/share/jigsaw"},
        LayoutCase{"BuildTree", {"build/debug/share/jigsaw"}, std::nullopt, "build/debug", "build/debug/share/jigsaw"},
        LayoutCase{"TestsOneFolderDown", {"build/debug/tests", "build/debug/share/jigsaw"}, std::nullopt,
                   "build/debug/tests", "build/debug/share/jigsaw"},
        LayoutCase{"InstalledBeforeBuildTree", {"opt/bin/share/jigsaw", "opt/share/jigsaw"}, std::nullopt, "opt/bin",
                   "opt/share/jigsaw"},
        LayoutCase{"OverrideBeforeEverything", {"usr/bin", "usr/share/jigsaw", "mine"}, "mine", "usr/bin", "mine"},
        LayoutCase{"MissingOverrideIsNoFallback", {"usr/bin", "usr/share/jigsaw"}, "absent", "usr/bin", std::nullopt},
        LayoutCase{"Nothing", {"usr/bin"}, std::nullopt, "usr/bin", std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ResourceSearchOfThisProcess, TheEnvironmentNamesTheFolderAndTheSetterWinsOverIt) {
    ::setenv("JIGSAW_DATA_DIR", "/from/the/environment", 1);
    EXPECT_EQ(ThisProcessSearch().override, std::optional<std::string>("/from/the/environment"));
    // The environment variable is still set at this point, so the result shows which of the two
    // takes precedence.
    SetResourceFolderOverride("/from/the/command/line");
    EXPECT_EQ(ThisProcessSearch().override, std::optional<std::string>("/from/the/command/line"));
    // Setter and variable are both process-wide; each is undone so that later tests in this
    // process see neither.
    SetResourceFolderOverride("");
    ::unsetenv("JIGSAW_DATA_DIR");
    EXPECT_FALSE(ThisProcessSearch().override.has_value());
    EXPECT_FALSE(ThisProcessSearch().executableFolder.empty());
}

// A copy of the build's data folder in a new place, as an installed and then moved tree has it.
class MovedData : public ::testing::Test {
protected:
    // The copy is made once and serves every test of the suite. The empty bin folder plays the
    // executable's folder, from which ../share/jigsaw leads to the data.
    static void SetUpTestSuite() {
        moved = std::make_unique<TempFolder>();
        MakeFolder(moved->File("bin"));
        CopyData(*moved);
    }
    static void TearDownTestSuite() { moved.reset(); }
    void SetUp() override {
        ResourceSearch search;
        search.executableFolder = moved->File("bin");
        const auto folder = FindResourceFolder(search);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
        // roots left by an earlier one.
        ASSERT_TRUE(folder.has_value());
        // The moved folder becomes the only root, so a resource missing from the copy cannot be
        // supplied by the build's own folder.
        Resources::SetRoots({*folder});
    }

    static inline std::unique_ptr<TempFolder> moved;
};

TEST_F(MovedData, ScenesAndTemplatesLoad) {
    GameHarness h;
    h.Load("MainScene");
    h.Step();
    EXPECT_NE(h.World().Find("Menu"), nullptr);
    EXPECT_NE(Resources::Instantiate("Prefabs/Thumb"), nullptr);
    EXPECT_NE(Resources::Instantiate("Prefabs/Puzzle12"), nullptr) << "a generated template";
}

TEST_F(MovedData, ArtworkClipsAndFontsLoad) {
    const auto art = Resources::LoadTexture("Art/panel");
    ASSERT_NE(art, nullptr);
    EXPECT_GT(art->Width(), 0);
    const auto clip = Resources::LoadClip("Sounds/touch");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->Length(), 0.0f);
    TextRenderer text;
    EXPECT_NE(text.Font("Roboto-Regular", 20), nullptr);
    EXPECT_NE(text.Font("MaterialIcons-Regular", 32), nullptr);
}

TEST_F(MovedData, AClipDecodedOnTheWorkerArrivesOnTheMainThread) {
    std::shared_ptr<AudioClip> arrived;
    bool called = false;
    // The callback writes to this function's locals by reference, so it has to run before the test
    // returns; the Drain below sees to that.
    Resources::LoadClipInBackground("Sounds/music", [&](std::shared_ptr<AudioClip> clip) {
        called = true;
        arrived = std::move(clip);
    });
    Jobs::Drain();
    ASSERT_TRUE(called);
    ASSERT_NE(arrived, nullptr);
    // Compares pointers: a second decode would give an equal clip at another address.
    EXPECT_EQ(Resources::LoadClip("Sounds/music"), arrived) << "decoded once, then cached";
}

// The cap is inclusive: 4096 bytes pass a cap of 4096 and fail one of 4095. Too large and missing
// both come back as an empty optional.
TEST(ResourceFile, AFileOverTheCapIsRefused) {
    TempFolder folder;
    ASSERT_TRUE(files::WriteAllAtomic(folder.File("big.json"), std::string(4096, ' ')));
    EXPECT_TRUE(ReadResourceFile(folder.File("big.json"), 4096).has_value());
    EXPECT_FALSE(ReadResourceFile(folder.File("big.json"), 4095).has_value());
    EXPECT_FALSE(ReadResourceFile(folder.File("missing.json")).has_value());
}

// 800 counts frames, not samples: with two channels the data holds 1600 samples, but Info() must
// report 800.
TEST(SoundFileStreamTest, DecodesFromAStreamInMemory) {
    const std::string wav = PcmWav(2, 8000, 800);
    std::string error;
    const auto stream = SoundFileStream::Open(MemoryStream(wav.data(), wav.size()), error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(stream->Info().channels, 2);
    EXPECT_EQ(stream->Info().samplerate, 8000);
    EXPECT_EQ(stream->Info().frames, 800);
    const std::string garbage = "not a sound at all";
    EXPECT_EQ(SoundFileStream::Open(MemoryStream(garbage.data(), garbage.size()), error),
              nullptr);
    EXPECT_FALSE(error.empty());
}

// Runs args[0] with folder as its working directory and waits, without a timeout, until it ends.
// Returns the exit code, or -1 if the start or the wait fails or a signal ended the child. args
// must not be empty.
int RunIn(const std::string& folder, std::vector<std::string> args) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, a by-value copy that stays unchanged until the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory in the child only; the test process stays where it is. A relative
    // program path would be looked up from the new folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, and then there is no child to wait for.
    if (rc != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// bin and share sit side by side as in an installed tree, while the game is started from an
// unrelated folder, so it cannot find its data through the working directory.
TEST(MovedTree, TheGameStartsFromACopyOfTheBuildInAnotherFolder) {
    TempFolder tree;
    MakeFolder(tree.File("bin"));
    fs::copy(JIGSAW_TEST_GAME_BINARY, tree.File("bin/jigsaw"));
    CopyData(tree);
    TempFolder elsewhere;
    EXPECT_EQ(RunIn(elsewhere.Path(), {tree.File("bin/jigsaw"), "--frames", "3", "--data", elsewhere.File("data")}), 0);
    // Shows that the run really wrote to the folder given with --data, beyond merely exiting with
    // 0.
    EXPECT_TRUE(files::Exists(elsewhere.File("data/settings.db")));
}

}  // namespace
