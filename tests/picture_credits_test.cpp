// Picture credits: the content folder's CREDITS.md rows, read into the feeds of
// the real content server on loopback and of the static export.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/PictureCredits.h"
#include "server/StaticExport.h"
#include "support/ContentServerRunner.h"
#include "support/TestFiles.h"

namespace content {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader =
    "| File | Source package | Original | Author | Licence |\n| --- | --- | --- | --- | --- |\n";

// Fills the cells in the order of kHeader, with fixed text in the two columns no credit uses.
// Nothing is escaped here: a bar inside an author has to be passed as \| or it would start another
// cell. The line end is included, so rows can be joined with +.
std::string Row(std::string_view file, std::string_view author, std::string_view license) {
    return "| " + std::string(file) + " | pkg | /orig.jpg | " + std::string(author) + " | " + std::string(license) +
           " |\n";
}

TEST(PictureCredits, TakesWellFormedRowsOfPictureTablesOnly) {
    // One byte past the limit, beside a field of exactly the limit: together they pin the limit as
    // inclusive.
    const std::string longField(kMaxCreditFieldBytes + 1, 'a');
    const std::string fullField(kMaxCreditFieldBytes, 'a');
    struct Case {
        std::string name;
        std::string text;
        PictureCredits credits;
        // Tells a refused row from text that was never a credits row: both give no credits, but
        // only the refused row counts as a problem.
        size_t problems;
    };
    // A row needs as many cells as its head, so three cells under kHeader's five are one problem.
    // After a paragraph the table is over, and a row there is passed by with no problem. When a
    // file has two rows, the first (Ann) stays and the second (Bob) is the problem. In the case
    // over the line limit the filler sits in a column no credit uses, so it is the length of the
    // line that counts and not that of a field.
    const std::vector<Case> cases = {
        {"a plain row", std::string(kHeader) + Row("1-other/clock.jpg", "Peter Nerlich, 2018", "CC-BY-SA-4.0"),
         {{"1-other/clock.jpg", {"Peter Nerlich, 2018", "CC-BY-SA-4.0"}}}, 0},
        {"quotes and an escaped bar", std::string(kHeader) + Row("2-nature/a.png", "Trevor \"Free\\|space\"", "CC0-1.0"),
         {{"2-nature/a.png", {"Trevor \"Free|space\"", "CC0-1.0"}}}, 0},
        {"columns in another order",
         "| Author | File | Licence |\n|:-|:-:|-:|\n| Ann | 4-animals/cat.jpg | MIT |\n",
         {{"4-animals/cat.jpg", {"Ann", "MIT"}}}, 0},
        {"a field at the limit", std::string(kHeader) + Row("1-other/a.jpg", fullField, fullField),
         {{"1-other/a.jpg", {fullField, fullField}}}, 0},
        {"CRLF line ends", "| File | Author | Licence |\r\n| --- | --- | --- |\r\n| 1-other/a.jpg | Ann | MIT |\r\n",
         {{"1-other/a.jpg", {"Ann", "MIT"}}}, 0},
        {"another table is left alone", "| File | Shows |\n| --- | --- |\n| 3-architecture/aqueduct.jpg | an aqueduct |\n",
         {}, 0},
        {"a paragraph ends the table",
         std::string(kHeader) + "\nText.\n| 1-other/a.jpg | p | o | Ann | MIT |\n", {}, 0},
        {"too few cells", std::string(kHeader) + "| 1-other/a.jpg | Ann | MIT |\n", {}, 1},
        {"too many cells", std::string(kHeader) + "| 1-other/a.jpg | p | o | Ann | MIT | extra |\n", {}, 1},
        {"an empty author", std::string(kHeader) + Row("1-other/a.jpg", "", "MIT"), {}, 1},
        {"an author over the limit", std::string(kHeader) + Row("1-other/a.jpg", longField, "MIT"), {}, 1},
        {"a licence over the limit", std::string(kHeader) + Row("1-other/a.jpg", "Ann", longField), {}, 1},
        {"a control character", std::string(kHeader) + Row("1-other/a.jpg", "Ann\x1b[2J", "MIT"), {}, 1},
        {"a row over the line limit",
         std::string(kHeader) + "| 1-other/a.jpg | " + std::string(kMaxCreditLineBytes, 'p') + " | o | Ann | MIT |\n", {}, 1},
        {"no category folder", std::string(kHeader) + Row("a.jpg", "Ann", "MIT"), {}, 1},
        {"a parent folder", std::string(kHeader) + Row("1-other/../../secret.jpg", "Ann", "MIT"), {}, 1},
        {"an absolute path", std::string(kHeader) + Row("/etc/passwd", "Ann", "MIT"), {}, 1},
        {"a folder that is no category", std::string(kHeader) + Row("promo/x/image.jpg", "Ann", "MIT"), {}, 1},
        {"a sub-folder", std::string(kHeader) + Row("1-other/deep/a.jpg", "Ann", "MIT"), {}, 1},
        {"a hidden file", std::string(kHeader) + Row("1-other/.a.jpg", "Ann", "MIT"), {}, 1},
        {"no picture", std::string(kHeader) + Row("1-other/notes.txt", "Ann", "MIT"), {}, 1},
        {"the first row of a file counts",
         std::string(kHeader) + Row("1-other/a.jpg", "Ann", "MIT") + Row("1-other/a.jpg", "Bob", "GPL-2+"),
         {{"1-other/a.jpg", {"Ann", "MIT"}}}, 1},
        {"a bad row leaves the others", std::string(kHeader) + "| broken |\n" + Row("1-other/b.jpg", "Bob", "MIT"),
         {{"1-other/b.jpg", {"Bob", "MIT"}}}, 1},
        {"no header cells", "|\n|\n", {}, 0},
        {"nothing", "", {}, 0},
    };
    for (const auto& c : cases) {
        const CreditsReading reading = ParseCredits(c.text);
        EXPECT_EQ(reading.credits, c.credits) << c.name;
        EXPECT_EQ(reading.problems.size(), c.problems) << c.name;
        for (const auto& problem : reading.problems) EXPECT_TRUE(problem.starts_with("line ")) << c.name << ": " << problem;
    }
}

TEST(PictureCredits, TheShippedRecordsCreditEveryPhotographAndNoDrawing) {
    const std::string text = ReadTestFile(fs::path(JIGSAW_TEST_SOURCE_CONTENT) / "CREDITS.md");
    const CreditsReading reading = ParseCredits(text);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(reading.problems.empty()) << reading.problems.front();
    // A lower bound, so that pictures can be added without touching the test.
    EXPECT_GE(reading.credits.size(), 20u);
    EXPECT_EQ(reading.credits.at("1-other/clock.jpg"), (PictureCredit{"Peter Nerlich, 2018", "CC-BY-SA-4.0"}));
    EXPECT_FALSE(reading.credits.contains("3-architecture/aqueduct.jpg"));
}

// A content folder with one credited and one uncredited picture.
class CreditedFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteTestFile(content / "1-other" / "credited.jpg", "jpeg bytes");
        WriteTestFile(content / "1-other" / "plain.jpg", "jpeg bytes");
        WriteCredits(std::string(kHeader) + Row("1-other/credited.jpg", "Ann Example, 2020", "CC-BY-4.0") +
                     Row("1-other/../../outside.jpg", "Nobody", "MIT") + "| 1-other/plain.jpg | too | few |\n");
        server.Start(content);
    }

    // Written with a later modification time than before, as an edit some time later has.
    void WriteCredits(const std::string& text) {
        const fs::path file = content / "CREDITS.md";
        // Read before the file is written, since writing sets a new time. The first write has no
        // earlier time and starts from now.
        const auto before = fs::exists(file) ? fs::last_write_time(file) : fs::file_time_type::clock::now();
        WriteTestFile(file, text);
        // Two writes in quick succession could get the same time from a coarse file system clock;
        // a full second past the last one keeps the versions apart.
        fs::last_write_time(file, before + std::chrono::seconds(1));
    }

    // A failed request marks the test as failed and gives an empty array, so the caller goes on.
    // Indexing that array yields null, for which contains() is false; without the recorded
    // failure, a check that a credit is absent would pass with no feed at all.
    nlohmann::json Items() {
        const auto res = server.Client().Get("/feed.php?cat=1");
        if (!res || res->status != 200) {
            ADD_FAILURE() << "no feed";
            return nlohmann::json::array();
        }
        return nlohmann::json::parse(res->body).at("items");
    }

    ContentServerRunner server;
    // Initialised from server, so it has to be declared after it.
    const fs::path content = server.Root() / "content";
};

TEST_F(CreditedFeedTest, FeedCarriesTheCreditOfACreditedPictureOnly) {
    const auto items = Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("credit"), (nlohmann::json{{"author", "Ann Example, 2020"}, {"license", "CC-BY-4.0"}}));
    // The uncredited item is exactly what it was before credits existed.
    EXPECT_EQ(items[1], (nlohmann::json{{"image", server.BaseUrl() + "/pictures/1-other/plain.jpg"}}));
    // Each row left out is logged once, however often the feed is built.
    EXPECT_EQ(server.LogLinesWith("CREDITS.md: line 4: "), 1);
    EXPECT_EQ(server.LogLinesWith("CREDITS.md: line 5: "), 1);
    Items();
    // One line for each of the two bad rows, and none added by the second feed.
    EXPECT_EQ(server.LogLinesWith("CREDITS.md: "), 2);
}

TEST_F(CreditedFeedTest, AnEditedCreditsFileShowsInTheNextFeed) {
    // Also has the server read the first version, so that what follows is an edit of a file
    // already in use.
    ASSERT_FALSE(Items()[1].contains("credit"));
    WriteCredits(std::string(kHeader) + Row("1-other/plain.jpg", "Bob", "CC0-1.0"));
    auto items = Items();
    EXPECT_FALSE(items[0].contains("credit"));
    EXPECT_EQ(items[1].at("credit").at("author"), "Bob");

    // One byte over the size limit: the file is refused as a whole, and Bob's credit from the
    // version before does not linger.
    WriteCredits(std::string(kMaxCreditsBytes + 1, '|'));
    items = Items();
    EXPECT_FALSE(items[0].contains("credit"));
    EXPECT_FALSE(items[1].contains("credit"));
    EXPECT_EQ(server.LogLinesWith("CREDITS.md: unreadable, or over"), 1);

    // With no credits file the feed is still served, just without credits.
    fs::remove(content / "CREDITS.md");
    EXPECT_FALSE(Items()[1].contains("credit"));
}

TEST_F(CreditedFeedTest, TheStaticExportCarriesTheSameCredits) {
    const fs::path out = server.Root() / "site";
    std::string error;
    const auto summary = ExportStatic({content, out, "https://cdn.example.test/jigsaw", 8080}, error);
    // Stops the test here on failure, as summary is dereferenced next.
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->credit_problems.size(), 2u);
    const auto items = nlohmann::json::parse(ReadTestFile(out / "feeds" / "cat1.json")).at("items");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("credit").at("license"), "CC-BY-4.0");
    EXPECT_FALSE(items[1].contains("credit"));
}

}  // namespace
}  // namespace content
