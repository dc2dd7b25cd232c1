/*
 * Checks that settings written through SettingsStore reach an SQLite file on Save, and that they
 * come back unchanged when the file is opened again. Most tests follow one path: open, set, save,
 * close, reopen and read, where the reopening proves that a value came from disk and not from
 * memory. Others spoil the file beforehand, make a save fail, kill a saving process or take away
 * the right or the space to write, then look at what is kept. Prefs is tested as a static front
 * that passes calls to whichever store is attached. Tests that need other privileges or mounts run
 * in a forked child, which reports back as text.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/Prefs.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/TempFolder.h"

namespace eng {
namespace {

// Built step by step: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
std::string Key(const char* prefix, size_t index) {
    std::string key = prefix;
    // Key("f", 3) gives "f3".
    key += std::to_string(index);
    return key;
}

// Gives each test a folder of its own and a store that is not open yet, so a test can prepare or
// spoil the file first.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // Opens a second, raw connection to the same file, as another process would.
    sqlite3* RawConnection() {
        // The caller has to close the connection. A failed open is recorded, but the handle is
        // still returned.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        return db;
    }
    static void Exec(sqlite3* db, const char* sql) {
        // A fatal assertion leaves just this helper, so the calling test goes on after a failed
        // statement.
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }

    TempFolder folder;
    // Initialised from folder, so it must stay declared after it. The store comes last and is thus
    // destroyed first, while the folder object still exists.
    std::string file = folder.File("settings.db");
    SettingsStore store;
};

TEST_F(SettingsStoreTest, SavedValuesSurviveReopenAndUnsavedOnesAreLost) {
    ASSERT_TRUE(store.Open(file));
    store.SetInt("level", 7);
    store.SetFloat("volume", 0.25f);
    store.SetString("name", "Ann");
    ASSERT_TRUE(store.Save());

    store.SetInt("level", 8);             // overwrite, never saved
    store.SetString("unsaved", "gone");   // new key, never saved
    EXPECT_EQ(store.GetInt("level"), 8);  // visible at once
    EXPECT_TRUE(store.HasKey("unsaved"));
    store.Close();
    // Closing empties the store's memory too, so the reads after the reopening cannot be answered
    // by leftovers.
    EXPECT_FALSE(store.HasKey("level"));

    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetFloat("volume"), 0.25f);
    EXPECT_EQ(store.GetString("name"), "Ann");
    EXPECT_FALSE(store.HasKey("unsaved"));
}

// The same loss as with Close, but through the destructor: leaving the scope must not save on its
// own.
TEST_F(SettingsStoreTest, DestructionWithoutSaveLosesWrites) {
    {
        SettingsStore first;
        ASSERT_TRUE(first.Open(file));
        first.SetInt("kept", 1);
        ASSERT_TRUE(first.Save());
        first.SetInt("dropped", 2);
    }
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_FALSE(store.HasKey("dropped"));
}

TEST_F(SettingsStoreTest, ARemovedKeyIsGoneAtOnceAndOnDiskOnlyAfterTheSave) {
    ASSERT_TRUE(store.Open(file));
    store.SetString("game", "kept");
    store.SetString("other", "stays");
    ASSERT_TRUE(store.Save());
    store.Remove("game");
    EXPECT_FALSE(store.HasKey("game"));
    // A removal that is still pending has to hide the saved row, so the caller's default comes
    // back even though the file still has the key.
    EXPECT_EQ(store.GetString("game", "none"), "none");
    store.Close();  // unsaved: the removal is lost like any write
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetString("game"), "kept");

    store.Remove("game");
    store.SetString("game", "again");  // the last change wins
    // Removing an unknown key must not make the following Save fail.
    store.Remove("never there");
    ASSERT_TRUE(store.Save());
    // This time the removal is saved, after the key was written again, so the reopened file must
    // lack it.
    store.Remove("game");
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_FALSE(store.HasKey("game"));
    EXPECT_EQ(store.GetString("other"), "stays");
}

TEST_F(SettingsStoreTest, WritingTheValueAlreadyThereLeavesNothingToSave) {
    ASSERT_TRUE(store.Open(file));
    store.SetString("name", "Ann");
    store.SetInt("level", 7);
    ASSERT_TRUE(store.Save());
    // Another process changes the file behind the store's back: what the store writes shows.
    sqlite3* other = RawConnection();
    // The store still holds "Ann" while the file now says "Bob". If the store wrote its own value
    // again, "Bob" would be gone after the reopening, so the name read there tells whether a write
    // took place.
    Exec(other, "UPDATE settings SET value = 'Bob' WHERE key = 'name'");
    sqlite3_close(other);

    store.SetString("name", "Ann");  // what the store holds already: nothing to write
    store.SetInt("level", 8);
    store.SetInt("level", 7);  // back to the saved value, but after a change: written
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    // The unchanged name was skipped, and the save still succeeded with the other key.
    EXPECT_EQ(store.GetString("name"), "Bob");
    EXPECT_EQ(store.GetInt("level"), 7);

    store.SetString("name", "Cy");
    store.SetFloat("level", 7.0f);  // another type is another value
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetString("name"), "Cy");
    EXPECT_EQ(store.GetFloat("level"), 7.0f);
    // The integer 7 was replaced by the float 7.0, so asking for an int now gives the default.
    EXPECT_EQ(store.GetInt("level", -1), -1);
}

TEST_F(SettingsStoreTest, OtherTypeGivesDefaultBeforeAndAfterReopen) {
    ASSERT_TRUE(store.Open(file));
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    // The first pass reads values just set, the second reads them as loaded from the file; a type
    // lost on the way to disk would show up in the second. The Save in the second pass has nothing
    // new to write and must succeed as well.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reopen");
        EXPECT_EQ(store.GetFloat("i", -1.f), -1.f);
        EXPECT_EQ(store.GetString("i", "def"), "def");
        EXPECT_EQ(store.GetInt("f", -1), -1);
        EXPECT_EQ(store.GetString("f", "def"), "def");
        EXPECT_EQ(store.GetInt("s", -1), -1);
        EXPECT_EQ(store.GetFloat("s", -1.f), -1.f);
        // A key read with the wrong type is still present: the default returned above does not
        // mean that it is missing.
        EXPECT_TRUE(store.HasKey("i") && store.HasKey("f") && store.HasKey("s"));
        EXPECT_EQ(store.GetInt("missing", 42), 42);
        ASSERT_TRUE(store.Save());
        store.Close();
        ASSERT_TRUE(store.Open(file));
    }
}

TEST_F(SettingsStoreTest, ChangingTypeOfAKeyReplacesIt) {
    ASSERT_TRUE(store.Open(file));
    store.SetInt("k", 3);
    ASSERT_TRUE(store.Save());
    // The row for "k" is already on disk as an integer, so this save must replace a stored row and
    // not just a pending value.
    store.SetString("k", "now text");
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetString("k"), "now text");
}

// Three spellings must end up as three rows. If the file compared keys without regard to case,
// they would overwrite or refuse one another.
TEST_F(SettingsStoreTest, KeysAreCaseSensitive) {
    ASSERT_TRUE(store.Open(file));
    store.SetInt("Volume", 1);
    store.SetInt("volume", 2);
    store.SetInt("VOLUME", 3);
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("Volume"), 1);
    EXPECT_EQ(store.GetInt("volume"), 2);
    EXPECT_EQ(store.GetInt("VOLUME"), 3);
    EXPECT_FALSE(store.HasKey("vOLUME"));
}

TEST_F(SettingsStoreTest, FloatsComeBackBitForBit) {
    using L = std::numeric_limits<float>;
    // Chosen where a detour through text or a careless conversion would lose bits: both zeros, the
    // smallest subnormal, the limits and the infinities. The literal 16777217.f is already rounded
    // to 16777216 by the compiler, because a float has 24 significant bits.
    const std::vector<float> cases = {0.1f,      1.f / 3.f,     -0.f,           0.f,          L::denorm_min(),
                                      L::min(),  L::max(),      L::lowest(),    L::epsilon(), 16777217.f,
                                      -123.456f, L::infinity(), -L::infinity(), 1e-40f,       3.14159265f};
    ASSERT_TRUE(store.Open(file));
    for (size_t i = 0; i < cases.size(); ++i) store.SetFloat(Key("f", i), cases[i]);
    // Kept out of the list because NaN is checked by kind and not by its bits.
    store.SetFloat("nan", L::quiet_NaN());
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    for (size_t i = 0; i < cases.size(); ++i) {
        // The default 99 is not among the cases, so a lost key cannot pass for a stored value.
        const float back = store.GetFloat(Key("f", i), 99.f);
        // Compares bits because 0.f == -0.f holds, and a lost sign would go unnoticed with a plain
        // comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(cases[i]))
            << cases[i] << " came back as " << back;
    }
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
}

TEST_F(SettingsStoreTest, IntsAndStringsComeBackExactly) {
    const std::vector<int> ints = {0, -1, 1, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};
    // The explicit length 10 keeps the zero byte inside the string: three letters, the zero and
    // six more letters. Built from the literal alone it would end after "nul".
    const std::vector<std::string> strings = {"",
                                              "plain",
                                              "ümlaut ✓ 日本",
                                              std::string("nul\0inside", 10),
                                              std::string(100000, 'x'),
                                              "line\nbreak\ttab"};
    ASSERT_TRUE(store.Open(file));
    for (size_t i = 0; i < ints.size(); ++i) store.SetInt(Key("i", i), ints[i]);
    for (size_t i = 0; i < strings.size(); ++i) store.SetString(Key("s", i), strings[i]);
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    // The defaults 12345 and "?" are not among the values, so a stored 0 or empty string can be
    // told from a missing row.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store.GetInt(Key("i", i), 12345), ints[i]);
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(store.GetString(Key("s", i), "?"), strings[i]);
}

TEST_F(SettingsStoreTest, SqlLookingKeysAndValuesAreStoredVerbatim) {
    // Quotes and statements would break or run if pasted into SQL, "?1" and ":name" look like
    // SQLite parameters, and "%s %n" looks like a printf format.
    const std::vector<std::string> nasty = {
        "'; DROP TABLE settings; --", "x' OR '1'='1", "\"quoted\"", "?1", ":name", "%s %n",
        "); DELETE FROM settings; ("};
    ASSERT_TRUE(store.Open(file));
    // An ordinary row that would vanish if one of the texts ran as a DROP or DELETE.
    store.SetInt("anchor", 1);
    // Each text serves as key and as value, so both ways into the file are covered.
    for (const auto& text : nasty) store.SetString(text, text);
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("anchor"), 1);
    for (const auto& text : nasty) EXPECT_EQ(store.GetString(text, "missing"), text);
}

// Each way a settings file can be bad on disk; the store must set it aside and start empty.
struct BadFileCase {
    // Becomes the end of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    void (*make)(const std::string& file);
};

void WriteGarbage(const std::string& file) {
    std::string junk;
    // 500 times 22 characters gives 11000 bytes, so the file is refused for its content and not
    // for being short.
    for (int i = 0; i < 500; ++i) junk += "not a database at all ";
    ASSERT_TRUE(files::WriteAllAtomic(file, junk));
}

void WriteSqliteMagicThenJunk(const std::string& file) {
    std::string bytes = "SQLite format 3";
    // An SQLite file begins with 16 bytes: these 15 characters and a zero byte. The zero has to be
    // added by hand, as a string made from a literal stops before it. The rest of the header is
    // then junk.
    bytes.push_back('\0');
    bytes.append(8192, '\x5a');
    ASSERT_TRUE(files::WriteAllAtomic(file, bytes));
}

// A real settings file with many pages, then a stretch of a data page overwritten.
void DamageAPage(const std::string& file) {
    {
        SettingsStore filled;
        ASSERT_TRUE(filled.Open(file));
        // 300 values of 200 bytes make 60000 bytes of text, well over the four pages demanded
        // below.
        for (int i = 0; i < 300; ++i)
            filled.SetString(Key("key", static_cast<size_t>(i)), std::string(200, 'v'));
        ASSERT_TRUE(filled.Save());
    }
    auto bytes = files::ReadAll(file);
    // Makes sure that the overwritten stretch lies inside the file and that there are pages behind
    // it.
    ASSERT_TRUE(bytes && bytes->size() > 4 * 4096);
    // Bytes 8192 to 11191 lie within the third page, counted in pages of 4096. The file header and
    // the first page stay intact, so the damage is not visible from the start of the file.
    for (size_t i = 2 * 4096; i < 2 * 4096 + 3000; ++i) (*bytes)[i] = 0xab;
    ASSERT_TRUE(files::WriteAllAtomic(file, *bytes));
}

void WriteForeignTable(const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // A sound database with a table of the expected name but other columns: SQLite itself finds
    // nothing wrong, so the store has to notice that the table is not its own.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings (something_else INTEGER)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Takes the parameter through WithParamInterface because SettingsStoreTest already derives from
// Test; TestWithParam would bring in a second Test base.
class BadSettingsFile : public SettingsStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSettingsFile, IsMovedAsideAndStoreStartsEmpty) {
    GetParam().make(file);
    // Read before Open, which moves the file away. The check after it also catches a maker that
    // left no file.
    const auto badBytes = files::ReadAll(file);
    ASSERT_TRUE(badBytes);

    LogCapture log;
    ASSERT_TRUE(store.Open(file));
    EXPECT_TRUE(log.ContainsSubstring("settings: " + file + " is unreadable"))
        << ::testing::PrintToString(log.Lines());
    // "key0" is one of the rows DamageAPage saved: nothing is salvaged from a damaged file, not
    // even rows on intact pages.
    EXPECT_FALSE(store.HasKey("key0"));
    // The bytes must be the same, so the player's old data is set aside and not altered or thrown
    // away.
    EXPECT_EQ(files::ReadAll(file + ".corrupt"), badBytes);

    // The fresh file works like any other.
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadSettingsFile,
                         ::testing::Values(BadFileCase{"Garbage", WriteGarbage},
                                           BadFileCase{"SqliteMagicThenJunk", WriteSqliteMagicThenJunk},
                                           BadFileCase{"DamagedPage", DamageAPage},
                                           BadFileCase{"ForeignTable", WriteForeignTable}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SettingsStoreTest, OpenFailsWhenNoFileCanBeMadeButStoreStillWorksInMemory) {
    LogCapture log;
    // Open does not create the missing folder, so SQLite has no place for the file and there is
    // nothing to move aside.
    EXPECT_FALSE(store.Open(folder.File("missing-folder/settings.db")));
    EXPECT_TRUE(log.ContainsSubstring("settings: cannot open"));
    EXPECT_FALSE(store.IsOpen());
    store.SetInt("k", 3);
    EXPECT_EQ(store.GetInt("k"), 3);
    // Save must report the failure even though setting and reading went well in memory.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.ContainsSubstring("settings: cannot save"));
}

// A store is never written empty: a file of no bytes is damage like any other.
TEST_F(SettingsStoreTest, EmptyFileIsLoggedAndMovedAside) {
    ASSERT_TRUE(files::WriteAllAtomic(file, std::string_view()));
    LogCapture log;
    ASSERT_TRUE(store.Open(file));
    EXPECT_TRUE(log.Contains("settings: " + file + " is unreadable (the file is empty), moving it to " + file +
                             ".corrupt and starting empty"))
        << ::testing::PrintToString(log.Lines());
    // An empty vector, not an absent result: the moved file has to exist and hold no bytes.
    EXPECT_EQ(files::ReadAll(file + ".corrupt"), std::vector<uint8_t>{});
    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.CanSave());
}

// A trigger planted from outside makes the middle row of the Save fail: nothing
// of that Save may reach the file, and all of it must still be pending.
TEST_F(SettingsStoreTest, FailedSaveWritesNothingAndKeepsWritesPending) {
    ASSERT_TRUE(store.Open(file));
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());

    sqlite3* other = RawConnection();
    // RAISE(ABORT) undoes the failing statement but leaves the surrounding transaction open. The
    // rows written before it are taken back only if the store rolls back.
    Exec(other,
         "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    store.SetInt("a", 2);
    store.SetString("boom", "x");
    store.SetInt("z", 3);
    {
        LogCapture log;
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(log.ContainsSubstring("settings: saving " + file + " failed: refused"));
    }
    // The failed save must not push the value in memory back to the one on disk.
    EXPECT_EQ(store.GetInt("a"), 2);

    // A second store sees just what reached the file: "a" is still 1, and "z", set along with the
    // refused row, is absent.
    SettingsStore reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetInt("a"), 1);
    EXPECT_FALSE(reader.HasKey("z"));
    reader.Close();

    Exec(other, "DROP TRIGGER refuse");
    sqlite3_close(other);
    // Nothing has been set since the failure, so this save can write the three values only if they
    // were still pending.
    ASSERT_TRUE(store.Save());
    store.Close();
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("a"), 2);
    EXPECT_EQ(store.GetString("boom"), "x");
    EXPECT_EQ(store.GetInt("z"), 3);
}

// A child process saves a counter and a matching text over and over and reports
// each completed Save; it is killed at whatever point it has reached.
TEST_F(SettingsStoreTest, KillDuringSavesKeepsTheLastCompletedSave) {
    // Carries the number of each completed save from the child to the test.
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    // Forked while the fixture's store is still closed, as an SQLite connection must not be
    // carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        SettingsStore saver;
        // _exit ends the child without the exit handlers and the test framework's reporting that
        // it inherited.
        if (!saver.Open(file)) _exit(1);
        for (int i = 1; i <= 100000; ++i) {
            saver.SetInt("counter", i);
            // The text follows from the counter: 503 gives three letters "a" and then "503". Both
            // go into one Save, so a file holding halves of two saves would show a mismatch.
            saver.SetString("text", std::string(static_cast<size_t>(i % 500), 'a') + std::to_string(i));
            // The report is sent after Save has returned, so a number read by the test stands for
            // a finished save.
            if (!saver.Save() || write(reports[1], &i, sizeof i) != sizeof i) _exit(2);
        }
        _exit(0);
    }
    // With this end left open, read would wait forever if the child stopped early, as the pipe
    // would still have a writer.
    close(reports[1]);
    int last = 0;
    // Waits for 40 completed saves, or for the end of the pipe if the child gives up first.
    while (last < 40 && read(reports[0], &last, sizeof last) == sizeof last) {
    }
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the file is opened, so that it no longer holds locks or
    // writes.
    waitpid(child, &status, 0);
    close(reports[0]);
    ASSERT_GE(last, 40) << "the saving child stopped early";

    LogCapture log;
    ASSERT_TRUE(store.Open(file));
    // A save cut short must be recovered from, not taken for a damaged file.
    EXPECT_FALSE(log.ContainsSubstring("unreadable"));
    const int counter = store.GetInt("counter");
    // The child went on saving until the kill arrived, so the file may be ahead of the last number
    // read, but not behind it.
    EXPECT_GE(counter, last);
    EXPECT_EQ(store.GetString("text"),
              std::string(static_cast<size_t>(counter % 500), 'a') + std::to_string(counter));
}

class PrefsTest : public SettingsStoreTest {};

TEST_F(PrefsTest, WithoutStoreReadsGiveDefaultsAndWritesAreDropped) {
    // The attached store is static state shared between tests, so this test sets its own starting
    // point.
    Prefs::Attach(nullptr);
    Prefs::SetInt("k", 1);
    Prefs::SetFloat("f", 1.f);
    Prefs::SetString("s", "x");
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_EQ(Prefs::GetInt("k", 9), 9);
    EXPECT_EQ(Prefs::GetFloat("f", 9.f), 9.f);
    EXPECT_EQ(Prefs::GetString("s", "def"), "def");
    EXPECT_FALSE(Prefs::Save());
}

TEST_F(PrefsTest, ForwardsToTheAttachedStore) {
    ASSERT_TRUE(store.Open(file));
    store.SetInt("existing", 4);
    // Prefs is given a pointer to the fixture's store, so the test detaches it again before the
    // fixture goes away.
    Prefs::Attach(&store);
    EXPECT_EQ(Prefs::GetInt("existing"), 4);
    Prefs::SetInt("k", 1);
    Prefs::SetFloat("f", 0.5f);
    Prefs::SetString("s", "x");
    EXPECT_TRUE(Prefs::HasKey("s"));
    EXPECT_TRUE(Prefs::Save());
    Prefs::Attach(nullptr);
    // The value is in the store, but without an attachment the default comes back.
    EXPECT_EQ(Prefs::GetInt("k", -1), -1);

    store.Close();
    ASSERT_TRUE(store.Open(file));
    // Read from the store directly after a reopening, which shows that Prefs::Save wrote to the
    // file.
    EXPECT_EQ(store.GetInt("k"), 1);
    EXPECT_EQ(store.GetFloat("f"), 0.5f);
    EXPECT_EQ(store.GetString("s"), "x");
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Runs `body` in a child process and gives back what it said: "" when all went well,
// "skip: ..." when the row cannot be played here, otherwise what went wrong. What a
// child does to its privileges or mounts ends with it.
std::string InChild(const std::function<std::string()>& body) {
    // The child's answer travels as text because an assertion recorded there would stay in the
    // child's copy of the test state.
    int said[2];
    if (pipe(said) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(said[0]);
        const std::string text = body();
        (void)!write(said[1], text.data(), text.size());
        // Skips the rest of the test program, which the child would otherwise run a second time.
        _exit(0);
    }
    // Needed for the loop below to end: read reports the end of the pipe once no process holds the
    // writing side.
    close(said[1]);
    std::string text;
    char buffer[512];
    // Reads to the end before waiting for the child; the other way round, a message larger than
    // the pipe would leave both waiting for each other.
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(said[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal never reached _exit. Without this case its empty text would count
    // as success.
    if (!WIFEXITED(status)) return "the child died: " + text;
    return text;
}

// Returns from the function around it, so it fits just functions and lambdas that return
// std::string. The do-while makes it a single statement, which keeps it usable in an if without
// braces.
#define CHILD_CHECK(condition)                                                     \
    do {                                                                           \
        if (!(condition)) return std::string("line ") + std::to_string(__LINE__) + ": " #condition; \
    } while (false)

size_t LinesWith(const LogCapture& log, const std::string& part) {
    size_t n = 0;
    // Adds one per line that holds the text, however often it occurs in that line.
    for (const auto& line : log.Lines()) n += line.find(part) != std::string::npos;
    return n;
}

// A store saved and closed cleanly, the way a run leaves it.
void WriteStore(const std::string& file) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(file));
    // 75.5 has an exact binary form, so later tests may compare it with ==.
    store.SetFloat("ABCTime12", 75.5f);
    store.SetInt("LastCat", 3);
    ASSERT_TRUE(store.Save());
}

// What every unwritable store must do: show what it holds, refuse saves with one log line
// (and one notice), keep the changes, and save them all once the place can be written again.
std::string PlayUnwritable(const std::string& file, const std::function<void()>& makeWritable) {
    LogCapture log;
    SettingsStore store;
    CHILD_CHECK(store.Open(file));
    CHILD_CHECK(store.GetFloat("ABCTime12") == 75.5f);
    CHILD_CHECK(store.GetInt("LastCat") == 3);
    // No save has been tried yet: Open itself has to find out that the place cannot be written.
    CHILD_CHECK(!store.CanSave());
    CHILD_CHECK(store.TakeSaveNotice());
    // The notice is handed out once, so asking a second time gives false.
    CHILD_CHECK(!store.TakeSaveNotice());
    store.SetInt("LastCat", 4);
    CHILD_CHECK(!store.Save());
    store.SetFloat("ABCTime48", 300.0f);
    // A second change and a second failure: the log must still hold a single line, and both
    // changes have to wait.
    CHILD_CHECK(!store.Save());
    CHILD_CHECK(LinesWith(log, "settings: cannot save") == 1);
    CHILD_CHECK(store.GetInt("LastCat") == 4);

    makeWritable();
    // The same open store recovers, without being reopened and without the changes being set
    // again.
    CHILD_CHECK(store.Save());
    CHILD_CHECK(store.CanSave());
    store.Close();
    SettingsStore again;
    CHILD_CHECK(again.Open(file));
    CHILD_CHECK(again.GetFloat("ABCTime12") == 75.5f);
    CHILD_CHECK(again.GetInt("LastCat") == 4);
    CHILD_CHECK(again.GetFloat("ABCTime48") == 300.0f);
    // A place that cannot be written must not be mistaken for a damaged file.
    CHILD_CHECK(!files::Exists(file + ".corrupt"));
    return "";
}

// A data folder that cannot be written. Root writes anywhere, so as root the child plays the
// row as an ordinary user owning the folder.
TEST(SettingsStoreUnwritable, ReadOnlyFolderShowsWhatIsStoredAndSavesOnceItCan) {
    TempFolder folder;
    // A folder inside the temporary one, so that taking away the right to write affects just this
    // level.
    const std::string data = folder.File("data");
    std::filesystem::create_directories(data);
    WriteStore(data + "/settings.db");
    constexpr uid_t NOBODY = 65534;
    if (geteuid() == 0) {
        // The iterator does not yield the folder it starts from, hence the separate chown after
        // the loop.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            ASSERT_EQ(chown(entry.path().c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(chown(folder.Path().c_str(), NOBODY, NOBODY), 0);
    }
    const std::string said = InChild([&] {
        // The group has to go first: once the user is no longer root, the process may not change
        // its group.
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) return std::string("cannot become nobody");
        // Done after the change of user, as the folder's owner. Mode 0555 still lets the store
        // list the folder and open files in it, but not create any, such as the journal SQLite
        // keeps beside its database.
        CHILD_CHECK(chmod(data.c_str(), 0555) == 0);
        // The folder is shut: a file can no longer be made in it.
        CHILD_CHECK(!files::WriteAllAtomic(data + "/probe", std::string_view("x")));
        return PlayUnwritable(data + "/settings.db", [&] { chmod(data.c_str(), 0755); });
    });
    EXPECT_EQ(said, "");
}

// A full disk: a tiny tmpfs of our own, in a mount namespace of the child's own. Where the
// tests may not mount (an ordinary user in CI), the row is skipped and says why.
TEST(SettingsStoreUnwritable, FullDiskShowsWhatIsStoredAndSavesWhenSpaceReturns) {
    TempFolder folder;
    const std::string disk = folder.File("disk");
    std::filesystem::create_directories(disk);
    const std::string said = InChild([&] {
        // Gives the child its own view of the mounts, which disappears with it, so nothing has to
        // be unmounted.
        if (unshare(CLONE_NEWNS) != 0) return std::string("skip: no mount namespace: ") + std::strerror(errno);
        // Where the root mount is shared, a new mount would spread to the parent's namespace as
        // well; marking the tree private prevents that.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("skip: mounts are not private: ") + std::strerror(errno);
        // 512k is 128 blocks of 4096 bytes: room for the small store, and quickly filled.
        if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=512k") != 0)
            return std::string("skip: cannot mount a tmpfs: ") + std::strerror(errno);
        const std::string file = disk + "/settings.db";
        {
            // Saved while there is room, and closed at the end of the scope. It uses CHILD_CHECK,
            // since a failed assertion in the child would not reach the test.
            SettingsStore store;
            CHILD_CHECK(store.Open(file));
            store.SetFloat("ABCTime12", 75.5f);
            store.SetInt("LastCat", 3);
            CHILD_CHECK(store.Save());
        }
        // Fill what is left to the last byte.
        const std::string filler = disk + "/filler";
        const int out = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
        CHILD_CHECK(out >= 0);
        const std::vector<char> block(4096, 'x');
        // Whole blocks first for speed, then single bytes, until write fails for lack of space.
        while (::write(out, block.data(), block.size()) > 0) {
        }
        while (::write(out, block.data(), 1) > 0) {
        }
        ::close(out);
        // Removing the filler gives the space back at once because its descriptor is already
        // closed; a file still open would keep its blocks.
        return PlayUnwritable(file, [&] { std::remove(filler.c_str()); });
    });
    // The skip has to be declared here in the parent, where the framework sees it. 6 is the length
    // of "skip: ", so just the reason is shown.
    if (said.starts_with("skip: ")) GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace eng
