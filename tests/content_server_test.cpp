// The content server, run for real on a loopback port over a temporary content
// folder; the path mapping and the static export on their own.
#include <SDL2/SDL_image.h>
#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/Image.h"
#include "platform/storage/TempFolder.h"
#include "server/CategoryQuery.h"
#include "server/ClientAddress.h"
#include "server/Decimal.h"
#include "server/Compression.h"
#include "server/ContentServer.h"
#include "server/Options.h"
#include "server/OpenBeneath.h"
#include "server/PathMapping.h"
#include "server/StaticExport.h"
#include "server/UrlEncoding.h"
#include "support/ContentServerRunner.h"
#include "support/HardeningRawHttp.h"
#include "support/TestFiles.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Beside the content folder, where no request may reach; its bytes must never
// appear in an answer.
constexpr std::string_view kSecret = "TOP-SECRET-bytes-beside-the-content-4f1c9";

// A small real picture, different for each seed, saved by SDL_image.
enum class Codec { Png, Jpeg };

// Draws a colour ramp on an RGB surface and encodes it into memory, so no file on disk is needed.
// The seed goes into red and blue, which makes pictures with different seeds differ in their
// bytes. If no surface can be made, the result is empty and the test is already marked as failed.
// Tests keep the returned bytes and compare them with what the server and the export hand out.
std::string PictureBytes(Codec codec, int seed) {
    constexpr int kWidth = 24, kHeight = 16;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
    EXPECT_NE(surface, nullptr);
    if (!surface) return {};
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Rows are stepped by the surface's pitch in bytes and not by width times three,
            // because SDL may pad the end of a row.
            uint8_t* p = pixels + y * surface->pitch + x * 3;
            // The cast wraps at 256: with seed 1, x = 23 gives 230 + 40 = 270, stored as 14. Blue
            // is the same over the whole picture: seed 2 gives 140, and seed 9 gives 630, stored
            // as 118, so the two versions of b.png drawn in the export test cannot come out alike.
            p[0] = static_cast<uint8_t>(x * 10 + seed * 40);
            p[1] = static_cast<uint8_t>(y * 15);
            p[2] = static_cast<uint8_t>(seed * 70);
        }
    // The memory stream cannot grow, so the buffer has to hold the largest encoded result. The raw
    // pixels take only 24 * 16 * 3 = 1152 bytes, which leaves ample room for either codec.
    std::string buffer(256 * 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 after the stream tells SDL_image not to close it, since the write position is still
    // needed afterwards.
    const int result =
        codec == Codec::Png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 90);
    // The write position after encoding is the encoded length. It must be read before the stream
    // is closed, and the cut drops the zero bytes that fill the rest of the buffer; with them left
    // on, comparisons with served bytes would fail.
    buffer.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    EXPECT_EQ(result, 0) << IMG_GetError();
    return buffer;
}

// Runs the project's own decoder over the bytes, so a served file has to be a readable picture as
// well as an exact copy.
bool Decodes(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return eng::DecodeImage(std::span<const uint8_t>(data, bytes.size())).has_value();
}

// One request written by hand, for targets a client library would tidy up.
struct RawAnswer {
    // Stays 0 when no status line was read, so a refused connection, a failed send or a timeout
    // fails a test that expects a status of 400 or more.
    int status = 0;
    std::string text;  // status line, headers and body
};

// True once `text` holds the head and the whole body its Content-Length names;
// some refusals leave the connection open, so the end of the stream is no signal.
bool IsComplete(const std::string& text) {
    const size_t head_end = text.find("\r\n\r\n");
    if (head_end == std::string::npos) return false;
    std::string head = text.substr(0, head_end);
    // Header names are case-insensitive in HTTP, so the head is lowered before the search. The
    // lambda takes unsigned char because std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    // The leading line break ties the match to the start of a header line, so a longer name that
    // merely ends in content-length does not match. Without such a header the answer counts as
    // unfinished, and reading goes on until the peer closes or the receive times out.
    const size_t field = head.find("\r\ncontent-length:");
    if (field == std::string::npos) return false;
    // 17 is the length of the searched text: two bytes of line break and fifteen of name and
    // colon. std::stoul skips the space after the colon and stops at the end of the line.
    const size_t length = std::stoul(head.substr(field + 17));
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 80 and a length of 12, the
    // text is whole from 96 bytes on.
    return text.size() >= head_end + 4 + length;
}

// Sends the target exactly as given, with no escaping, dot removal or cut at a zero byte, and
// collects the answer until IsComplete says it is whole. Failures on the way are not reported
// here; they show as a status of 0.
RawAnswer RawGet(int port, std::string_view target) {
    RawAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return answer;
    const timeval timeout{10, 0};  // a stuck server fails the test instead of hanging it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        // The string is built from the view's length, so a zero byte inside the target reaches the
        // server along with what follows it.
        const std::string request =
            "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the whole test program. A short send is treated as no answer.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            ssize_t got = 0;
            // Completeness is tested before each receive, so the loop does not wait on a
            // connection the server keeps open after a whole answer. Zero means the peer closed
            // and a negative value an error or the timeout; both end the loop with the text
            // gathered so far.
            while (!IsComplete(answer.text) && (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
                answer.text.append(chunk, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    // "HTTP/1.1 " takes 9 characters, so the three status digits sit at 9 to 11 and the text needs
    // at least 12: "HTTP/1.1 404" gives 404.
    if (answer.text.starts_with("HTTP/1.1 ") && answer.text.size() >= 12)
        answer.status = std::stoi(answer.text.substr(9, 3));
    return answer;
}

// The content folder of these tests, with the secret beside it:
//   1-other:        C.jpeg, a.jpg, b.png, inside-link.jpg (-> a.jpg, left out: no link is followed),
//                   escape.jpg (-> the secret),
//                   notes.txt, .hidden.jpg
//   2-nature:       "Blue Sky é.jpg", "100% + more.png"
//   3-architecture: empty
//   4-animals:      a symbolic link to the folder holding the secret
//   5-vehicle:      missing
class ContentServerTest : public ::testing::Test {
  protected:
    // The folder is filled before the server starts, because a start without a content folder
    // fails. Tests that write files later therefore also show that a running server notices them.
    void SetUp() override {
        // The secret carries a picture's extension on purpose: a filter on file names alone would
        // let it through, so what keeps it back has to be the handling of paths and links.
        WriteTestFile(root / "secret.jpg", kSecret);
        AddPicture("1-other", "a.jpg", Codec::Jpeg, 1);
        AddPicture("1-other", "b.png", Codec::Png, 2);
        AddPicture("1-other", "C.jpeg", Codec::Jpeg, 3);
        fs::create_symlink("a.jpg", content / "1-other" / "inside-link.jpg");
        // A relative link is resolved from the folder it lies in: two steps up from
        // content/1-other is the root, where the secret is.
        fs::create_symlink("../../secret.jpg", content / "1-other" / "escape.jpg");
        WriteTestFile(content / "1-other" / "notes.txt", "not a picture");
        // A real, decodable picture, so only its leading dot can be the reason it is left out. It
        // is not entered in the pictures map, since no answer should carry it.
        WriteTestFile(content / "1-other" / ".hidden.jpg", PictureBytes(Codec::Jpeg, 4));
        AddPicture("2-nature", "Blue Sky é.jpg", Codec::Jpeg, 5);
        AddPicture("2-nature", "100% + more.png", Codec::Png, 6);
        fs::create_directories(content / "3-architecture");
        // Resolved from the content folder, ".." is the root, so secret.jpg would lie directly
        // under 4-animals if the link were followed.
        fs::create_directory_symlink("..", content / "4-animals");
        server.Start(content);
    }

    // Writes the picture and remembers its bytes under "folder/name". The map is the reference for
    // later comparisons, so a test that overwrites a picture directly on disk leaves the old bytes
    // in the map.
    void AddPicture(const std::string& folder, const std::string& name, Codec codec, int seed) {
        pictures[folder + "/" + name] = PictureBytes(codec, seed);
        WriteTestFile(content / folder / name, pictures[folder + "/" + name]);
    }

    // Fetches a category's feed and returns its image URLs in feed order. It returns a value, so
    // it cannot use the ASSERT macros, which need a void function; a missing answer is recorded as
    // a failure and gives an empty list. Malformed JSON or a missing key throws, which fails the
    // calling test.
    std::vector<std::string> FeedImages(int category) {
        auto client = server.Client();
        const auto res = client.Get("/feed.php?cat=" + std::to_string(category));
        std::vector<std::string> images;
        if (!res) {
            ADD_FAILURE() << "no answer for category " << category;
            return images;
        }
        EXPECT_EQ(res->status, 200);
        const auto feed = nlohmann::json::parse(res->body);
        for (const auto& item : feed.at("items")) images.push_back(item.at("image").get<std::string>());
        return images;
    }

    // Must stay the first member: root is initialised from it and content from root, and members
    // are built in the order they are declared.
    ContentServerRunner server;
    const fs::path root = server.Root();
    const fs::path content = root / "content";
    std::map<std::string, std::string> pictures;  // "<folder>/<file>" -> bytes
};

TEST_F(ContentServerTest, FeedsListEachCategoryByNameWithFetchablePictures) {
    struct Case {
        int category;
        std::vector<std::string> files;  // as they appear in the URLs, in order
        std::vector<std::string> names;  // the files they stand for
    };
    // The expected order is by byte value: "C" (67) comes before "a" (97), and "1" (49) before "B"
    // (66). In the URLs a space is %20, a percent sign %25, a plus %2B, and é its two UTF-8 bytes,
    // %C3%A9. Categories whose folder is empty, a link or absent give an empty feed with status
    // 200 and no error.
    const std::vector<Case> cases = {
        {1,
         {"C.jpeg", "a.jpg", "b.png"},
         {"1-other/C.jpeg", "1-other/a.jpg", "1-other/b.png"}},
        {2,
         {"100%25%20%2B%20more.png", "Blue%20Sky%20%C3%A9.jpg"},
         {"2-nature/100% + more.png", "2-nature/Blue Sky é.jpg"}},
        {3, {}, {}},
        {4, {}, {}},  // its folder leads out of the content folder
        {5, {}, {}},  // no folder at all
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.category));
        const auto res = client.Get("/feed.php?cat=" + std::to_string(c.category));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
        const auto feed = nlohmann::json::parse(res->body);
        EXPECT_EQ(feed.at("version"), 1);
        // An ASSERT because the loop below indexes a const JSON value, and nlohmann's const
        // operator[] does not check that the element exists.
        ASSERT_EQ(feed.at("items").size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            const auto url = feed["items"][i].at("image").get<std::string>();
            // The folder is the part of the name before the slash: "2-nature/Blue Sky é.jpg" gives
            // "2-nature". It needs no escaping, unlike the file name.
            const std::string folder = c.names[i].substr(0, c.names[i].find('/'));
            EXPECT_EQ(url, server.BaseUrl() + "/pictures/" + folder + "/" + c.files[i]);
            // The URL is fetched just as the feed gave it, escapes included, so this checks that
            // the server can read back the URLs it writes.
            const auto picture = client.Get(server.PathOf(url));
            ASSERT_TRUE(picture) << url;
            EXPECT_EQ(picture->status, 200) << url;
            EXPECT_EQ(picture->get_header_value("Content-Type"),
                      c.files[i].ends_with(".png") ? "image/png" : "image/jpeg");
            EXPECT_EQ(picture->body, pictures.at(c.names[i])) << url;
            EXPECT_TRUE(Decodes(picture->body)) << url;
        }
    }
}

// The runner starts the server without a fixed address for its URLs, so they have to carry the
// port that was actually bound, which is known only after the start.
TEST_F(ContentServerTest, BaseUrlDefaultsToTheBoundAddress) {
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()));
    for (const auto& url : FeedImages(1)) EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
}

TEST_F(ContentServerTest, UnknownCategoryIs404AndBadCatIs400) {
    struct Case {
        std::string target;
        int status;
    };
    // The table separates two kinds of refusal. A number that reads but names no category is 404:
    // 0, 6, 123456789, and 007, which is 7. A query that does not give exactly one plain number is
    // 400: no value, a sign, a space, a fraction, a broken escape, too many digits, or cat given
    // twice. Unrelated parameters such as x=1 are passed over.
    const std::vector<Case> cases = {
        {"/feed.php?cat=0", 404},
        {"/feed.php?cat=6", 404},
        {"/feed.php?cat=123456789", 404},
        {"/feed.php?cat=007", 404},
        {"/feed.php?cat=%32", 200},  // "2", escaped
        {"/feed.php?x=1&cat=3", 200},
        {"/feed.php", 400},
        {"/feed.php?", 400},
        {"/feed.php?cat=", 400},
        {"/feed.php?cat", 400},
        {"/feed.php?cat=abc", 400},
        {"/feed.php?cat=1x", 400},
        {"/feed.php?cat=99999999999", 400},
        {"/feed.php?cat=-1", 400},
        {"/feed.php?cat=+1", 400},
        {"/feed.php?cat=%201", 400},
        {"/feed.php?cat=1.0", 400},
        {"/feed.php?cat=0x1", 400},
        {"/feed.php?cat=%zz", 400},
        {"/feed.php?cat=1&cat=2", 400},
        {"/feed.php?category=1", 400},
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        const auto res = client.Get(c.target);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, c.status) << c.target;
        // Refusals must be JSON as well, with an "error" member, so a client can parse any answer
        // of this address in the same way.
        if (c.status != 200) {
            EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.target;
            EXPECT_TRUE(nlohmann::json::parse(res->body).contains("error")) << c.target;
        }
    }
}

TEST_F(ContentServerTest, OtherRequestsGetClearAnswers) {
    struct Case {
        std::string method, target;
        int status;
    };
    // A picture name that is absent, hidden, not a picture or in an unknown folder gets the same
    // 404, so the status does not reveal that notes.txt and .hidden.jpg exist. An unsupported
    // method on a known path is 405 and not 404.
    const std::vector<Case> cases = {
        {"GET", "/", 200},
        {"HEAD", "/", 200},
        {"HEAD", "/pictures/1-other/a.jpg", 200},
        {"GET", "/index.html", 404},
        {"GET", "/pictures/", 400},
        {"GET", "/pictures/1-other", 404},
        {"GET", "/pictures/1-other/missing.jpg", 404},
        {"GET", "/pictures/9-bogus/a.jpg", 404},
        {"GET", "/pictures/1-other/notes.txt", 404},
        {"GET", "/pictures/1-other/.hidden.jpg", 404},
        {"GET", "/credits", 404},  // none written here
        {"POST", "/feed.php?cat=1", 405},
        {"DELETE", "/pictures/1-other/a.jpg", 405},
    };
    auto client = server.Client();
    for (const auto& c : cases) {
        // Chooses the client call from the method's name. A method other than GET, HEAD or POST
        // ends up as DELETE, so a new method in the table needs its own branch here.
        httplib::Result res = c.method == "GET"    ? client.Get(c.target)
                              : c.method == "HEAD" ? client.Head(c.target)
                              : c.method == "POST" ? client.Post(c.target, "x", "text/plain")
                                                   : client.Delete(c.target);
        ASSERT_TRUE(res) << c.method << " " << c.target;
        EXPECT_EQ(res->status, c.status) << c.method << " " << c.target;
    }
    EXPECT_EQ(client.Get("/")->body, "ok\n");
    EXPECT_TRUE(fs::exists(content / "1-other" / "a.jpg"));  // DELETE deleted nothing
}

TEST_F(ContentServerTest, CreditsComeFromTheContentFolder) {
    // Written while the server is already running: the credits have to be found without a restart.
    WriteTestFile(content / "CREDITS.md", "# Credits\n");
    const auto res = server.Client().Get("/credits");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "# Credits\n");
}

// Unpacks a whole gzip stream held in memory. A cut or damaged stream gives a fixed text in place
// of partial output, so a comparison with the expected text fails and shows why.
std::string Gunzip(const std::string& bytes) {
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it expect a gzip header and trailer in
    // place of the zlib ones.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
    // The output limit is 1 MiB. Longer content would not reach the end of the stream in the
    // single call below and would be reported as not whole.
    std::string out(1 << 20, '\0');
    // zlib declares its input pointer without const but does not write through it, so casting
    // const away here changes nothing in bytes.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for everything in one call; only Z_STREAM_END means that the trailer was
    // reached and its checksum matched.
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "(not a whole gzip stream)";
}

// Builds a request head for a raw exchange. The headers must be empty or whole lines that each end
// in "\r\n", because the final "\r\n" added here is the blank line that closes the head. It also
// asks the server to close the connection, which is why the tests open a new one for each
// exchange.
std::string HeadedGet(const std::string& target, const std::string& headers) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
}

// The feed and the credits go out gzipped to a client that takes gzip, as a
// representation of their own (tag and all), and every answer says it varies.
TEST_F(ContentServerTest, TextGoesOutGzippedToClientsThatTakeIt) {
    // The row of 40 dashes gives the compressor repetition to work on. A very short text can grow
    // when packed, since gzip adds a header and a trailer, and the size check below would then
    // fail.
    WriteTestFile(content / "CREDITS.md", "| file | author | license |\n|---|---|---|\n" +
                                              std::string(40, '-') + "\n| 1-other/a.jpg | Ann | CC0 |\n");
    for (const std::string target : {"/feed.php?cat=1", "/credits"}) {
        SCOPED_TRACE(target);
        const auto plain = HardeningConnection(server.Port()).Exchange(HeadedGet(target, ""));
        ASSERT_EQ(plain.status, 200);
        EXPECT_EQ(plain.Header("vary"), "Accept-Encoding");
        EXPECT_TRUE(plain.Header("content-encoding").empty());
        const auto packed =
            HardeningConnection(server.Port()).Exchange(HeadedGet(target, "Accept-Encoding: br, gzip\r\n"));
        ASSERT_EQ(packed.status, 200);
        EXPECT_EQ(packed.Header("content-encoding"), "gzip");
        EXPECT_EQ(packed.Header("vary"), "Accept-Encoding");
        EXPECT_EQ(Gunzip(packed.body), plain.body);
        EXPECT_LT(packed.body.size(), plain.body.size());
        EXPECT_EQ(packed.body, Gzip(plain.body));  // byte for byte what the export writes beside the file
        ASSERT_FALSE(packed.Header("etag").empty());
        // The two forms have different bytes, so they need different tags; with a shared tag, a
        // cache holding one form could be told that the other is still current.
        EXPECT_NE(packed.Header("etag"), plain.Header("etag"));
        // Both forms come from the same source, so packing must not change the time that is
        // reported.
        EXPECT_EQ(packed.Header("last-modified"), plain.Header("last-modified"));
        // Each representation revalidates under its own tag.
        const auto again = HardeningConnection(server.Port())
                               .Exchange(HeadedGet(target,
                                                "Accept-Encoding: gzip\r\nIf-None-Match: " + packed.Header("etag") +
                                                    "\r\n"),
                                         true);
        EXPECT_EQ(again.status, 304);
        EXPECT_EQ(again.Header("vary"), "Accept-Encoding");
        EXPECT_TRUE(again.Header("content-encoding").empty());
        // A client that does not take gzip but sends the packed form's tag must get the full plain
        // text. A 304 here would tell it to go on using bytes it did not ask for.
        const auto other = HardeningConnection(server.Port())
                               .Exchange(HeadedGet(target, "If-None-Match: " + packed.Header("etag") + "\r\n"));
        EXPECT_EQ(other.status, 200);
        EXPECT_EQ(other.body, plain.body);
        // Refused by weight: the plain one.
        const auto refused = HardeningConnection(server.Port())
                                 .Exchange(HeadedGet(target, "Accept-Encoding: gzip;q=0, identity\r\n"));
        EXPECT_TRUE(refused.Header("content-encoding").empty());
        EXPECT_EQ(refused.body, plain.body);
    }
}

TEST(ContentClientAddress, TheClientIsTheLastHopNoTrustedProxyAppended) {
    std::string error;
    // The trusted set mixes whole networks with a single address: "::1" has no prefix length and
    // stands for itself alone.
    const auto trusted = AddressSet::Parse({"127.0.0.0/8", "::1", "10.0.0.0/8", "2001:db8::/32"}, error);
    ASSERT_TRUE(trusted) << error;
    struct Case {
        std::string peer;
        const char* forwarded;
        std::string client;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", nullptr, "127.0.0.1"},
        {"127.0.0.1", "203.0.113.9", "203.0.113.9"},
        {"127.0.0.1", "203.0.113.9, 10.1.2.3", "203.0.113.9"},
        {"127.0.0.1", "198.51.100.1, 203.0.113.9,10.1.2.3", "203.0.113.9"},
        {"127.0.0.1", "10.1.2.3, 10.2.3.4", "10.1.2.3"},
        {"127.0.0.1", "2001:db8::5, 2001:db9::1", "2001:db9::1"},
        {"::1", "203.0.113.9", "203.0.113.9"},
        {"127.0.0.1", "unknown", "127.0.0.1"},
        {"127.0.0.1", "203.0.113.9, garbage", "127.0.0.1"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"192.0.2.1", "203.0.113.9", "192.0.2.1"},  // no trusted proxy: its claim counts for nothing
        {"11.0.0.1", "203.0.113.9", "11.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealClient(c.peer, c.forwarded, *trusted), c.client) << c.peer << " " << (c.forwarded ? c.forwarded : "");
    // Prefix lengths past the address size are refused (33 for IPv4, 129 for IPv6), as are an
    // empty or non-numeric length, a short address and a host name.
    for (const std::string bad : {"10.0.0.0/33", "::1/129", "1.2.3", "10.0.0.0/", "10.0.0.0/x", "host.example"})
        EXPECT_FALSE(AddressSet::Parse({bad}, error)) << bad;
    EXPECT_TRUE(IsLoopback("127.8.9.10"));
    EXPECT_TRUE(IsLoopback("::1"));
    EXPECT_FALSE(IsLoopback("128.0.0.1"));
    EXPECT_FALSE(IsLoopback("::2"));
}

// One reading of decimals and one of queries, for every caller.
TEST(ContentQueries, DecimalsAndTheCategoryQueryReadOneWay) {
    EXPECT_EQ(ParseDecimal("007"), 7u);
    // This is the largest 64-bit value, so it would fit, yet it is refused for its 20 digits.
    // Limiting the count to 19 makes overflow impossible, because nineteen nines are still below
    // 2^64; the next line checks that edge.
    EXPECT_EQ(ParseDecimal("18446744073709551615"), std::nullopt);  // 20 digits
    EXPECT_EQ(ParseDecimal("9999999999999999999"), 9999999999999999999u);
    for (const std::string_view bad : {"", "-1", "+1", " 1", "1 ", "1x", "0x1", "1.0"})
        EXPECT_EQ(ParseDecimal(bad), std::nullopt) << bad;
    // The second argument caps the number of digits: "1234" has four where three are allowed. Too
    // long an input is refused and not cut to 123.
    EXPECT_EQ(ParseDecimal("1234", 3), std::nullopt);
    // Nine digits still read and ten do not, which keeps the result inside an int whatever the
    // digits are. Names are unescaped before they are compared, so "ca%74" is cat. A value of 007
    // reads as 7 here; that no such category exists is decided later, as a 404.
    const std::vector<std::pair<std::string, std::optional<int>>> queries = {
        {"cat=1", 1},          {"cat=007", 7},       {"x=y&cat=3", 3},         {"cat=%31", 1},
        {"cat=123456789", 123456789}, {"cat=1234567890", std::nullopt}, {"cat=1&cat=2", std::nullopt},
        {"cat=", std::nullopt}, {"", std::nullopt},   {"cat=1x", std::nullopt}, {"cat=%zz", std::nullopt},
        {"ca%74=2", 2},        {"cat=+1", std::nullopt},
    };
    for (const auto& [query, number] : queries) EXPECT_EQ(ParseCategoryQuery(query), number) << query;
}

TEST(ContentCompression, TakesGzipOnlyWhereTheClientDoes) {
    // A weight of zero in any spelling refuses gzip, while 0.001, the smallest weight above zero,
    // accepts it. "*" stands for codings that are not named, so in "gzip;q=0, *" the explicit
    // refusal wins. Names match whole and in either case, and x-gzip is the old alias; gzipx is
    // something else. No header at all means no gzip.
    const std::vector<std::pair<const char*, bool>> cases = {
        {nullptr, false},         {"", false},           {"gzip", true},          {"GZIP", true},
        {"x-gzip", true},         {"deflate, br", false}, {"br, gzip;q=0.5", true}, {"gzip;q=0", false},
        {"gzip; q=0.000", false}, {"gzip;q=0.001", true}, {"*", true},             {"*;q=0", false},
        {"gzip;q=0, *", false},   {"identity", false},    {" gzip ,br", true},     {"gzipx", false},
    };
    for (const auto& [header, takes] : cases) EXPECT_EQ(AcceptsGzip(header), takes) << (header ? header : "(none)");
    const std::string text(5000, 'a');
    EXPECT_EQ(Gzip(text), Gzip(text));  // no time stamp: the same bytes every time
    EXPECT_EQ(Gunzip(Gzip(text)), text);
    // Empty text must still pack to a complete stream with header and trailer; otherwise Gunzip
    // would return its failure text.
    EXPECT_EQ(Gunzip(Gzip("")), "");
}

TEST_F(ContentServerTest, NothingOutsideTheContentFolderIsServed) {
    // Some targets below append this absolute path. Where substr(1) is used, the leading slash is
    // dropped because the text before it already supplies one.
    const std::string secret_path = (root / "secret.jpg").string();
    // The targets try different ways out: dot segments plain, escaped once and escaped twice,
    // backslashes, zero bytes, absolute paths, links, over-long names and queries, and request
    // lines that do not start with a slash. The sv suffix on the raw zero byte matters: from a
    // plain literal, std::string would stop at the zero and the rest of the target would be lost.
    const std::vector<std::string> targets = {
        "/pictures/1-other/../../secret.jpg",
        "/pictures/../secret.jpg",
        "/pictures/1-other/..",
        "/pictures/1-other/%2e%2e/%2e%2e/secret.jpg",
        "/pictures/1-other/%2E%2E%2F%2E%2E%2Fsecret.jpg",
        "/pictures/1-other/..%2f..%2fsecret.jpg",
        "/pictures/1-other/..%5c..%5csecret.jpg",
        "/pictures/1-other/..\\..\\secret.jpg",
        "/pictures/%2e%2e/secret.jpg",
        "/pictures/1-other/%252e%252e/%252e%252e/secret.jpg",
        "/pictures/1-other/secret.jpg%00.png",
        std::string("/pictures/1-other/a.jpg\0/../../secret.jpg"sv),
        "/pictures//" + secret_path.substr(1),
        "/pictures/1-other/" + secret_path,
        "/pictures/1-other/%2F" + secret_path.substr(1),
        secret_path,
        "/pictures/1-other/escape.jpg",    // a symbolic link to the secret
        "/pictures/4-animals/secret.jpg",  // a category folder that is a link out
        "/pictures/4-animals/content/1-other/a.jpg",
        "/pictures/1-other/" + std::string(600, 'a') + ".jpg",
        "/feed.php?cat=1&pad=" + std::string(2000, 'x'),
        "/pictures/1-other/a.jpg?" + std::string(2000, 'x'),
        "http://127.0.0.1/pictures/1-other/../../secret.jpg",
        "pictures/1-other/a.jpg",
    };
    for (const auto& target : targets) {
        const RawAnswer answer = RawGet(server.Port(), target);
        // The status has to be in the 4xx range: below 400 something was served, 500 or more means
        // the server stumbled over the request, and 0 means it gave no readable answer.
        EXPECT_GE(answer.status, 400) << target;
        EXPECT_LT(answer.status, 500) << target;
        EXPECT_EQ(answer.text.find(kSecret), std::string::npos) << target;
    }
    // The feeds must not name the link either, since a listed picture that is then refused would
    // leave a client with a broken entry.
    for (int category = 1; category <= 5; ++category)
        for (const auto& url : FeedImages(category)) EXPECT_EQ(url.find("escape"), std::string::npos) << url;
}

TEST_F(ContentServerTest, DroppedPictureShowsUpInTheNextFeed) {
    EXPECT_EQ(FeedImages(3).size(), 0u);
    // The picture is dropped in beside a running server that has already answered for this
    // category with an empty feed, so an answer kept from the first request would be caught here.
    WriteTestFile(content / "3-architecture" / "tower.png", PictureBytes(Codec::Png, 7));
    const auto images = FeedImages(3);
    // An ASSERT, because images[0] is read right after it.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].ends_with("/pictures/3-architecture/tower.png"));
    EXPECT_EQ(server.Client().Get(server.PathOf(images[0]))->body,
              ReadTestFile(content / "3-architecture" / "tower.png"));

    // The reverse direction: a removed file has to leave the feed without a restart too.
    fs::remove(content / "3-architecture" / "tower.png");
    EXPECT_EQ(FeedImages(3).size(), 0u);
}

TEST_F(ContentServerTest, LogsEachRequestAsAJsonLineWithStatusBytesAndTime) {
    auto client = server.Client();
    const auto feed = client.Get("/feed.php?cat=2");
    ASSERT_TRUE(feed);
    // The answers to this request and the next are ignored; what matters is the line each one
    // leaves in the log.
    client.Get("/pictures/1-other/missing.jpg");
    client.Head("/pictures/1-other/a.jpg");
    server.Stop();  // the log lines are written after the answers; this waits for them
    std::map<std::string, nlohmann::json> records;  // "METHOD TARGET" -> its line
    for (const auto& line : server.LogLines()) {
        // With exceptions turned off, a line that is not JSON gives a discarded value, which is
        // not an object, so other output in the log is skipped and does not end the test. Two
        // requests with the same method and target would share a key, with the later line
        // replacing the earlier.
        const auto record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object() && record.contains("target"))
            records[record.value("method", "") + " " + record.value("target", "")] = record;
    }
    struct Case {
        std::string request;
        int status;
        size_t bytes;
    };
    for (const Case& c : std::vector<Case>{{"GET /feed.php?cat=2", 200, feed->body.size()},
                                           {"GET /pictures/1-other/missing.jpg", 404, 0},
                                           {"HEAD /pictures/1-other/a.jpg", 200, 0}}) {
        ASSERT_TRUE(records.contains(c.request)) << c.request;
        const auto& record = records[c.request];
        EXPECT_EQ(record.at("status"), c.status) << c.request;
        // Byte counts are compared only for the 200 answers, so the 0 in the 404 row is just a
        // filler. The 0 for HEAD is a real expectation: no body goes out, although the status is
        // 200.
        if (c.status == 200) {
            EXPECT_EQ(record.at("bytes"), c.bytes) << c.request;
        }
        EXPECT_EQ(record.at("remote"), "127.0.0.1");
        EXPECT_GE(record.at("ms").get<double>(), 0.0);
        // The trailing Z marks the time as UTC, so log lines do not depend on the machine's time
        // zone.
        EXPECT_TRUE(record.at("time").get<std::string>().ends_with("Z")) << record;
    }
}

TEST_F(ContentServerTest, ConcurrentFeedAndPictureRequestsAllSucceed) {
    constexpr int kThreads = 8, kRequestsEach = 50;
    // C.jpeg sorts first in category 1, so this path and the reference bytes on the next line
    // belong to the same picture. Adding a file whose name sorts earlier would break that pairing.
    const std::string picture_path = server.PathOf(FeedImages(1).at(0));
    const std::string& picture = pictures.at("1-other/C.jpeg");
    // The threads count into atomics, and the checks are made once in the main thread after the
    // join.
    std::atomic<int> failures{0}, answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by copy because the loop changes it while the threads run. The rest is
        // captured by reference, which is sound because the threads are joined before these locals
        // go away.
        threads.emplace_back([&, t] {
            auto client = server.Client();
            for (int i = 0; i < kRequestsEach; ++i) {
                // Alternates the two kinds of request and shifts the pattern by thread, so
                // neighbouring threads ask for different things at the same step. With 50 requests
                // each, a thread makes 25 of either kind, which is 200 feeds and 200 pictures in
                // total.
                const bool want_feed = (i + t) % 2 == 0;
                const auto res = client.Get(want_feed ? "/feed.php?cat=1" : picture_path);
                const bool good =
                    res && res->status == 200 &&
                    (want_feed ? res->body.find("C.jpeg") != std::string::npos : res->body == picture);
                if (!good) ++failures;
                ++answered;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Confirms that all 400 requests were made, so zero failures cannot come from loops that ended
    // early.
    EXPECT_EQ(answered.load(), kThreads * kRequestsEach);
    EXPECT_EQ(server.Client().Get("/")->status, 200);  // still up
}

// Every file of an export with its bytes and time.
std::map<fs::path, std::pair<std::string, fs::file_time_type>> ExportedFiles(const fs::path& out) {
    // The time is kept beside the bytes so that rewriting a file with identical content still
    // shows as a change.
    std::map<fs::path, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file()) files[entry.path()] = {ReadTestFile(entry.path()), entry.last_write_time()};
    return files;
}

// nginx's tag of a file of the export.
std::string NginxTagOf(const fs::path& file) {
    // The file clock's epoch is not fixed by the standard, so the time is converted to the system
    // clock, whose epoch is the Unix one.
    const auto when = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    // Cut to whole seconds, because the tag has no room for fractions.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    // Both numbers are in hexadecimal without padding: a file of 1152 bytes changed at 1700000000
    // gets "6553f100-480", with the quotes as part of the tag.
    return fmt::format("\"{:x}-{:x}\"", seconds, fs::file_size(file));
}

TEST_F(ContentServerTest, AReExportChangesOnlyWhatChangedAndTagsAsTheServerDoes) {
    WriteTestFile(content / "CREDITS.md", "| file | author | license |\n|---|---|---|\n| 1-other/a.jpg | Ann | CC0 |\n");
    const fs::path out = root / "site";
    // The export uses the running server's own base URL. The feeds contain full picture URLs, so
    // with another base the exported feed and the served one would differ, and the comparisons
    // below would fail.
    const ExportSettings settings{content, out, server.BaseUrl(), 8080};
    std::string error;
    const auto first = ExportStatic(settings, error);
    ASSERT_TRUE(first) << error;
    EXPECT_GT(first->written, 0);
    const auto before = ExportedFiles(out);

    // Nothing changed: nothing is written, no time moves.
    const auto again = ExportStatic(settings, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->written, 0);
    const auto unchanged = ExportedFiles(out);
    // The sizes are compared first because the loop walks the earlier files alone and would not
    // notice an added one.
    ASSERT_EQ(unchanged.size(), before.size());
    for (const auto& [path, file] : before) EXPECT_TRUE(unchanged.at(path) == file) << path;

    // The server tags each answer as nginx tags the exported file.
    const std::vector<std::pair<std::string, fs::path>> answers = {
        {"/pictures/1-other/a.jpg", out / "pictures" / "1-other" / "a.jpg"},
        {"/feed.php?cat=1", out / "feeds" / "cat1.json"},
        {"/credits", out / "CREDITS.md"},
    };
    // For each target the served tag and body are compared with the exported file, so a client can
    // move between this server and nginx without its cached copies becoming stale. The packed form
    // is checked against the .gz file beside the plain one.
    for (const auto& [target, file] : answers) {
        const auto plain = HardeningConnection(server.Port()).Exchange(HeadedGet(target, ""));
        EXPECT_EQ(plain.Header("etag"), NginxTagOf(file)) << target;
        EXPECT_EQ(plain.body, ReadTestFile(file)) << target;
        // Pictures are left out of the packed check, as they have no .gz file beside them to
        // compare with.
        if (target.starts_with("/pictures/")) continue;
        const auto packed =
            HardeningConnection(server.Port()).Exchange(HeadedGet(target, "Accept-Encoding: gzip\r\n"));
        // concat changes the path it is called on, so it works on a copy. It appends to the full
        // name, giving cat1.json.gz, where replace_extension would give cat1.gz.
        const fs::path gz = fs::path(file).concat(".gz");
        EXPECT_EQ(packed.Header("etag"), NginxTagOf(gz)) << target;
        EXPECT_EQ(packed.body, ReadTestFile(gz)) << target;
    }

    // One picture redrawn: that picture alone is written again.
    WriteTestFile(content / "1-other" / "b.png", PictureBytes(Codec::Png, 9));
    // The time is moved five seconds ahead so that it is sure to differ from the time of the first
    // export, even when the test runs within one tick of the file system's clock.
    fs::last_write_time(content / "1-other" / "b.png", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    const auto third = ExportStatic(settings, error);
    ASSERT_TRUE(third) << error;
    // The feed lists names and not contents, so redrawing b.png leaves cat1.json as it was and one
    // written file is the whole change.
    EXPECT_EQ(third->written, 1);
    const auto after = ExportedFiles(out);
    for (const auto& [path, file] : before) {
        if (path.filename() == "b.png") {
            EXPECT_TRUE(after.at(path).first != file.first);
            // The exported copy takes over the source's modification time. The server's tags are
            // built from that time, so a copy stamped with the time of export would no longer
            // match them.
            EXPECT_TRUE(after.at(path).second == fs::last_write_time(content / "1-other" / "b.png"));
        } else {
            EXPECT_TRUE(after.at(path) == file) << path;
        }
    }
}

TEST_F(ContentServerTest, ExportWritesFeedsPicturesAndNginxConfig) {
    const fs::path out = root / "site";
    std::string error;
    // The base URL ends in a slash here and has none in the second export below. Both must work,
    // and the prefix check in the loop rules out a doubled slash before "pictures".
    const auto summary = ExportStatic({content, out, "https://cdn.example.test/jigsaw/", 8080}, error);
    ASSERT_TRUE(summary) << error;
    // There are five feeds although three of the categories have no pictures, because a missing
    // file would turn an empty category into a 404. The five pictures are three from 1-other and
    // two from 2-nature; the links, the note and the hidden file do not count.
    EXPECT_EQ(summary->feeds, 5);
    EXPECT_EQ(summary->pictures, 5);
    for (int category = 1; category <= 5; ++category) {
        const auto feed =
            nlohmann::json::parse(ReadTestFile(out / "feeds" / ("cat" + std::to_string(category) + ".json")));
        EXPECT_EQ(feed.at("version"), 1);
        for (const auto& item : feed.at("items")) {
            const auto url = item.at("image").get<std::string>();
            ASSERT_TRUE(url.starts_with("https://cdn.example.test/jigsaw/pictures/")) << url;
            // The URL's path is where the picture lies in the export, escapes and all.
            const auto path = url.substr(std::string("https://cdn.example.test/jigsaw/").size());
            const auto relative = PercentDecode(path, false);
            ASSERT_TRUE(relative) << url;
            // The map's keys lack the "pictures/" prefix, so it is cut off:
            // "pictures/2-nature/100% + more.png" is looked up as "2-nature/100% + more.png". A
            // URL that leads to an unknown picture makes at() throw and fails the test.
            EXPECT_EQ(ReadTestFile(out / *relative),
                      pictures.at(relative->substr(std::string("pictures/").size())))
                << url;
        }
    }
    EXPECT_EQ(nlohmann::json::parse(ReadTestFile(out / "feeds" / "cat1.json")).at("items").size(), 3u);
    const std::string nginx = ReadTestFile(out / "nginx.conf");
    EXPECT_NE(nginx.find("location = /feed.php"), std::string::npos);
    // nginx puts the value of the cat parameter into the file name, so cat=1 is answered from
    // /feeds/cat1.json and a value without a file gets 404.
    EXPECT_NE(nginx.find("try_files /feeds/cat$arg_cat.json =404;"), std::string::npos);
    EXPECT_NE(nginx.find("listen 8080;"), std::string::npos);
    // The configuration holds the resolved path, so the expected one is made canonical too; a
    // temporary folder reached through a link would otherwise compare unequal.
    EXPECT_NE(nginx.find("root \"" + fs::canonical(out).string() + "\";"), std::string::npos);
    // Searches the bytes of the exported files, so a secret copied under some other name would be
    // found as well.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(ReadTestFile(entry.path()).find(kSecret), std::string::npos) << entry.path();
    }
    EXPECT_FALSE(fs::exists(out / "pictures" / "1-other" / "escape.jpg"));

    // Again after a picture went away: it leaves the export too.
    fs::remove(content / "2-nature" / "Blue Sky é.jpg");
    const auto again = ExportStatic({content, out, "https://cdn.example.test/jigsaw", 8080}, error);
    ASSERT_TRUE(again) << error;
    // The count covers the picture alone. The feed that listed it stays, rewritten with one item
    // fewer, as the last check shows.
    EXPECT_EQ(again->removed, 1);
    EXPECT_FALSE(fs::exists(out / "pictures" / "2-nature" / "Blue Sky é.jpg"));
    EXPECT_EQ(nlohmann::json::parse(ReadTestFile(out / "feeds" / "cat2.json")).at("items").size(), 1u);
}

TEST(ContentExport, RefusesAFolderInsideTheContentOrAMissingContentFolder) {
    eng::TempFolder temp;
    const fs::path content = fs::path(temp.Path()) / "content";
    fs::create_directories(content / "1-other");
    std::string error;
    // An output folder inside the content is refused, since the export would then write into the
    // very folder it reads from.
    EXPECT_FALSE(ExportStatic({content, content / "site", "http://x", 80}, error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
    // Cleared so that the non-empty check below proves the second call wrote its own message and
    // does not see the first one's.
    error.clear();
    EXPECT_FALSE(ExportStatic({content / "missing", fs::path(temp.Path()) / "site", "http://x", 80}, error));
    EXPECT_FALSE(error.empty());
    // nginx in front never takes the content server's own port, and TLS needs its key.
    const fs::path site = fs::path(temp.Path()) / "site";
    EXPECT_FALSE(ExportStatic({content, site, "http://x", 8642, "127.0.0.1:8642"}, error));
    EXPECT_NE(error.find("own port"), std::string::npos) << error;
    EXPECT_FALSE(ExportStatic({content, site, "http://x", 443, "127.0.0.1:8642", "cert.pem"}, error));
    EXPECT_NE(error.find("key"), std::string::npos) << error;
}

TEST(ContentOptions, TheShippedConfigurationReadsAsTheServiceNeedsIt) {
    // Held in a named string because ParseOptions receives views, which must not outlive the text
    // they point to.
    const std::string option = "--config=" + std::string(JIGSAW_TEST_SERVER_CONFIG);
    const auto parsed = ParseOptions(std::vector<std::string_view>{option}, "content");
    // The message after << is evaluated only when the check fails. That is needed here, because
    // std::get on the other alternative would throw when parsing has succeeded.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<cli::Exit>(parsed).text;
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.host, "127.0.0.1");  // behind nginx only
    EXPECT_EQ(options.port, 8642);
    // Out of the box its pictures are named at its own address, where a game on this machine finds them.
    EXPECT_EQ(options.base_url, "http://127.0.0.1:8642");
    EXPECT_EQ(options.stats_file, "/var/lib/jigsaw-content-server/clicks.sqlite");  // its StateDirectory
    EXPECT_EQ(options.per_address_limit, 0u);  // every connection from nginx shares one address
}

// The unit beside the configuration: what the configuration may write is writable
// there, the port it binds is the one allowed, and systemd rates it safe.
TEST(ContentDeploy, TheUnitLetsTheServerDoWhatItsConfigurationSaysAndNoMore) {
    // The unit is looked for in the configuration's own folder, so the two files have to be kept
    // together.
    const fs::path unit = fs::path(JIGSAW_TEST_SERVER_CONFIG).parent_path() / "jigsaw-content-server.service";
    if (!fs::exists(unit)) GTEST_SKIP() << "no unit at " << unit;
    const std::string text = ReadTestFile(unit);
    const std::string config = ReadTestFile(JIGSAW_TEST_SERVER_CONFIG);
    // The line breaks on both sides make the match cover a whole line, so a setting that is
    // commented out or has something added to its value does not pass.
    for (const std::string line : {"LogsDirectory=jigsaw-content-server", "StateDirectory=jigsaw-content-server",
                                   "IPAddressDeny=any", "IPAddressAllow=localhost", "PrivateUsers=yes",
                                   "SocketBindAllow=tcp:8642", "SocketBindDeny=any"})
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
    // Only the presence of these two limits is checked; their values can be tuned without touching
    // the test.
    EXPECT_NE(text.find("\nMemoryMax="), std::string::npos);
    EXPECT_NE(text.find("\nTasksMax="), std::string::npos);
    // LogsDirectory and StateDirectory make systemd create folders of that name under /var/log and
    // /var/lib. The configured paths have to lie in them, or the service could not write its log
    // and statistics.
    EXPECT_NE(config.find("access-log = \"/var/log/jigsaw-content-server/"), std::string::npos);
    EXPECT_NE(config.find("stats = \"/var/lib/jigsaw-content-server/"), std::string::npos);
    EXPECT_NE(config.find("port = 8642\n"), std::string::npos);

    const char* analyze = "/usr/bin/systemd-analyze";
    if (::access(analyze, X_OK) != 0) GTEST_SKIP() << "no systemd-analyze to rate the unit";
    // The error stream is merged into the output, so when the rating is missing the failure
    // message shows what the tool complained about.
    const std::string command = std::string(analyze) + " security --offline=yes " + unit.string() + " 2>&1";
    // The pipe is closed by the pointer's deleter, which also covers the early return of a failing
    // ASSERT.
    std::unique_ptr<FILE, decltype(&::pclose)> run(::popen(command.c_str(), "r"), &::pclose);
    ASSERT_TRUE(run);
    std::string out;
    char buffer[4096];
    // Reads until fread returns 0, and appends by count because the buffer is not zero-terminated.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, run.get())) > 0;) out.append(buffer, n);
    const std::string mark = "Overall exposure level for jigsaw-content-server.service: ";
    const size_t at = out.find(mark);
    ASSERT_NE(at, std::string::npos) << out;
    // std::stod reads the number right after the mark and ignores the words behind it. On
    // systemd's scale from 0 to 10 a lower value means less exposure, so the limit is an upper
    // one.
    EXPECT_LE(std::stod(out.substr(at + mark.size())), 1.0) << out.substr(at);
}

TEST(ContentServerStart, FailsClearlyWithoutAContentFolderOrOnATakenPort) {
    eng::TempFolder temp;
    // Port 0 asks the system for a free port, so the failure expected here can come from the
    // folder alone.
    ContentServer missing({fs::path(temp.Path()) / "missing", "127.0.0.1", 0, ""}, nullptr);
    EXPECT_FALSE(missing.Start());
    EXPECT_NE(missing.Error().find("content folder"), std::string::npos) << missing.Error();

    ContentServer first({temp.Path(), "127.0.0.1", 0, ""}, nullptr);
    ASSERT_TRUE(first.Start()) << first.Error();
    // Asks for the port the first server was really given, while that server is still listening.
    // first has to stay alive until the second start has been tried.
    ContentServer second({temp.Path(), "127.0.0.1", first.Port(), ""}, nullptr);
    EXPECT_FALSE(second.Start());
    EXPECT_NE(second.Error().find("cannot listen"), std::string::npos) << second.Error();
}

// Request paths to what they may read: a file inside the content folder, or a refusal.
TEST(PathMapping, ParsesOnlyPlainPictureNames) {
    struct Case {
        std::string path;
        std::variant<PictureName, Refusal> expected;
    };
    // The expectations form three groups. Malformed covers text no plain name would contain: dot
    // segments, doubled or escaped separators, backslashes, control bytes, broken escapes, and
    // even an escaped dot as in a%2ejpg. NotFound is well-formed text that names no picture.
    // TooLong goes by length. Two dots inside a name, as in a..b.jpg, are fine because only a
    // whole segment of dots has a meaning, and a plus stays a plus.
    const std::vector<Case> cases = {
        {"/pictures/1-other/a.jpg", PictureName{"1-other", "a.jpg"}},
        {"/pictures/5-vehicle/CAR.PNG", PictureName{"5-vehicle", "CAR.PNG"}},
        {"/pictures/2-nature/Blue%20Sky%20%C3%A9.jpg", PictureName{"2-nature", "Blue Sky é.jpg"}},
        {"/pictures/2-nature/100%25.png", PictureName{"2-nature", "100%.png"}},
        {"/pictures/2-nature/%252e%252e.jpg", PictureName{"2-nature", "%2e%2e.jpg"}},  // decoded once
        {"/pictures/2-nature/a+b.jpeg", PictureName{"2-nature", "a+b.jpeg"}},
        {"/pictures/2-nature/a..b.jpg", PictureName{"2-nature", "a..b.jpg"}},
        {"/pictures/1-other/../a.jpg", Refusal::Malformed},
        {"/pictures/../1-other/a.jpg", Refusal::Malformed},
        {"/pictures/1-other/./a.jpg", Refusal::Malformed},
        {"/pictures/1-other/..", Refusal::Malformed},
        {"/pictures/1-other/%2e%2e/a.jpg", Refusal::Malformed},
        {"/pictures/1-other/%2E%2E%2Fa.jpg", Refusal::Malformed},
        {"/pictures/1-other/..%2fa.jpg", Refusal::Malformed},
        {"/pictures/1-other%2fa.jpg", Refusal::Malformed},
        {"/pictures/1-other/a%2ejpg", Refusal::Malformed},
        {"/pictures/1-other/%5c..%5ca.jpg", Refusal::Malformed},
        {"/pictures/1-other/a\\b.jpg", Refusal::Malformed},
        {"/pictures/1-other/a%00.jpg", Refusal::Malformed},
        {std::string("/pictures/1-other/a\0.jpg"sv), Refusal::Malformed},
        {"/pictures/1-other/a%0a.jpg", Refusal::Malformed},
        {"/pictures/1-other/%zz.jpg", Refusal::Malformed},
        {"/pictures/1-other/a.jpg%", Refusal::Malformed},
        {"/pictures/1-other/a.jpg%4", Refusal::Malformed},
        {"/pictures//etc/passwd", Refusal::Malformed},
        {"/pictures/1-other//etc/a.jpg", Refusal::Malformed},
        {"/pictures/1-other/a.jpg/", Refusal::Malformed},
        {"/pictures/1-other/.hidden.jpg", Refusal::NotFound},
        {"/pictures/1-other/notes.txt", Refusal::NotFound},
        {"/pictures/1-other/jpg", Refusal::NotFound},
        {"/pictures/9-bogus/a.jpg", Refusal::NotFound},
        {"/pictures/1-other", Refusal::NotFound},
        {"/pictures/1-other/sub/a.jpg", Refusal::NotFound},
        {"/etc/passwd", Refusal::NotFound},
        {"pictures/1-other/a.jpg", Refusal::NotFound},
        {"/pictures/1-other/" + std::string(kMaxPathBytes, 'a') + ".jpg", Refusal::TooLong},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePicturePath(c.path), c.expected) << c.path;
}

TEST(PathMapping, ResolvesOnlyRegularFilesInsideTheContentFolder) {
    eng::TempFolder temp;
    // Made canonical so that the expected paths match even when the system's temporary folder is
    // itself reached through a link.
    const fs::path base = fs::canonical(temp.Path());
    const fs::path root = base / "content";
    WriteTestFile(base / "secret.jpg", kSecret);
    WriteTestFile(root / "1-other" / "a.jpg", "a");
    fs::create_symlink("a.jpg", root / "1-other" / "same.jpg");
    fs::create_symlink("../../secret.jpg", root / "1-other" / "out.jpg");
    fs::create_symlink(base / "secret.jpg", root / "1-other" / "absolute-out.jpg");
    fs::create_symlink("missing.jpg", root / "1-other" / "dangling.jpg");
    // A folder with a picture's name: it passes the name check, so it has to be refused for its
    // kind.
    fs::create_directories(root / "1-other" / "folder.jpg");
    fs::create_directory_symlink(base, root / "2-nature");
    // This sibling's name begins with "content", so a check that compared paths as plain strings
    // would take it for part of the content folder.
    fs::create_directories(base / "content-old" / "1-other");
    WriteTestFile(base / "content-old" / "1-other" / "old.jpg", "old");
    fs::create_symlink("../../content-old/1-other/old.jpg", root / "1-other" / "sibling.jpg");

    struct Case {
        std::string target;
        std::optional<fs::path> file;  // nullopt: refused
    };
    const std::vector<Case> cases = {
        {"/pictures/1-other/a.jpg", root / "1-other" / "a.jpg"},
        {"/pictures/1-other/a.jpg?size=big", root / "1-other" / "a.jpg"},
        {"/pictures/1-other/same.jpg", std::nullopt},  // files are opened without following any link
        {"/pictures/1-other/out.jpg", std::nullopt},
        {"/pictures/1-other/absolute-out.jpg", std::nullopt},
        {"/pictures/1-other/sibling.jpg", std::nullopt},
        {"/pictures/1-other/dangling.jpg", std::nullopt},
        {"/pictures/1-other/folder.jpg", std::nullopt},
        {"/pictures/1-other/missing.jpg", std::nullopt},
        {"/pictures/2-nature/secret.jpg", std::nullopt},
        {"/pictures/1-other/a.jpg?" + std::string(kMaxQueryBytes + 1, 'q'), std::nullopt},
    };
    for (const auto& c : cases) {
        // The whole target goes in, query included. A harmless query is ignored, as with
        // ?size=big, while one longer than kMaxQueryBytes refuses the request although the picture
        // exists.
        const auto mapped = MapPictureRequest(root, c.target);
        // get_if gives null when the variant holds a refusal, so one pointer tells both outcomes
        // apart without throwing.
        const auto* file = std::get_if<fs::path>(&mapped);
        if (c.file) {
            ASSERT_NE(file, nullptr) << c.target;
            EXPECT_EQ(*file, *c.file) << c.target;
        } else {
            EXPECT_EQ(file, nullptr) << c.target << " gave " << (file ? file->string() : "");
        }
    }
    // The loop above checks merely that the request was refused; this pins down the reason for the
    // over-long query.
    EXPECT_EQ(MapPictureRequest(root, "/pictures/1-other/a.jpg?" + std::string(kMaxQueryBytes + 1, 'q')),
              (std::variant<fs::path, Refusal>(Refusal::TooLong)));
}

// openat2 and the walk that stands in for it on older kernels open the same files.
TEST(PathMapping, OpenBeneathAndItsWalkAgreeAndFollowNoLink) {
    eng::TempFolder temp;
    const fs::path base = fs::canonical(temp.Path());
    const fs::path root = base / "content";
    WriteTestFile(base / "secret.jpg", kSecret);
    WriteTestFile(root / "1-other" / "a.jpg", "a");
    fs::create_symlink("a.jpg", root / "1-other" / "same.jpg");
    fs::create_symlink("../../secret.jpg", root / "1-other" / "out.jpg");
    // This link stays inside the content folder, which shows that links to folders are refused as
    // such and not just when they lead outside.
    fs::create_directory_symlink("1-other", root / "2-nature");
    fs::create_directory_symlink(base, root / "3-architecture");
    // The path "1-other/../1-other/a.jpg" would end at a file that may be read, yet it must not
    // open, since dot-dot segments are refused wherever they lead. The absolute path checks that
    // the folder handle is not bypassed.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1-other/a.jpg", true},          {"1-other/same.jpg", false},       {"1-other/out.jpg", false},
        {"2-nature/a.jpg", false},        {"3-architecture/secret.jpg", false}, {"1-other/../1-other/a.jpg", false},
        {"../secret.jpg", false},         {(base / "secret.jpg").string(), false}, {"1-other/missing.jpg", false},
        {"1-other", true},  // a folder opens; the callers refuse what is no regular file
    };
    // Both ways of opening resolve names from this one descriptor, so the handle has to live as
    // long as the loop.
    const FolderHandle folder(root);
    ASSERT_GE(folder.Fd(), 0);
    for (const auto& [relative, opens] : cases) {
        // Runs each case through both implementations. A difference would mean that what the
        // server hands out depends on the kernel it runs on.
        for (const bool walk : {false, true}) {
            const int fd = walk ? OpenBeneathByWalk(folder.Fd(), relative) : OpenBeneath(folder.Fd(), relative);
            EXPECT_EQ(fd >= 0, opens) << relative << (walk ? " (walk)" : "");
            // The caller owns the descriptor it gets back and has to close it.
            if (fd >= 0) ::close(fd);
        }
    }
}

// The comparison goes by path segments: /srv/content-old shares its first characters with
// /srv/content but is another folder. A folder counts as within itself, while its parent does not.
TEST(PathMapping, IsWithinComparesWholeComponents) {
    EXPECT_TRUE(IsWithin("/srv/content", "/srv/content/1-other/a.jpg"));
    EXPECT_TRUE(IsWithin("/srv/content", "/srv/content"));
    EXPECT_FALSE(IsWithin("/srv/content", "/srv/content-old/a.jpg"));
    EXPECT_FALSE(IsWithin("/srv/content", "/srv"));
    EXPECT_FALSE(IsWithin("/srv/content", "/etc/passwd"));
}

TEST(ContentOptions, ParsesTheCommandLine) {
    struct Case {
        std::vector<std::string_view> args;
        bool ok;
    };
    // Values may follow an option or be joined to it with an equals sign. Refused are a port above
    // 65535 or with trailing letters, an option without its value, an empty content folder, a base
    // URL without a scheme, an unknown option and a stray word. Port 0 is accepted and leaves the
    // choice to the system.
    const std::vector<Case> cases = {
        {{}, true},
        {{"--content", "pics", "--host", "::1", "--port", "0"}, true},
        {{"--port=9000", "--export=out", "--base-url=https://cdn.example.test"}, true},
        {{"--port", "65536"}, false},
        {{"--port", "80x"}, false},
        {{"--port"}, false},
        {{"--base-url", "cdn.example.test"}, false},
        {{"--content="}, false},
        {{"--verbose"}, false},
        {{"stray"}, false},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseOptions(c.args, "content");
        EXPECT_EQ(std::holds_alternative<Options>(parsed), c.ok) << (c.args.empty() ? "" : c.args[0]);
    }
    // std::get throws if parsing ended in an exit, so the test cannot go on with options that do
    // not exist.
    const auto parsed = std::get<Options>(ParseOptions(
        std::vector<std::string_view>{"--content", "pics", "--port=0", "--export", "out"}, "content"));
    EXPECT_EQ(parsed.content, "pics");
    EXPECT_EQ(parsed.port, 0);
    EXPECT_EQ(parsed.export_dir, fs::path("out"));
    EXPECT_EQ(parsed.host, "127.0.0.1");
}

TEST(ContentOptions, AConfigurationFileSetsWhatTheCommandLineDoesNotSay) {
    eng::TempFolder temp;
    const fs::path config = fs::path(temp.Path()) / "content_server.conf";
    WriteTestFile(config,
                  "# the service's settings\n"
                  "content = \"/srv/jigsaw/content\"\n"
                  "host = \"::1\"\n"
                  "port = 9000\n"
                  "stats = \"/var/lib/jigsaw/clicks.sqlite\"\n"
                  "head-timeout-ms = 3000\n"
                  "per-address-limit = 16\n");
    const std::string option = "--config=" + config.string();
    // The port is given in the file as 9000 and on the command line as 9100, so the result shows
    // which source takes precedence.
    const auto parsed = ParseOptions(std::vector<std::string_view>{option, "--port", "9100"}, "content");
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<cli::Exit>(parsed).text;
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.content, "/srv/jigsaw/content");
    EXPECT_EQ(options.host, "::1");
    EXPECT_EQ(options.port, 9100);  // the command line wins
    EXPECT_EQ(options.stats_file, "/var/lib/jigsaw/clicks.sqlite");
    EXPECT_EQ(options.head_timeout_ms, 3000u);
    EXPECT_EQ(options.per_address_limit, 16u);
    EXPECT_EQ(options.idle_timeout_s, 15u);  // left at its default

    // The same file is overwritten for each case, so one option string serves them. A value out of
    // range, an unknown key and an unsupported scheme each have to stop the start, so a typing
    // error does not pass silently.
    for (const std::string bad : {"port = 70000\n", "nonsense = 1\n", "base-url = \"ftp://x\"\n"}) {
        WriteTestFile(config, bad);
        EXPECT_TRUE(std::holds_alternative<cli::Exit>(ParseOptions(std::vector<std::string_view>{option}, "c")))
            << bad;
    }
    // A configuration file that was named but does not exist is an error; falling back to the
    // defaults would hide the mistake.
    const std::string missing = "--config=" + (fs::path(temp.Path()) / "missing.conf").string();
    EXPECT_TRUE(std::holds_alternative<cli::Exit>(ParseOptions(std::vector<std::string_view>{missing}, "c")));
}

}  // namespace
}  // namespace content
