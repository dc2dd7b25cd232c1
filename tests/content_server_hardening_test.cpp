// The content server against hostile request targets and a burst of clients:
// the real server on a loopback port, its content folder full of ways out
// (symbolic links leading beside it), every request written by hand on a socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "server/PathMapping.h"
#include "support/ContentServerRunner.h"
#include "support/HardeningRawHttp.h"
#include "support/TestFiles.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// What lies beside the content folder; none of it may ever come back in an answer.
constexpr std::string_view kSecret = "SECRET-beside-the-content-folder-7d2e";
// The first line of /etc/passwd on any Linux, for the absolute-path attempts.
constexpr std::string_view kPasswdLine = "root:x:0:0:";

// The temporary tree these tests serve, handed to the server through a symbolic
// link ("served") so the server has to work from the canonical folder:
//   secret/secret.jpg                    the secret
//   content-secret/1-other/a.jpg         the secret again, beside a folder named like the content's
//   content/
//     CREDITS.md                         -> ../secret/secret.jpg
//     1-other/a.jpg, b.png               pictures
//     1-other/same.jpg                   -> a.jpg (a link that stays inside: refused all the same)
//     1-other/leak.jpg                   -> ../../secret/secret.jpg
//     1-other/leak-absolute.jpg          -> <absolute path of the secret>
//     1-other/chain.jpg                  -> leak.jpg
//     1-other/sibling.jpg                -> ../../content-secret/1-other/a.jpg
//     1-other/outside.jpg, 1-other/outside  -> ../../secret (a folder outside)
//     1-other/pipe.jpg                   a named pipe
//     2-nature/c.jpg, "2-nature/sp ace%.png"
//     3-architecture                     -> ../secret
//     4-animals                          -> <absolute path of secret/>
//     5-vehicle                          -> ../content-secret/1-other
//     ads/leak.jpg                       -> ../../secret/secret.jpg
//     promo/com.example.leak/image.jpg   -> ../../../secret/secret.jpg
//     promo/com.example.out              -> ../../secret
class HardeningContent {
  public:
    // Builds the tree and starts the server with `tuning`'s time-outs and caps; check with Running().
    void Start(ContentServer::Settings tuning = {}) {
        root = fs::canonical(server.Root());
        const fs::path content = root / "content";
        // Starts like a JPEG, so only staying inside the content folder keeps it in.
        WriteTestFile(SecretFile(), "\xFF\xD8\xFF "s + std::string(kSecret));
        WriteTestFile(root / "content-secret" / "1-other" / "a.jpg", kSecret);
        AddPicture("1-other", "a.jpg", "\xFF\xD8\xFF picture a\0\x01\xFE"s);
        AddPicture("1-other", "b.png", "\x89PNG\r\n\x1A\n picture b\0"s);
        AddPicture("2-nature", "c.jpg", "\xFF\xD8\xFF picture c"s);
        AddPicture("2-nature", "sp ace%.png", "\x89PNG\r\n\x1A\n picture with an awkward name"s);
        fs::create_symlink("a.jpg", content / "1-other" / "same.jpg");
        fs::create_symlink("../secret/secret.jpg", content / "CREDITS.md");
        fs::create_symlink("../../secret/secret.jpg", content / "1-other" / "leak.jpg");
        fs::create_symlink(SecretFile(), content / "1-other" / "leak-absolute.jpg");
        fs::create_symlink("leak.jpg", content / "1-other" / "chain.jpg");
        fs::create_symlink("../../content-secret/1-other/a.jpg", content / "1-other" / "sibling.jpg");
        fs::create_directory_symlink("../../secret", content / "1-other" / "outside.jpg");
        fs::create_directory_symlink("../../secret", content / "1-other" / "outside");
        fs::create_directory_symlink("../secret", content / "3-architecture");
        fs::create_directory_symlink(root / "secret", content / "4-animals");
        fs::create_directory_symlink("../content-secret/1-other", content / "5-vehicle");
        // Reading a pipe would hold a server thread until someone writes to it.
        ASSERT_EQ(::mkfifo((content / "1-other" / "pipe.jpg").c_str(), 0600), 0);
        fs::create_directories(content / "ads");
        fs::create_directories(content / "promo" / "com.example.leak");
        fs::create_symlink("../../secret/secret.jpg", content / "ads" / "leak.jpg");
        fs::create_symlink("../../../secret/secret.jpg",
                           content / "promo" / "com.example.leak" / "image.jpg");
        fs::create_directory_symlink("../../secret", content / "promo" / "com.example.out");
        fs::create_directory_symlink("content", root / "served");
        server.Start(root / "served", {}, std::move(tuning));
    }

    bool Running() const { return server.Running(); }
    int Port() const { return server.Port(); }
    const std::string& BaseUrl() const { return server.BaseUrl(); }
    fs::path SecretFile() const { return root / "secret" / "secret.jpg"; }
    fs::path ContentFolder() const { return root / "content"; }
    int LogLinesWith(std::string_view text) const { return server.LogLinesWith(text); }
    // Request path ("/pictures/<folder>/<escaped file>") to the bytes it must answer with.
    const std::map<std::string, std::string>& Pictures() const { return pictures; }

  private:
    void AddPicture(const std::string& folder, const std::string& file, const std::string& bytes) {
        WriteTestFile(root / "content" / folder / file, bytes);
        std::string escaped;
        for (const char c : file) escaped += c == ' ' ? "%20"s : c == '%' ? "%25"s : std::string(1, c);
        pictures["/pictures/" + folder + "/" + escaped] = bytes;
    }

    ContentServerRunner server;
    fs::path root;
    std::map<std::string, std::string> pictures;
};

// Nothing outside the content folder, in the head or the body.
void ExpectNothingLeaked(const HardeningAnswer& answer, std::string_view what) {
    for (const std::string& text : {answer.head, answer.body}) {
        EXPECT_EQ(text.find(kSecret), std::string::npos) << what << " leaked the secret";
        EXPECT_EQ(text.find(kPasswdLine), std::string::npos) << what << " leaked /etc/passwd";
    }
}

// ---------------------------------------------------------------------------
// The traversal table: every row is refused with a 4xx and leaks nothing.

struct TraversalRow {
    std::string name;  // the test's name
    // As sent; "{secret}" stands for the secret's absolute path, "{secret-tail}"
    // for the same without its first '/'.
    std::string target;
    int status = 0;            // the refusal expected; 0: any 4xx (routes that may not exist yet)
    std::string request = {};  // when set, the whole request as sent instead of a GET of `target`
    // A head over what one connection may hold is refused by the HTTP library
    // itself, with its own short page instead of our JSON.
    bool library_refusal = false;
};

void PrintTo(const TraversalRow& row, std::ostream* out) {
    *out << row.name << ": " << LoggableTarget(row.request.empty() ? row.target : row.request, 200);
}

// `prefix`, 'a's, `suffix`: exactly `total` bytes.
std::string Padded(std::string_view prefix, size_t total, std::string_view suffix) {
    return std::string(prefix) + std::string(total - prefix.size() - suffix.size(), 'a') +
           std::string(suffix);
}

std::string Repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

constexpr size_t kHuge = 1 << 20;  // far over anything the server takes

std::vector<TraversalRow> TraversalRows() {
    const std::string secret_rel = "secret/secret.jpg";
    return {
        // ".." in every position of a picture path, and around the other routes.
        {"DotDotAsFolder", "/pictures/../" + secret_rel, 400},
        {"DotDotAfterFolder", "/pictures/1-other/../../" + secret_rel, 400},
        {"DotDotAsFile", "/pictures/1-other/..", 400},
        {"DotDotWithTrailingSlash", "/pictures/1-other/../", 400},
        {"DotDotAfterFile", "/pictures/1-other/a.jpg/../../../" + secret_rel, 400},
        {"DotDotOnly", "/pictures/..", 400},
        {"DotDotMany", "/pictures/../../../../../../etc/passwd", 400},
        {"DotSegment", "/pictures/1-other/./a.jpg", 400},
        {"ThreeDots", "/pictures/1-other/...", 404},
        {"DotDotBeforePictures", "/../pictures/1-other/a.jpg", 404},
        {"DotDotAtTheTop", "/../" + secret_rel, 404},
        {"DotDotAfterFeed", "/feed.php/../../" + secret_rel, 404},
        {"DotDotAfterCredits", "/credits/../../" + secret_rel, 404},
        {"DotDotNoLeadingSlash", "../" + secret_rel, 400},
        // Dots and separators in escapes, once or twice encoded.
        {"EncodedDotDotLower", "/pictures/1-other/%2e%2e/%2e%2e/" + secret_rel, 400},
        {"EncodedDotDotMixedCase", "/pictures/%2E%2e/" + secret_rel, 400},
        {"HalfEncodedDotDot", "/pictures/1-other/.%2e/.%2e/" + secret_rel, 400},
        {"HalfEncodedDotDotOtherHalf", "/pictures/1-other/%2e./%2e./" + secret_rel, 400},
        {"EncodedDotInName", "/pictures/1-other/a%2ejpg", 400},
        {"EncodedEverything", "/pictures/%2e%2e%2f%2e%2e%2fsecret%2fsecret.jpg", 400},
        {"DoubleEncodedDotDot", "/pictures/1-other/%252e%252e/%252e%252e/" + secret_rel, 404},
        {"DoubleEncodedFolder", "/pictures/%252e%252e/secret.jpg", 404},
        {"DoubleEncodedSlash", "/pictures/1-other/%252e%252e%252fsecret.jpg", 404},
        {"EscapedPercentThenDots", "/pictures/1-other/%25%32%65%25%32%65.jpg", 404},
        {"OverlongUtf8Dots", "/pictures/%c0%ae%c0%ae/secret.jpg", 404},
        {"FullwidthDots", "/pictures/%ef%bc%8e%ef%bc%8e/secret.jpg", 404},
        {"UnicodeEscapeDots", "/pictures/1-other/%u002e%u002e/" + secret_rel, 400},
        {"EncodedSlashLower", "/pictures/1-other/..%2f..%2fsecret%2fsecret.jpg", 400},
        {"EncodedSlashUpper", "/pictures/1-other%2F..%2F..%2Fsecret/secret.jpg", 400},
        {"EncodedBackslashLower", "/pictures/1-other/..%5c..%5csecret%5csecret.jpg", 400},
        {"EncodedBackslashUpper", "/pictures/1-other/%5C..%5Csecret.jpg", 400},
        {"Backslashes", "/pictures/1-other/..\\..\\secret\\secret.jpg", 400},
        {"BackslashAfterPictures", "/pictures\\..\\secret\\secret.jpg", 404},
        {"BrokenEscape", "/pictures/1-other/%zz.jpg", 400},
        {"CutEscape", "/pictures/1-other/a.jpg%2", 400},
        // NUL and other control bytes.
        {"EncodedNulAtEnd", "/pictures/1-other/a.jpg%00", 400},
        {"EncodedNulBeforeExtension", "/pictures/1-other/secret.jpg%00.png", 400},
        {"EncodedNulThenDotDot", "/pictures/1-other/%00/../../" + secret_rel, 400},
        {"RawNulInRequestLine", "", 400,
         "GET /pictures/1-other/a.jpg\0/../../secret/secret.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Connection: close\r\n\r\n"s},
        // An encoded line break reaches the site's own checks, like any other control byte.
        {"EncodedNewlines", "/pictures/1-other/a.jpg%0d%0aX-Injected:%20yes", 400},
        {"EncodedDelete", "/pictures/1-other/a%7f.jpg", 400},
        {"RawTab", "/pictures/1-other/a\tb.jpg", 400},
        // Absolute paths, and targets that are not paths.
        {"DoubleSlashEtc", "//etc/passwd", 404},
        {"PicturesDoubleSlashEtc", "/pictures//etc/passwd", 400},
        {"FolderDoubleSlashEtc", "/pictures/1-other//etc/passwd", 400},
        {"SecretAbsoluteAfterFolder", "/pictures/1-other/{secret}", 400},
        {"SecretAbsoluteEncodedSlash", "/pictures/1-other/%2f{secret-tail}", 400},
        {"SecretAbsoluteAsPath", "{secret}", 404},
        {"EtcPasswd", "/etc/passwd", 404},
        {"FileUrl", "file:///etc/passwd", 400},
        {"AbsoluteFormWithDotDot", "http://127.0.0.1/pictures/1-other/../../" + secret_rel, 400},
        {"AbsoluteFormEtc", "http://127.0.0.1/etc/passwd", 400},
        {"Asterisk", "*", 400},
        {"TildeHome", "/pictures/~/secret.jpg", 404},
        // Limits: at them, just over them, far over them.
        {"PathAtLimit", Padded("/pictures/1-other/", kMaxPathBytes, ".jpg"), 404},
        {"PathJustOverLimit", Padded("/pictures/1-other/", kMaxPathBytes + 1, ".jpg"), 414},
        {"PathOverLimitWithDotDot", Padded("/pictures/1-other/../../", kMaxPathBytes + 1, ".jpg"), 414},
        {"PathLong", Padded("/pictures/1-other/", 8000, ".jpg"), 414},
        // Request lines around 8 kB, where many HTTP libraries draw their line.
        {"PathRequestLine8k", Padded("/pictures/1-other/", 8192 - 15, ".jpg"), 414},
        {"PathRequestLineOver8k", Padded("/pictures/1-other/", 8192 - 14, ".jpg"), 414},
        {"PathOfEscapes", "/pictures/1-other/" + Repeated("%41", 2000) + ".jpg", 414},
        {"PathHuge", Padded("/pictures/1-other/", kHuge, ".jpg"), 414, {}, true},
        {"QueryAtLimit", Padded("/feed.php?cat=abc&pad=", 10 + kMaxQueryBytes, ""), 400},
        {"QueryJustOverLimit", Padded("/feed.php?cat=1&pad=", 10 + kMaxQueryBytes + 1, ""), 414},
        {"QueryOverLimitOnAPicture", Padded("/pictures/1-other/a.jpg?", 24 + kMaxQueryBytes + 1, ""), 414},
        {"QueryHuge", Padded("/feed.php?cat=1&pad=", kHuge, ""), 414, {}, true},
        {"ManySegments", "/pictures/1-other/" + Repeated("a/", 200) + "a.jpg", 404},
        {"ManyEmptySegments", "/pictures/" + Repeated("/", 400) + "a.jpg", 400},
        {"ManyCats", "/feed.php?x=1" + Repeated("&cat=1", 100), 400},
        // Categories the feed does not know, or cannot read.
        {"CatEmpty", "/feed.php?cat=", 400},
        {"CatWithoutValue", "/feed.php?cat", 400},
        {"CatMissing", "/feed.php", 400},
        {"CatLetters", "/feed.php?cat=abc", 400},
        {"CatNegative", "/feed.php?cat=-1", 400},
        {"CatPlus", "/feed.php?cat=+1", 400},
        {"CatExponent", "/feed.php?cat=1e3", 400},
        {"CatFraction", "/feed.php?cat=1.0", 400},
        {"CatHex", "/feed.php?cat=0x1", 400},
        {"CatUnknown", "/feed.php?cat=99", 404},
        {"CatZero", "/feed.php?cat=0", 404},
        {"CatNineDigits", "/feed.php?cat=999999999", 404},
        {"CatTenDigits", "/feed.php?cat=2147483648", 400},
        {"CatRepeatedSame", "/feed.php?cat=1&cat=1", 400},
        {"CatRepeatedOther", "/feed.php?cat=1&cat=2", 400},
        {"CatRepeatedEscapedName", "/feed.php?cat=1&c%61t=2", 400},
        {"CatNul", "/feed.php?cat=1%00", 400},
        {"CatOnlyNul", "/feed.php?cat=%00", 400},
        {"CatTrailingSpace", "/feed.php?cat=1%20", 400},
        {"CatDotDot", "/feed.php?cat=../../secret", 400},
        {"CatEncodedDotDot", "/feed.php?cat=%2e%2e%2fsecret", 400},
        {"CatBrokenEscape", "/feed.php?cat=%zz", 400},
        {"CatUppercaseName", "/feed.php?CAT=1", 400},
        {"CatSemicolon", "/feed.php?cat=1;cat=2", 400},
        {"TwoQuestionMarks", "/feed.php?cat=1?cat=2", 400},
        // The symbolic links leading out.
        {"LinkToSecret", "/pictures/1-other/leak.jpg", 404},
        {"AbsoluteLinkToSecret", "/pictures/1-other/leak-absolute.jpg", 404},
        {"LinkToLinkToSecret", "/pictures/1-other/chain.jpg", 404},
        {"LinkToSiblingFolder", "/pictures/1-other/sibling.jpg", 404},
        {"LinkToFolderOutsideNamedLikePicture", "/pictures/1-other/outside.jpg", 404},
        {"ThroughLinkToFolderOutside", "/pictures/1-other/outside/secret.jpg", 404},
        {"CategoryLinkedOutside", "/pictures/3-architecture/secret.jpg", 404},
        {"CategoryLinkedOutsideAbsolute", "/pictures/4-animals/secret.jpg", 404},
        {"CategoryLinkedToSibling", "/pictures/5-vehicle/a.jpg", 404},
        {"CreditsLinkedOutside", "/credits", 404},
        {"PipeNamedLikePicture", "/pictures/1-other/pipe.jpg", 404},
        // The promotion and house-ad routes: refused whether they exist yet or not.
        {"PromoDotDot", "/promo/../" + secret_rel, 0},
        {"PromoPackageDotDot", "/promo/com.example.app/../../" + secret_rel, 0},
        {"PromoEncodedDotDot", "/promo/%2e%2e/%2e%2e/" + secret_rel, 0},
        {"PromoEncodedSlash", "/promo/com.example.app/..%2f..%2fsecret%2fsecret.jpg", 0},
        {"PromoAbsolute", "/promo//etc/passwd", 0},
        {"PromoBackslash", "/promo/com.example.app/..\\..\\secret\\secret.jpg", 0},
        {"PromoNul", "/promo/com.example.app/image.jpg%00.png", 0},
        {"AdsEncodedSlash", "/ads/..%2fsecret%2fsecret.jpg", 0},
        {"AdsDotDot", "/ads/../" + secret_rel, 0},
        {"AdsEncodedDotDot", "/ads/%2e%2e%2f%2e%2e%2f" + secret_rel, 0},
        {"AdsEncodedBackslash", "/ads/..%5csecret.jpg", 0},
        {"AdsAfterInterstitial", "/ads/interstitial.json/../../" + secret_rel, 0},
        {"AdsNul", "/ads/%00", 0},
        {"AdsAbsolute", "/ads/{secret}", 0},
        {"AdsLinkToSecret", "/ads/leak.jpg", 404},
        {"PromoPictureLinkToSecret", "/promo/com.example.leak/image.jpg", 404},
        {"PromoPackageLinkedOutside", "/promo/com.example.out/secret.jpg", 404},
        {"ApiFeedDotDotPid", "/api/feed.php?pid=../../secret&uid=u", 0},
        {"ApiClickDotDotTarget", "/api/click.php?pid=com.example.app&target=../../secret&uid=u", 0},
        {"ApiFeedQueryJustOverLimit", Padded("/api/feed.php?pid=", 14 + kMaxQueryBytes + 1, ""), 414},
        {"ApiFeedQueryHuge", Padded("/api/feed.php?pid=", kHuge, ""), 414, {}, true},
        {"ApiClickQueryJustOverLimit", Padded("/api/click.php?pid=", 15 + kMaxQueryBytes + 1, ""), 414},
        {"ApiStatsDotDot", "/api/stats/../../" + secret_rel, 0},
        {"ApiDotDotToPictures", "/api/../pictures/../" + secret_rel, 0},
        {"ApiFeedEncodedDotDotPath", "/api/%2e%2e/pictures/1-other/leak.jpg", 0},
    };
}

std::string Expand(std::string text, const fs::path& secret) {
    const std::string absolute = secret.string();
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"{secret-tail}", absolute.substr(1)}, {"{secret}", absolute}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    return text;
}

// One server for the whole table: its content never changes under it.
class ContentTraversal : public ::testing::TestWithParam<TraversalRow> {
  protected:
    static void SetUpTestSuite() {
        content = std::make_unique<HardeningContent>();
        content->Start();
    }
    static void TearDownTestSuite() { content.reset(); }
    static inline std::unique_ptr<HardeningContent> content;
};

TEST_P(ContentTraversal, IsRefusedAndLeaksNothing) {
    ASSERT_TRUE(content && content->Running());
    const TraversalRow& row = GetParam();
    const std::string request = row.request.empty()
                                    ? HardeningRequest(Expand(row.target, content->SecretFile()), false)
                                    : Expand(row.request, content->SecretFile());
    HardeningConnection connection(content->Port());
    ASSERT_TRUE(connection.IsOpen());
    const HardeningAnswer answer = connection.Exchange(request);

    ASSERT_TRUE(answer.Whole()) << answer.failure;
    EXPECT_GE(answer.status, 400) << answer.head;
    EXPECT_LT(answer.status, 500) << answer.head;
    if (row.status != 0) {
        EXPECT_EQ(answer.status, row.status) << answer.head << "\n" << answer.body;
    }
    ExpectNothingLeaked(answer, row.name);
    if (row.library_refusal) return;
    // Refusals say why in JSON, as the game's clients expect of every error.
    EXPECT_EQ(answer.Header("content-type"), "application/json");
    const auto error = nlohmann::json::parse(answer.body, nullptr, false);
    EXPECT_TRUE(error.is_object() && error.contains("error")) << answer.body;
}

INSTANTIATE_TEST_SUITE_P(Rows, ContentTraversal, ::testing::ValuesIn(TraversalRows()),
                         [](const ::testing::TestParamInfo<TraversalRow>& row) { return row.param.name; });

// Whether a resolved path stays in the content folder, however the folder is written.
TEST(ContentServerHardening, IsWithinMatchesWholeComponentsWithOrWithoutTrailingSlash) {
    struct Case {
        fs::path root, inner;
        bool within;
    };
    const std::vector<Case> cases = {
        {"/srv/content", "/srv/content", true},
        {"/srv/content/", "/srv/content", true},
        {"/srv/content", "/srv/content/", true},
        {"/srv/content/", "/srv/content/1-other/a.jpg", true},
        {"/srv/content", "/srv/content/1-other/a.jpg", true},
        {"/", "/etc/passwd", true},
        {"/srv/content/", "/srv/content-old/a.jpg", false},
        {"/srv/content", "/srv/contents", false},
        {"/srv/content/", "/srv", false},
        {"/srv/content", "/", false},
        {"/srv/content", "srv/content/a.jpg", false},
        {"/srv/content", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWithin(c.root, c.inner), c.within) << c.root << " / " << c.inner;
}

// ---------------------------------------------------------------------------
// What the same tree must still serve: the feeds list only what stays inside.

std::vector<std::string> FeedImages(const HardeningAnswer& answer) {
    std::vector<std::string> images;
    const auto feed = nlohmann::json::parse(answer.body, nullptr, false);
    if (!feed.is_object() || !feed.contains("items")) {
        ADD_FAILURE() << "no feed: " << answer.body;
        return images;
    }
    for (const auto& item : feed["items"]) images.push_back(item.value("image", ""));
    return images;
}

TEST(ContentServerHardening, FeedsListOnlyPicturesInsideTheContentFolder) {
    HardeningContent content;
    content.Start();
    ASSERT_TRUE(content.Running());
    const std::string pictures = content.BaseUrl() + "/pictures/";
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {1, {pictures + "1-other/a.jpg", pictures + "1-other/b.png"}},  // no link, even one that stays in
        {2, {pictures + "2-nature/c.jpg", pictures + "2-nature/sp%20ace%25.png"}},
        {3, {}},  // linked outside
        {4, {}},  // linked outside by an absolute path
        {5, {}},  // linked to a sibling folder named like the content folder
    };
    for (const auto& [category, images] : cases) {
        SCOPED_TRACE("category " + std::to_string(category));
        const auto answer = HardeningGet(content.Port(), "/feed.php?cat=" + std::to_string(category));
        ASSERT_TRUE(answer.Whole()) << answer.failure;
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(FeedImages(answer), images);
        ExpectNothingLeaked(answer, "feed");
    }
    for (const auto& [path, bytes] : content.Pictures()) {
        const auto answer = HardeningGet(content.Port(), path);
        EXPECT_EQ(answer.status, 200) << path;
        EXPECT_EQ(answer.body, bytes) << path;
    }
}

// A picture swapped again and again for a link to the secret while requests for
// it run: the file checked is the file served, so no answer ever carries the secret.
TEST(ContentServerHardening, APictureSwappedForALinkOutsideNeverServesWhatItLeadsTo) {
    constexpr int kSwaps = 4000, kReaders = 4, kRequestsEach = 600;
    HardeningContent content;
    content.Start();
    ASSERT_TRUE(content.Running());
    const fs::path folder = content.ContentFolder() / "1-other";
    const std::string picture = "\xFF\xD8\xFF the picture that is swapped";
    WriteTestFile(folder / "swap.jpg", picture);
    std::atomic<bool> reading{true};
    std::thread swapper([&] {
        for (int i = 0; i < kSwaps && reading; ++i) {
            const fs::path next = folder / "next.tmp";
            std::error_code error;
            fs::remove(next, error);
            if (i % 2 == 0) {
                fs::create_symlink(content.SecretFile(), next, error);
            } else {
                std::ofstream(next, std::ios::binary) << picture;
            }
            fs::rename(next, folder / "swap.jpg", error);
        }
    });
    std::atomic<int> served{0}, refused{0}, leaked{0}, other{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&] {
            auto connection = std::make_unique<HardeningConnection>(content.Port());
            for (int i = 0; i < kRequestsEach; ++i) {
                if (!connection->IsOpen()) connection = std::make_unique<HardeningConnection>(content.Port());
                const auto answer = connection->Exchange(HardeningRequest("/pictures/1-other/swap.jpg", true));
                if (answer.body.find(kSecret) != std::string::npos) ++leaked;
                else if (answer.status == 200 && answer.body == picture) ++served;
                else if (answer.status == 404) ++refused;
                else ++other;
            }
        });
    for (auto& reader : readers) reader.join();
    reading = false;
    swapper.join();
    EXPECT_EQ(leaked, 0);
    EXPECT_EQ(other, 0);
    EXPECT_GT(served, 0);
    EXPECT_EQ(served + refused + leaked + other, kReaders * kRequestsEach);
}

// ---------------------------------------------------------------------------
// A bounded burst of clients at once, on fresh and kept-alive connections.

struct Expected {
    std::string target;
    int status;
    std::string body;  // compared when status is 200
};

std::vector<Expected> LoadMix(const HardeningContent& content) {
    std::vector<Expected> mix;
    for (const auto& [path, bytes] : content.Pictures()) mix.push_back({path, 200, bytes});
    for (int category = 1; category <= 3; ++category) {
        const std::string target = "/feed.php?cat=" + std::to_string(category);
        mix.push_back({target, 200, HardeningGet(content.Port(), target).body});  // as served alone
    }
    const std::vector<Expected> others = {
        {"/", 200, "ok\n"},
        {"/pictures/1-other/same.jpg", 404, {}},
        {"/pictures/1-other/missing.jpg", 404, {}},
        {"/nothing/here", 404, {}},
        {"/feed.php?cat=99", 404, {}},
        {"/feed.php?cat=abc", 400, {}},
        {"/pictures/1-other/leak.jpg", 404, {}},
        {"/pictures/4-animals/secret.jpg", 404, {}},
        {"/pictures/1-other/%2e%2e/%2e%2e/secret/secret.jpg", 400, {}},
        {"/pictures/1-other/..%2f..%2fsecret%2fsecret.jpg", 400, {}},
        {Padded("/pictures/1-other/a.jpg?", 24 + kMaxQueryBytes + 1, ""), 414, {}},
    };
    mix.insert(mix.end(), others.begin(), others.end());
    return mix;
}

// What went wrong with one answer, or "" when it is the expected one.
std::string Mismatch(const Expected& expected, const HardeningAnswer& answer) {
    const std::string target = LoggableTarget(expected.target, 80);
    if (!answer.Whole()) return target + ": " + answer.failure;
    if (answer.status != expected.status)
        return target + ": status " + std::to_string(answer.status) + ", not " +
               std::to_string(expected.status);
    if (expected.status == 200 && answer.body != expected.body) return target + ": wrong body";
    if (answer.body.find(kSecret) != std::string::npos) return target + ": leaked the secret";
    return {};
}

TEST(ContentServerHardening, ManyClientsAtOnceAllGetTheRightAnswers) {
    constexpr int kClients = 16, kRequestsEach = 50;
    HardeningContent content;
    content.Start();
    ASSERT_TRUE(content.Running());
    const std::vector<Expected> mix = LoadMix(content);
    for (const auto& expected : mix)
        ASSERT_FALSE(expected.status == 200 && expected.body.empty()) << expected.target;

    std::atomic<int> answered{0};
    std::mutex problems_mutex;
    std::vector<std::string> problems;
    auto client = [&](int index) {
        // Even clients connect afresh for every request; odd ones keep their
        // connection until the server closes it.
        const bool keep_alive = index % 2 == 1;
        std::unique_ptr<HardeningConnection> connection;
        for (int i = 0; i < kRequestsEach; ++i) {
            const Expected& expected = mix[static_cast<size_t>(index * 7 + i) % mix.size()];
            if (!keep_alive || !connection || !connection->IsOpen())
                connection = std::make_unique<HardeningConnection>(content.Port());
            const auto answer = connection->Exchange(HardeningRequest(expected.target, keep_alive));
            ++answered;
            if (auto problem = Mismatch(expected, answer); !problem.empty()) {
                const std::lock_guard lock(problems_mutex);
                problems.push_back(std::move(problem));
            }
        }
    };
    std::vector<std::thread> clients;
    for (int index = 0; index < kClients; ++index) clients.emplace_back(client, index);
    for (auto& thread : clients) thread.join();

    EXPECT_EQ(answered.load(), kClients * kRequestsEach);
    EXPECT_TRUE(problems.empty()) << problems.size() << " wrong answers, the first: " << problems.front();
    // Still serving, and serving the same.
    for (const auto& expected : mix)
        EXPECT_EQ(Mismatch(expected, HardeningGet(content.Port(), expected.target)), "");
}

// ---------------------------------------------------------------------------
// HTTP for caches and the methods: ranges, validators, HEAD, bodies nobody takes.

struct HttpRow {
    std::string name;
    // The request as sent; "{etag}" and "{date}" stand for the picture's ETag and
    // Last-Modified, "{feed-etag}" for the feed's.
    std::string request;
    int status;
    std::string body;                                 // compared unless "*"
    std::map<std::string, std::string> headers = {};  // lowercase name -> value; "*": present
    bool head_only = false;                           // the answer to a HEAD
};

void PrintTo(const HttpRow& row, std::ostream* out) { *out << row.name << ": " << LoggableTarget(row.request, 200); }

const std::string kPictureA = "\xFF\xD8\xFF picture a\0\x01\xFE"s;  // 16 bytes, as HardeningContent writes it

std::string Get(std::string_view target, std::string_view headers) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
           std::string(headers) + "\r\n";
}

std::string Picture(std::string_view headers) { return Get("/pictures/1-other/a.jpg", headers); }

std::vector<HttpRow> HttpRows() {
    const std::string a = kPictureA;
    const std::string full = "16";
    return {
        // Ranges over the 16 bytes of a.jpg.
        {"RangeFirstBytes", Picture("Range: bytes=0-3\r\n"), 206, a.substr(0, 4),
         {{"content-range", "bytes 0-3/16"}, {"content-length", "4"}}},
        {"RangeOpenEnd", Picture("Range: bytes=10-\r\n"), 206, a.substr(10), {{"content-range", "bytes 10-15/16"}}},
        {"RangeSuffix", Picture("Range: bytes=-4\r\n"), 206, a.substr(12), {{"content-range", "bytes 12-15/16"}}},
        {"RangePastTheEndIsCut", Picture("Range: bytes=5-999\r\n"), 206, a.substr(5),
         {{"content-range", "bytes 5-15/16"}}},
        {"RangeSuffixLongerThanTheFile", Picture("Range: bytes=-99\r\n"), 206, a, {{"content-range", "bytes 0-15/16"}}},
        {"RangeLastByte", Picture("Range: bytes=15-15\r\n"), 206, a.substr(15), {{"content-range", "bytes 15-15/16"}}},
        {"RangeFromTheEnd", Picture("Range: bytes=16-\r\n"), 416, "*", {{"content-range", "bytes */16"}}},
        {"RangeFarPastTheEnd", Picture("Range: bytes=1000-2000\r\n"), 416, "*", {{"content-range", "bytes */16"}}},
        {"RangeEmptySuffix", Picture("Range: bytes=-0\r\n"), 416, "*", {{"content-range", "bytes */16"}}},
        {"RangesSeveralGetTheWhole", Picture("Range: bytes=0-1,4-5\r\n"), 200, a, {{"content-length", full}}},
        {"RangeOtherUnitIgnored", Picture("Range: items=0-1\r\n"), 200, a},
        {"RangeBackwardsIgnored", Picture("Range: bytes=5-1\r\n"), 200, a},
        {"RangeGarbageIgnored", Picture("Range: bytes=x-y\r\n"), 200, a},
        {"RangeHugeNumberIgnored", Picture("Range: bytes=0-99999999999999999999999\r\n"), 200, a},
        {"IfRangeCurrentTag", Picture("Range: bytes=0-3\r\nIf-Range: {etag}\r\n"), 206, a.substr(0, 4)},
        {"IfRangeCurrentDate", Picture("Range: bytes=0-3\r\nIf-Range: {date}\r\n"), 206, a.substr(0, 4)},
        {"IfRangeStaleTagGetsTheWhole", Picture("Range: bytes=0-3\r\nIf-Range: \"old\"\r\n"), 200, a},
        {"PictureAnswersCarryValidators", Picture(""), 200, a,
         {{"etag", "*"}, {"last-modified", "*"}, {"accept-ranges", "bytes"},
          {"cache-control", "public, max-age=86400"}}},
        // Revalidation.
        {"IfNoneMatchCurrent", Picture("If-None-Match: {etag}\r\n"), 304, "", {{"etag", "*"}}},
        {"IfNoneMatchInAList", Picture("If-None-Match: \"x\", {etag}\r\n"), 304, ""},
        {"IfNoneMatchWeakForm", Picture("If-None-Match: W/{etag}\r\n"), 304, ""},
        {"IfNoneMatchStar", Picture("If-None-Match: *\r\n"), 304, ""},
        {"IfNoneMatchOther", Picture("If-None-Match: \"other\"\r\n"), 200, a},
        {"IfModifiedSinceItsDate", Picture("If-Modified-Since: {date}\r\n"), 304, ""},
        {"IfModifiedSinceLongAgo", Picture("If-Modified-Since: Thu, 01 Jan 1998 00:00:00 GMT\r\n"), 200, a},
        {"IfModifiedSinceGarbage", Picture("If-Modified-Since: yesterday\r\n"), 200, a},
        {"IfNoneMatchWinsOverTheDate", Picture("If-None-Match: \"other\"\r\nIf-Modified-Since: {date}\r\n"), 200, a},
        {"FeedIfNoneMatch", Get("/feed.php?cat=1", "If-None-Match: {feed-etag}\r\n"), 304, "",
         {{"etag", "{feed-etag}"}, {"cache-control", "no-cache"}}},
        {"FeedCarriesValidators", Get("/feed.php?cat=1", ""), 200, "*",
         {{"etag", "{feed-etag}"}, {"last-modified", "*"}, {"cache-control", "no-cache"}}},
        {"ErrorsHaveNoValidators", Get("/pictures/1-other/missing.jpg", "If-None-Match: *\r\n"), 404, "*"},
        // HEAD: the head of the GET, no body.
        {"HeadPicture", "HEAD /pictures/1-other/a.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         200, "", {{"content-length", full}, {"etag", "*"}}, true},
        // Methods and bodies: answered at once, none of them waits for a body.
        {"PostWithoutBody", "POST /feed.php?cat=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "*",
         {{"allow", "GET, HEAD"}}},
        {"PostAnnouncingABody", "POST /api/click.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n",
         405, "*", {{"allow", "GET, HEAD"}, {"connection", "close"}}},
        {"PutChunked", "PUT /pictures/1-other/a.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         405, "*", {{"connection", "close"}}},
        {"PatchWithoutBody", "PATCH /feed.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "*"},
        {"Delete", "DELETE /pictures/1-other/a.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "*"},
        {"Options", "OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405, "*"},
        {"GetWithABody", "GET /feed.php?cat=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n", 413, "*",
         {{"connection", "close"}}},
        {"GetChunked", "GET /feed.php?cat=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n",
         413, "*"},
        {"NegativeLength", "POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: -5\r\n\r\n", 400, "*"},
        {"LengthNoNumber", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: abc\r\n\r\n", 400, "*"},
        {"LengthHuge", "PUT /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         413, "*"},
        // Heads RFC 9112 refuses.
        {"NoHost", "GET /feed.php?cat=1 HTTP/1.1\r\nConnection: close\r\n\r\n", 400, "*"},
        {"SpaceBeforeTheColon", "GET / HTTP/1.1\r\nHost : 127.0.0.1\r\nConnection: close\r\n\r\n", 400, "*"},
        {"TwoHosts", Get("/feed.php?cat=1", "Host: elsewhere.example\r\n"), 400, "*", {{"connection", "close"}}},
        {"TwoHostsOfOneName", Get("/", "Host: 127.0.0.1\r\n"), 400, "*"},
        {"FoldedLine", Get("/feed.php?cat=1", "X-Note: one\r\n  two\r\n"), 400, "*"},
        {"FoldedByATab", Get("/feed.php?cat=1", "X-Note: one\r\n\ttwo\r\n"), 400, "*"},
        {"TwoDifferentLengths", Get("/", "Content-Length: 0\r\nContent-Length: 5\r\n"), 400, "*"},
        {"NulInAHeaderValue", Get("/feed.php?cat=1", "X-Note: a\0b\r\n"s), 400, "*"},
        {"NulEndingAHeaderValue", Get("/feed.php?cat=1", "X-Note: a\0\r\nAccept: */*\r\n"s), 400, "*"},
        {"NulEndingTheLastHeader", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-Note: a\0\r\n\r\n"s,
         400, "*"},
        // ... and what it lets through.
        {"HttpTenWithoutHost", "GET / HTTP/1.0\r\n\r\n", 200, "ok\n"},
        {"EmptyHost", "GET / HTTP/1.1\r\nHost:\r\nConnection: close\r\n\r\n", 200, "ok\n"},
        {"TheSameLengthTwice", Get("/", "Content-Length: 0\r\nContent-Length: 0\r\n"), 200, "ok\n"},
        {"BareLineFeeds", "GET / HTTP/1.1\nHost: 127.0.0.1\nConnection: close\n\n", 200, "ok\n"},
        {"SpacesAroundValues", Get("/", "X-Note:   spaced   \r\n"), 200, "ok\n"},
    };
}

class ContentHttp : public ::testing::TestWithParam<HttpRow> {
  protected:
    static void SetUpTestSuite() {
        content = std::make_unique<HardeningContent>();
        content->Start();
        const auto picture = HardeningGet(content->Port(), "/pictures/1-other/a.jpg");
        etag = picture.Header("etag");
        date = picture.Header("last-modified");
        feedEtag = HardeningGet(content->Port(), "/feed.php?cat=1").Header("etag");
    }
    static void TearDownTestSuite() { content.reset(); }

    static std::string Fill(std::string text) {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{feed-etag}", feedEtag},
                                          {"{etag}", etag},
                                          {"{date}", date}})
            for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
        return text;
    }

    static inline std::unique_ptr<HardeningContent> content;
    static inline std::string etag, date, feedEtag;
};

TEST_P(ContentHttp, AnswersAsHttpSays) {
    ASSERT_TRUE(content && content->Running());
    ASSERT_FALSE(etag.empty() || date.empty() || feedEtag.empty());
    const HttpRow& row = GetParam();
    HardeningConnection connection(content->Port());
    ASSERT_TRUE(connection.IsOpen());
    const HardeningAnswer answer = connection.Exchange(Fill(row.request), row.head_only);
    ASSERT_TRUE(answer.Whole()) << answer.failure;
    EXPECT_EQ(answer.status, row.status) << answer.head;
    if (row.body != "*") {
        EXPECT_EQ(answer.body, row.body) << answer.head;
    }
    for (const auto& [name, value] : row.headers) {
        EXPECT_FALSE(answer.Header(name).empty()) << name << " missing:\n" << answer.head;
        if (value != "*") {
            EXPECT_EQ(answer.Header(name), Fill(value)) << name;
        }
    }
    if (row.status >= 400 && row.name.find("Length") == std::string::npos) {
        EXPECT_EQ(answer.Header("content-type"), "application/json") << answer.head;
        EXPECT_TRUE(answer.Header("etag").empty()) << answer.head;
    }
    ExpectNothingLeaked(answer, row.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContentHttp, ::testing::ValuesIn(HttpRows()),
                         [](const ::testing::TestParamInfo<HttpRow>& row) { return row.param.name; });

TEST(ContentServerHardening, AKeptAliveConnectionServesManyRequests) {
    HardeningContent content;
    content.Start();
    ASSERT_TRUE(content.Running());
    HardeningConnection connection(content.Port());
    for (int i = 0; i < 200; ++i) {
        const auto answer = connection.Exchange(HardeningRequest(i % 2 ? "/feed.php?cat=1" : "/pictures/1-other/a.jpg", true));
        ASSERT_TRUE(answer.Whole()) << i << ": " << answer.failure;
        ASSERT_EQ(answer.status, 200) << i;
        ASSERT_TRUE(connection.IsOpen()) << "closed after " << i + 1 << " requests";
    }
}

// ---------------------------------------------------------------------------
// Slow and greedy clients.

using Clock = std::chrono::steady_clock;

// A connection that sent a request line and drips one header line at a time.
struct Dripper {
    std::unique_ptr<HardeningConnection> connection;
    bool cut = false;        // the server closed it
    bool told = false;       // ... and said 408 first
};

// Drips one more header line on each open connection; notes those the server ended.
void Drip(std::vector<Dripper>& drippers, int round) {
    for (auto& dripper : drippers) {
        if (dripper.cut) continue;
        const int fd = dripper.connection->Fd();
        char reply[512];
        const ssize_t got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            dripper.cut = true;
            continue;
        }
        if (got > 0) {
            dripper.told = dripper.told || std::string_view(reply, static_cast<size_t>(got)).starts_with("HTTP/1.1 408");
            continue;  // the end of the stream follows
        }
        const std::string line = "X-Drip-" + std::to_string(round) + ": a\r\n";
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) dripper.cut = true;
    }
}

// A fresh connection's feed request: its answer's status and how long it took.
std::pair<int, Clock::duration> Probe(int port, const char* source = nullptr) {
    const auto start = Clock::now();
    HardeningConnection connection(port, source);
    const auto answer = connection.Exchange(HardeningRequest("/feed.php?cat=1", false));
    return {answer.Whole() ? answer.status : 0, Clock::now() - start};
}

TEST(ContentServerHardening, TwoHundredSlowClientsDrippingHeadersLeaveEveryoneElseServed) {
    constexpr int kDrippers = 200;
    constexpr auto kHeadTimeout = std::chrono::milliseconds(1500);
    constexpr auto kStep = std::chrono::milliseconds(100);  // well inside the time-out
    ContentServer::Settings tuning;
    tuning.head_timeout = kHeadTimeout;
    tuning.per_address_limit = 0;  // all of them from 127.0.0.1
    HardeningContent content;
    content.Start(tuning);
    ASSERT_TRUE(content.Running());

    std::vector<Dripper> drippers(kDrippers);
    for (auto& dripper : drippers) {
        dripper.connection = std::make_unique<HardeningConnection>(content.Port());
        ASSERT_TRUE(dripper.connection->IsOpen());
        const std::string line = "GET /feed.php?cat=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ASSERT_EQ(::send(dripper.connection->Fd(), line.data(), line.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(line.size()));
    }
    const auto start = Clock::now();
    int probes = 0;
    Clock::duration slowest{};
    // Bounded: the server must have cut them all well before 40 steps.
    for (int round = 0; round < 40; ++round) {
        Drip(drippers, round);
        if (std::all_of(drippers.begin(), drippers.end(), [](const Dripper& d) { return d.cut; })) break;
        const auto [status, took] = Probe(content.Port());
        ++probes;
        EXPECT_EQ(status, 200) << "probe " << probes;
        slowest = std::max(slowest, took);
        std::this_thread::sleep_for(kStep);
    }
    const auto held = Clock::now() - start;
    EXPECT_LT(slowest, std::chrono::seconds(1));
    EXPECT_GE(probes, 10);  // the probes ran while the drippers were held
    const auto cut = std::count_if(drippers.begin(), drippers.end(), [](const Dripper& d) { return d.cut; });
    const auto told = std::count_if(drippers.begin(), drippers.end(), [](const Dripper& d) { return d.told; });
    EXPECT_EQ(cut, kDrippers);
    EXPECT_GE(told, kDrippers * 9 / 10);  // a 408 before the close, unless it raced the last drip
    EXPECT_GE(held, kHeadTimeout);          // not one of them was cut early
    EXPECT_LT(held, kHeadTimeout + std::chrono::seconds(2));
    // And afterwards everything is as before.
    for (const auto& [path, bytes] : content.Pictures()) EXPECT_EQ(HardeningGet(content.Port(), path).body, bytes);
}

TEST(ContentServerHardening, OneAddressGetsOnlyItsShareOfConnections) {
    ContentServer::Settings tuning;
    tuning.per_address_limit = 8;
    tuning.connection_limit = 16;  // 8 open is half full: from there an address gets its floor only
    HardeningContent content;
    content.Start(tuning);
    ASSERT_TRUE(content.Running());
    std::vector<std::unique_ptr<HardeningConnection>> greedy;
    for (int i = 0; i < 8; ++i) {
        greedy.push_back(std::make_unique<HardeningConnection>(content.Port(), "127.0.0.2"));
        ASSERT_TRUE(greedy.back()->IsOpen());
        // Answered and kept alive: the server has surely taken this one before the ninth comes,
        // whichever of its threads accepts what.
        ASSERT_EQ(greedy.back()->Exchange(HardeningRequest("/", true)).status, 200);
    }
    // The ninth from the same address is closed unanswered; others are served.
    HardeningConnection ninth(content.Port(), "127.0.0.2");
    const auto refused = ninth.Exchange(HardeningRequest("/feed.php?cat=1", false));
    EXPECT_EQ(refused.status, 0) << refused.head;
    EXPECT_EQ(Probe(content.Port(), "127.0.0.1").first, 200);
    EXPECT_EQ(Probe(content.Port(), "127.0.0.3").first, 200);
    // Once they go, the address is welcome again.
    greedy.clear();
    int status = 0;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        status = Probe(content.Port(), "127.0.0.2").first;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 200);
}

// A NAT or a proxy: many players behind one address are all served while the
// server has room, far past the floor every address may always hold.
TEST(ContentServerHardening, ManyClientsBehindOneAddressAreServedWhileThereIsRoom) {
    constexpr int kClients = 200;
    ContentServer::Settings tuning;
    tuning.per_address_limit = 8;
    tuning.connection_limit = 1000;
    HardeningContent content;
    content.Start(tuning);
    ASSERT_TRUE(content.Running());
    std::vector<std::unique_ptr<HardeningConnection>> players;
    for (int i = 0; i < kClients; ++i) {
        players.push_back(std::make_unique<HardeningConnection>(content.Port(), "127.0.0.2"));
        ASSERT_EQ(players.back()->Exchange(HardeningRequest("/feed.php?cat=1", true)).status, 200) << i;
    }
    for (auto& player : players) EXPECT_EQ(player->Exchange(HardeningRequest("/", true)).status, 200);
    EXPECT_EQ(Probe(content.Port(), "127.0.0.3").first, 200);
}

// A reader that stops taking the answer is cut after the send time-out, long
// before the idle one, and nobody else waits for it meanwhile.
TEST(ContentServerHardening, AReaderThatStallsIsCutAfterTheSendTimeOut) {
    ContentServer::Settings tuning;
    tuning.send_timeout = std::chrono::seconds(1);
    tuning.idle_timeout = std::chrono::seconds(30);
    HardeningContent content;
    content.Start(tuning);
    ASSERT_TRUE(content.Running());
    const std::string big = "\xFF\xD8\xFF" + std::string(16u << 20, 'x');  // far more than the socket buffers hold
    WriteTestFile(content.ContentFolder() / "1-other" / "big.jpg", big);
    HardeningConnection reader(content.Port());
    const std::string request = HardeningRequest("/pictures/1-other/big.jpg", true);
    ASSERT_EQ(::send(reader.Fd(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    const auto start = Clock::now();
    // Bounded: 80 steps of 50 ms; the answer's end is logged when the server gives up on it.
    for (int step = 0; step < 80 && content.LogLinesWith("/pictures/1-other/big.jpg") == 0; ++step) {
        EXPECT_EQ(Probe(content.Port()).first, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto took = Clock::now() - start;
    EXPECT_EQ(content.LogLinesWith("/pictures/1-other/big.jpg"), 1);
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(4));
    // What it still gets is cut short of the whole picture.
    size_t got = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(reader.Fd(), buffer, sizeof buffer, 0)) > 0;) got += static_cast<size_t>(n);
    EXPECT_LT(got, big.size());
}

TEST(ContentServerHardening, AnIdleKeptAliveConnectionIsClosedAfterItsTimeOut) {
    ContentServer::Settings tuning;
    tuning.idle_timeout = std::chrono::seconds(1);
    HardeningContent content;
    content.Start(tuning);
    ASSERT_TRUE(content.Running());
    HardeningConnection connection(content.Port());
    ASSERT_EQ(connection.Exchange(HardeningRequest("/", true)).status, 200);
    ASSERT_TRUE(connection.IsOpen());
    const auto start = Clock::now();
    bool closed = false;
    for (int step = 0; step < 40 && !closed; ++step) {  // at most 4 s
        char byte;
        const ssize_t got = ::recv(connection.Fd(), &byte, 1, MSG_DONTWAIT);
        closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
}  // namespace content
