/*
 * Runs the file helpers against real files, each test in a temporary folder of its own. Failures
 * come from the system itself: a lowered file size limit, a missing parent, a folder in the way,
 * or missing permissions. After a failed write the tests look for a false result, the old content
 * still in place and no temporary file left beside it; several also look for the logged message.
 */
#include "platform/storage/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/TempFolder.h"

namespace eng {
namespace {

// Names only, without descending into subfolders. Sorted because a directory iterator gives no
// fixed order. It throws when the folder does not exist, so callers check that first where it can
// happen.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Files, MissingFolderOrSpecialPathsReadAsNothing) {
    TempFolder folder;
    EXPECT_EQ(files::ReadAll(folder.File("missing")), std::nullopt);
    EXPECT_EQ(files::ReadText(folder.File("missing")), std::nullopt);
    EXPECT_EQ(files::ReadAll(folder.Path()), std::nullopt);  // a folder is not a file
    EXPECT_FALSE(files::Exists(folder.File("missing")));
    EXPECT_TRUE(files::Exists(folder.Path()));
}

TEST(Files, WriteThenReadGivesTheSameBytes) {
    TempFolder folder;
    const std::string path = folder.File("data.bin");
    std::vector<uint8_t> binary(300000);
    // The cast keeps the low eight bits, so the pattern wraps: index 37 gives 259, stored as 3.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7);
    // A zero byte near the start, in place of 35, would cut the data short if it were handled as a
    // C string.
    binary[5] = 0;

    ASSERT_TRUE(files::WriteAllAtomic(path, binary));
    EXPECT_EQ(files::ReadAll(path), binary);
    // Much shorter than the 300000 bytes before it, so any remains of the old content would show.
    ASSERT_TRUE(files::WriteAllAtomic(path, std::string_view("replaced\n")));
    EXPECT_EQ(files::ReadText(path), "replaced\n");
    // An empty file reads as an empty vector, which is not the nullopt of a missing one.
    ASSERT_TRUE(files::WriteAllAtomic(path, std::span<const uint8_t>()));
    EXPECT_EQ(files::ReadAll(path), std::vector<uint8_t>());
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"data.bin"});  // no temp files left
}

// The path has no folder part, so the temporary file's place must be worked out without one. The
// check on the write is an EXPECT so that the working folder is put back even when it fails.
TEST(Files, RelativePathInTheWorkingFolderWorks) {
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    EXPECT_TRUE(files::WriteAllAtomic("plain.txt", std::string_view("x")));
    std::filesystem::current_path(previous);
    EXPECT_EQ(files::ReadText(folder.File("plain.txt")), "x");
}

// Keeps file writes above `limit` bytes failing with EFBIG (instead of killing the process) while it lives.
class FileSizeLimit {
  public:
    // The signal is ignored before the limit drops, since its default action ends the process.
    // Only the soft limit is lowered; the hard one stays, which lets the destructor raise the soft
    // limit again without special rights.
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse: the signal stays ignored until the old limit is back.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previousHandler);
    }

  private:
    rlimit saved{};
    sighandler_t previousHandler;
};

// Each way the replacement can fail; the old content (if any) must stay and no
// temp file may be left.
struct FailureCase {
    const char* name;
    const char* target;  // inside the temp folder
    bool oldFileExists;
    bool limitFileSize;  // makes the write itself fail halfway
};

class AtomicReplace : public ::testing::TestWithParam<FailureCase> {
  protected:
    // The old file is written here, before the test body lowers the limit. For FolderMissing
    // nothing is created, so the parent stays absent.
    void SetUp() override {
        path = folder.File(GetParam().target);
        if (GetParam().oldFileExists) {
            ASSERT_TRUE(files::WriteAllAtomic(path, std::string_view("old content")));
        }
    }
    void ExpectUnchanged(bool written) {
        EXPECT_FALSE(written);
        EXPECT_TRUE(log.ContainsSubstring("files: ")) << "no error was logged";
        if (GetParam().oldFileExists) {
            EXPECT_EQ(files::ReadText(path), "old content");
        }
        const std::string parent = std::filesystem::path(path).parent_path();
        // FolderMissing has no parent to list, and Entries would throw.
        if (files::Exists(parent)) {
            for (const auto& name : Entries(parent)) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }

    TempFolder folder;
    std::string path;
    LogCapture log;
};

TEST_P(AtomicReplace, FailedWriteLeavesTheOldFile) {
    const std::vector<uint8_t> big(64 * 1024, 'n');
    // Optional so that one body serves both cases. The limit is lifted when the test ends; until
    // then it hinders writes only, so the checks can still read. Of the 65536 bytes, the first
    // 1024 fit and the rest are refused.
    std::optional<FileSizeLimit> limit;
    if (GetParam().limitFileSize) limit.emplace(1024);
    ExpectUnchanged(files::WriteAllAtomic(path, big));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicReplace,
                         ::testing::Values(FailureCase{"WriteFailsHalfway", "file.txt", true, true},
                                           FailureCase{"FolderMissing", "missing/file.txt", false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Files, RenameOntoAFolderFailsAndCleansUp) {
    TempFolder folder;
    const std::string path = folder.File("taken");
    // A file cannot be renamed onto a folder, so the write gets as far as its last step and fails
    // there, with a complete temporary file to clean up.
    std::filesystem::create_directories(path + "/inside");
    LogCapture log;
    EXPECT_FALSE(files::WriteAllAtomic(path, std::string_view("text")));
    EXPECT_TRUE(log.ContainsSubstring("files: renaming"));
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"taken"});
}

TEST(Files, ReadOnlyFolderRefusesAndKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    const std::string path = folder.File("locked/file.txt");
    std::filesystem::create_directories(folder.File("locked"));
    ASSERT_TRUE(files::WriteAllAtomic(path, std::string_view("old content")));
    // Without write permission no entry can be added to the folder, yet it can still be listed and
    // read for the checks below. The old file itself stays writable, so overwriting it in place
    // would have worked: the refusal shows that the write goes through a new file.
    std::filesystem::permissions(folder.File("locked"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(files::WriteAllAtomic(path, std::string_view("new")));
    EXPECT_EQ(files::ReadText(path), "old content");
    EXPECT_EQ(Entries(folder.File("locked")), std::vector<std::string>{"file.txt"});
}

TEST(Files, DeleteRemovesFilesAndAcceptsMissingOnes) {
    TempFolder folder;
    const std::string path = folder.File("f");
    ASSERT_TRUE(files::WriteAllAtomic(path, Bytes("x")));
    EXPECT_TRUE(files::Delete(path));
    EXPECT_FALSE(files::Exists(path));
    // Deleting what is already gone counts as success.
    EXPECT_TRUE(files::Delete(path));

    std::filesystem::create_directories(folder.File("dir/sub"));
    LogCapture log;
    // A folder with something in it is refused and logged, and its content stays.
    EXPECT_FALSE(files::Delete(folder.File("dir")));
    EXPECT_TRUE(log.ContainsSubstring("files: deleting"));
    EXPECT_TRUE(files::Exists(folder.File("dir/sub")));
}

TEST(Files, ABoundedReadRefusesALargerFile) {
    TempFolder folder;
    const std::string path = folder.File("f");
    ASSERT_TRUE(files::WriteAllAtomic(path, std::string(1000, 'x')));
    // The bound is inclusive: 1000 bytes pass a bound of 1000 and are refused at 999.
    EXPECT_EQ(files::ReadAll(path, 1000)->size(), 1000u);
    LogCapture log;
    EXPECT_FALSE(files::ReadAll(path, 999));
    EXPECT_TRUE(log.ContainsSubstring("larger than 999 bytes"));
}

TEST(DataFolder, SetPathCreatesTheFolder) {
    TempFolder folder;
    // Three levels, none of which exists yet, so the parents have to be created too.
    const std::string data = folder.File("a/b/data");
    DataFolder::SetPath(data);
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_EQ(DataFolder::Path(), data);
    EXPECT_EQ(DataFolder::FilePath("settings.db"), data + "/settings.db");
    DataFolder::SetPath(data + "/");  // as SDL hands it over
    EXPECT_EQ(DataFolder::FilePath("settings.db"), data + "/settings.db");
}

TEST(TempFolder, IsUniqueAndRemovedWithEverythingInside) {
    std::string kept;
    {
        TempFolder a, b;
        EXPECT_NE(a.Path(), b.Path());
        // Copied out, because the folder object is gone when the path is checked.
        kept = a.Path();
        std::filesystem::create_directories(a.File("deep/er"));
        ASSERT_TRUE(files::WriteAllAtomic(a.File("deep/er/f"), std::string_view("x")));
        // With write permission taken from "deep", an ordinary user cannot delete what is in it,
        // so the cleanup has to cope with a locked folder as well.
        std::filesystem::permissions(a.File("deep"),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace eng
