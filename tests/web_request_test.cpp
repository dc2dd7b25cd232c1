// Web requests against real servers on loopback: answers and HTTP errors, every
// kind of network failure (refused, stalled, cut off, too big, unsafe schemes
// and redirects), abort and destroy mid-transfer, many at once, a body that
// drips in while Poll keeps returning, the engine's frame loop driving a task
// that waits for a request, and URL escaping.
//
// The server is a small HTTP/1.1 responder on raw sockets, so a test can send
// exactly the bytes it needs: odd reason phrases, a body cut short, a stall.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/UrlEscape.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"
#include "platform/task/Task.h"
#include "support/GameHarness.h"
#include "support/LoopbackHttp.h"
#include "support/RefusedPort.h"

using namespace eng;
using namespace std::chrono_literals;

namespace {

// Holds server handlers until the test lets them go, or the server stops.
class Gate {
public:
    // Permits are only added up, never used up, so waiters compare against a running total. All
    // are woken because each may wait for a different count. The lock is released first so that a
    // woken thread can take it at once.
    void Grant() {
        {
            std::lock_guard lock(mutex);
            ++permits;
        }
        changed.notify_all();
    }
    // Nothing sets the flag back, so each later wait returns at once as well.
    void OpenForShutdown() {
        {
            std::lock_guard lock(mutex);
            shuttingDown = true;
        }
        changed.notify_all();
    }
    // True once `count` permits were granted; false when the server is stopping.
    bool WaitFor(int count) {
        std::unique_lock lock(mutex);
        // The condition is checked under the lock before sleeping, so a permit granted earlier is
        // not missed, and a wake-up without cause goes back to sleep.
        changed.wait(lock, [&] { return shuttingDown || permits >= count; });
        // Shutdown wins even when enough permits were granted, so a handler stops sending instead
        // of finishing its answer.
        return !shuttingDown;
    }
    // No test grants anywhere near INT_MAX permits, so only the shutdown ends this wait.
    void WaitForShutdown() { WaitFor(INT_MAX); }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int permits = 0;
    bool shuttingDown = false;
};

// One accepted connection, its request read.
struct Connection {
    // Borrowed: Serve closes it once the handler returns, so a handler must not keep it.
    int fd = -1;
    std::string target;  // path and query from the request line

    // A false result lets a handler with several sends give up once the client has gone.
    bool Send(std::string_view bytes) const { return SendAll(fd, bytes); }
};

// The length is taken from the body, so the two agree: "no route" is announced as 8 bytes. Each
// extra header must bring its own \r\n, as Redirect does.
std::string Response(int status, std::string_view reason, std::string_view body, std::string_view headers = "") {
    return HttpHead(status, reason, "Content-Length: " + std::to_string(body.size()) + "\r\n" + std::string(headers)) +
           std::string(body);
}

// The zero-size chunk that ends a chunked body; until it arrives the client can't take the answer
// as complete.
const std::string LAST_CHUNK = "0\r\n\r\n";
const std::string CHUNKED = "Transfer-Encoding: chunked\r\n";

// Every byte value, NULs and line ends included, over many curl writes.
std::string BinaryBody() {
    std::string body(70000, '\0');
    // Since 7 is odd, 256 neighbouring positions take each byte value once. The i / 256 term
    // shifts each block by one: position 0 holds 0, position 256 holds (1792 + 1) % 256 = 1. A
    // lost, repeated or swapped block therefore shows up in a comparison.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7 + i / 256) % 256);
    return body;
}

// An HTTP/1.1 server on 127.0.0.1 and an ephemeral port: one thread per
// connection, one answer per connection, handlers chosen by path.
class LoopbackServer {
public:
    using Handler = std::function<void(const Connection&)>;

    // Listening starts here, before Start, so Port and Url are already valid while the routes are
    // being set up; the ftp redirect needs that.
    LoopbackServer() {
        listenFd = ListenOnLoopback();
        if (listenFd < 0) throw std::runtime_error("the test server could not listen on loopback");
        port = PortOf(listenFd);
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The connection threads read the map without a lock, so routes must all be added before
    // Start.
    void Route(const std::string& path, Handler handler) { routes[path] = std::move(handler); }
    void Start() {
        acceptor = std::thread([this] { AcceptLoop(); });
    }
    // Wakes the acceptor, lets stalled handlers go and waits for every thread.
    void Stop() {
        // The -1 marks a stopped server, so the destructor's call after TearDown does nothing.
        if (listenFd < 0) return;
        ::shutdown(listenFd, SHUT_RDWR);
        // The shutdown above makes the blocked accept fail, which ends the acceptor. It is joined
        // before the close, so it can't call accept on a descriptor number that has been given to
        // something else.
        if (acceptor.joinable()) acceptor.join();
        ::close(listenFd);
        listenFd = -1;
        // With the acceptor gone the list of workers is final. The gate has to open before the
        // joins, or a handler waiting at it would never return.
        stalls.OpenForShutdown();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
    }

    int Port() const { return port; }
    std::string Url(std::string_view target) const {
        return "http://127.0.0.1:" + std::to_string(port) + std::string(target);
    }
    // Counts connections, not finished answers, so a test can prove that the client did or did not
    // reach the server.
    int Accepted() const { return accepted; }
    Gate& Stalls() { return stalls; }

private:
    void AcceptLoop() {
        for (;;) {
            const int fd = ::accept(listenFd, nullptr, nullptr);
            // A signal interrupting accept is no reason to stop; any other error ends the loop.
            if (fd < 0 && errno == EINTR) continue;
            if (fd < 0) return;  // shut down
            ++accepted;
            // The descriptor is captured by value, because the loop goes on to the next connection
            // while the thread is still starting.
            workers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Runs on the connection's own thread, so a stalled handler holds up no other request.
    void Serve(int fd) {
        Connection connection{fd, RequestTargetOf(ReadRequestHead(fd))};
        // "/echo?n=3" is looked up as "/echo", while the handler still sees the whole target.
        // Without a question mark find returns npos and substr keeps everything.
        const std::string path = connection.target.substr(0, connection.target.find('?'));
        const auto route = routes.find(path);
        if (route != routes.end())
            route->second(connection);
        else
            connection.Send(Response(404, "Not Found", "no route"));
        ::close(fd);
    }

    int listenFd = -1;
    int port = 0;
    std::map<std::string, Handler> routes;
    std::thread acceptor;
    std::vector<std::thread> workers;  // only the acceptor adds, and it is joined first
    // Atomic because the acceptor counts while the test's thread reads.
    std::atomic<int> accepted{0};
    Gate stalls;
};

// Each Poll gives the network a moment; the count only bounds a broken run and
// lies far past every limit these tests set.
constexpr int MAX_POLLS = 60000;

// Polls before it checks, so the condition is seen after at least one Poll. With 60000 rounds of
// at least 1 ms it gives up after a minute or more, well past the 10 second transfer limit from
// SetUp.
bool PollUntil(const std::function<bool()>& finished) {
    for (int i = 0; i < MAX_POLLS; ++i) {
        WebClient::Poll();
        if (finished()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

bool PollUntilDone(const WebRequest& request) {
    return PollUntil([&] { return request.Done(); });
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from a fresh Limits value, so what one test changed with SetLimit does not carry
        // over to the next.
        WebClient::Limits limits;
        limits.connectTimeoutMs = 2000;
        limits.transferTimeoutMs = 10000;
        WebClient::SetLimits(limits);
        // The routes must be complete before Start, as the server's threads read them unlocked.
        AddRoutes();
        server.Start();
    }
    void TearDown() override {
        // The client goes first, so no transfer is still running when the server closes its
        // connections.
        WebClient::Shutdown();
        server.Stop();
    }

    // Reads the current limits and changes only what the caller names, which keeps the time-outs
    // from SetUp. The tests call it before they make the requests it is meant for.
    static void SetLimit(const std::function<void(WebClient::Limits&)>& change) {
        WebClient::Limits limits = WebClient::GetLimits();
        change(limits);
        WebClient::SetLimits(limits);
    }

    std::string Url(std::string_view target) const { return server.Url(target); }

    void Answer(const std::string& path, const std::string& bytes) {
        // The bytes are copied into the handler, which lives on in the route table after this call
        // returns.
        server.Route(path, [bytes](const Connection& c) { c.Send(bytes); });
    }
    void Redirect(const std::string& path, const std::string& location) {
        Answer(path, Response(302, "Found", "", "Location: " + location + "\r\n"));
    }

    void AddRoutes() {
        Answer("/bytes", Response(200, "OK", BinaryBody()));
        Answer("/empty", Response(200, "OK", ""));
        Answer("/missing", Response(404, "Not Found", "no such page"));
        Answer("/broken", Response(500, "Internal Server Error", "oops"));
        Answer("/odd-reason", Response(404, "Gone Fishing", "back soon"));
        Answer("/no-reason", Response(503, "", ""));
        Answer("/unknown-status", Response(599, "", ""));
        // Announces 100 bytes but sends 10; Serve then closes the connection, so the client sees
        // the body end early.
        Answer("/cut", HttpHead(200, "OK", "Content-Length: 100\r\n") + "only ten b");
        Answer("/big", Response(200, "OK", std::string(5000, 'x')));
        std::string chunked = HttpHead(200, "OK", CHUNKED);
        // Ten chunks of 500 make the same 5000 bytes as /big but without a length up front, so the
        // same cap tests both ways of finding a body too large.
        for (int i = 0; i < 10; ++i) chunked += HttpChunk(std::string(500, 'y'));
        Answer("/big-chunked", chunked + LAST_CHUNK);
        Redirect("/moved", "/bytes");
        // Points at itself, so only the client's own limit on redirects ends it.
        Redirect("/loop", "/loop");
        Redirect("/to-file", "file:///etc/passwd");
        // Back to this very server, so a followed redirect would show as a connection.
        Redirect("/to-ftp", "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x");
        server.Route("/echo", [](const Connection& c) { c.Send(Response(200, "OK", c.target)); });
        server.Route("/stall", [this](const Connection&) {
            // Counted before the wait, so a test that sees the count rise knows its request has
            // reached the server and is being held there.
            ++stalled;
            server.Stalls().WaitForShutdown();
        });
        server.Route("/stall-body", [this](const Connection& c) {
            // Ten of the promised 1000 bytes, then silence with the connection left open: a stall,
            // unlike the closed connection of /cut.
            c.Send(HttpHead(200, "OK", "Content-Length: 1000\r\n") + "ten bytes.");
            server.Stalls().WaitForShutdown();
        });
        // A chunk for each permit the test grants.
        server.Route("/drip", [this](const Connection& c) {
            if (!c.Send(HttpHead(200, "OK", CHUNKED))) return;
            for (int i = 0; i < DRIP_CHUNKS; ++i) {
                // Chunk i needs i + 1 permits in total: the first goes out after one grant, the
                // tenth after ten. A stopped gate or a failed send ends the answer without its
                // last chunk.
                if (!drip.WaitFor(i + 1) || !c.Send(HttpChunk("part" + std::to_string(i) + "|"))) return;
            }
            c.Send(LAST_CHUNK);
        });
    }

    static constexpr int DRIP_CHUNKS = 10;
    Gate drip;
    std::atomic<int> stalled{0};
    // Declared last and so destroyed first: its threads, whose handlers use drip and stalled, are
    // joined before those members go.
    LoopbackServer server;
};

// ---- answers, successful or not ----

struct AnswerCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* target;
    long status;
    std::string error;
    std::string body;
};
// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.name; }

class WebAnswers : public WebRequestTest, public ::testing::WithParamInterface<AnswerCase> {};

// An HTTP error is still an answer: the request counts as failed, yet it is no network error and
// keeps its status and body.
TEST_P(WebAnswers, CompleteWithStatusErrorTextAndExactBody) {
    const AnswerCase& c = GetParam();
    const auto request = WebRequest::Get(Url(c.target));
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_FALSE(request->NetworkError()) << request->Error();
    EXPECT_EQ(request->Status(), c.status);
    EXPECT_EQ(request->Failed(), c.status >= 400);
    EXPECT_EQ(request->Error(), c.error);
    // Body and Text must hold the same bytes; the binary case contains NULs, which would cut short
    // anything treated as a C string.
    EXPECT_EQ(request->Body(), std::vector<uint8_t>(c.body.begin(), c.body.end()));
    EXPECT_EQ(request->Text(), c.body);
    // For the redirected case this is still the address asked for, not the one that answered.
    EXPECT_EQ(request->Url(), Url(c.target));
    EXPECT_EQ(WebClient::Outstanding(), 0u);
}

// The error cases show where the text comes from: the reason the server sent, then the standard
// one for the status, and the bare number when there is neither.
INSTANTIATE_TEST_SUITE_P(
    Web, WebAnswers,
    ::testing::Values(AnswerCase{"binary_body", "/bytes", 200, "", BinaryBody()},
                      AnswerCase{"empty_body", "/empty", 200, "", ""},
                      AnswerCase{"redirect_followed", "/moved", 200, "", BinaryBody()},
                      AnswerCase{"not_found_keeps_body", "/missing", 404, "404 Not Found", "no such page"},
                      AnswerCase{"server_error", "/broken", 500, "500 Internal Server Error", "oops"},
                      AnswerCase{"reason_as_sent", "/odd-reason", 404, "404 Gone Fishing", "back soon"},
                      AnswerCase{"standard_reason_when_none_sent", "/no-reason", 503, "503 Service Unavailable", ""},
                      AnswerCase{"status_alone_when_unknown", "/unknown-status", 599, "599", ""}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- no answer ----

struct NetworkFailureCase {
    const char* name;
    const char* target;  // nullptr: a refused port
    // Left empty when the limits from SetUp will do.
    std::function<void(WebClient::Limits&)> limits;
    const char* errorPart;  // in curl's description of the failure
};
std::ostream& operator<<(std::ostream& out, const NetworkFailureCase& c) { return out << c.name; }

class WebNetworkFailures : public WebRequestTest, public ::testing::WithParamInterface<NetworkFailureCase> {};

TEST_P(WebNetworkFailures, EndAsNetworkErrorsWithCurlsTextAndNothingElse) {
    const NetworkFailureCase& c = GetParam();
    // The limits are set before Get so that they are in force when the request is made.
    if (c.limits) SetLimit(c.limits);
    const RefusedPort refused;
    const std::string url = c.target ? Url(c.target) : refused.BaseUrl() + "/anything";
    const auto request = WebRequest::Get(url);
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_TRUE(request->NetworkError());
    EXPECT_TRUE(request->Failed());
    // Holds even where a 200 and part of the body had arrived, as with /cut: a broken transfer
    // leaves neither status nor bytes behind.
    EXPECT_EQ(request->Status(), 0);
    EXPECT_TRUE(request->Body().empty());
    EXPECT_NE(request->Error().find(c.errorPart), std::string::npos) << request->Error();
    EXPECT_EQ(WebClient::Outstanding(), 0u);
}

// The expected texts are fragments, so a case does not depend on curl's full wording; "onnect"
// matches with a capital or a small c. The two size cases fail at different points: an announced
// 5000 bytes can be refused from the header, a streamed body only once it passes 1000 while
// arriving.
INSTANTIATE_TEST_SUITE_P(
    Web, WebNetworkFailures,
    ::testing::Values(
        NetworkFailureCase{"refused", nullptr, nullptr, "onnect"},
        NetworkFailureCase{"stalled_past_transfer_timeout", "/stall",
                           [](WebClient::Limits& l) { l.transferTimeoutMs = 300; }, "timed out"},
        NetworkFailureCase{"body_stalled_below_low_speed", "/stall-body",
                           [](WebClient::Limits& l) {
                               // Ten bytes followed by silence fall below 64 bytes a second, so
                               // this ends after about a second, long before the 10 second
                               // transfer limit.
                               l.lowSpeedBytesPerSec = 64;
                               l.lowSpeedSeconds = 1;
                           },
                           "too slow"},
        NetworkFailureCase{"cut_off", "/cut", nullptr, "closed"},
        NetworkFailureCase{"announced_body_over_cap", "/big", [](WebClient::Limits& l) { l.maxBodyBytes = 1000; },
                           "file size"},
        NetworkFailureCase{"streamed_body_over_cap", "/big-chunked",
                           [](WebClient::Limits& l) { l.maxBodyBytes = 1000; }, "writing"},
        NetworkFailureCase{"redirect_to_file", "/to-file", nullptr, "file"},
        NetworkFailureCase{"redirect_to_ftp", "/to-ftp", nullptr, "ftp"},
        NetworkFailureCase{"too_many_redirects", "/loop", nullptr, "redirects"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(WebRequestTest, ABodyJustAtTheCapIsKept) {
    // Exactly the size of both bodies, so the cap is inclusive: 5000 passes, and a check that
    // refused sizes equal to the cap would fail here.
    SetLimit([](WebClient::Limits& l) { l.maxBodyBytes = 5000; });
    const auto announced = WebRequest::Get(Url("/big"));
    const auto streamed = WebRequest::Get(Url("/big-chunked"));
    ASSERT_TRUE(PollUntil([&] { return announced->Done() && streamed->Done(); }));
    EXPECT_EQ(announced->Text(), std::string(5000, 'x'));
    EXPECT_EQ(streamed->Text(), std::string(5000, 'y'));
}

TEST_F(WebRequestTest, ARedirectToAnotherSchemeNeverReachesIt) {
    const auto request = WebRequest::Get(Url("/to-ftp"));
    ASSERT_TRUE(PollUntilDone(*request));
    EXPECT_TRUE(request->NetworkError());
    // The ftp address carries this server's own port, so following it would raise the count to 2.
    EXPECT_EQ(server.Accepted(), 1);  // the redirect itself, not the ftp:// it names
}

class WebSchemes : public WebRequestTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(WebSchemes, OnlyHttpAndHttpsAreSpokenAtAll) {
    // The scheme's host and port are this server: anything spoken would be a connection.
    std::string url = GetParam();
    // The port is known only at run time, so the parameters carry the word PORT in its place;
    // addresses without it are used as they are.
    if (const size_t at = url.find("PORT"); at != std::string::npos) url.replace(at, 4, std::to_string(server.Port()));
    const auto request = WebRequest::Get(url);
    // One Poll at most: a refused address must end at once or on the first Poll, without waiting
    // for the network.
    if (!request->Done()) WebClient::Poll();
    ASSERT_TRUE(request->Done());
    EXPECT_TRUE(request->NetworkError());
    EXPECT_FALSE(request->Error().empty());
    EXPECT_TRUE(request->Body().empty());
    EXPECT_EQ(server.Accepted(), 0);
    EXPECT_EQ(WebClient::Outstanding(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Web, WebSchemes,
                         ::testing::Values("file:///etc/passwd", "ftp://127.0.0.1:PORT/x", "gopher://127.0.0.1:PORT/x",
                                           "dict://127.0.0.1:PORT/x", "telnet://127.0.0.1:PORT", "not a url", ""));

// ---- ending a request early ----

TEST_F(WebRequestTest, DestroyingARequestMidTransferTakesItOffAtOnce) {
    auto request = WebRequest::Get(Url("/stall"));
    // Waits until the handler holds the request, so the destruction below really comes in the
    // middle of a transfer.
    ASSERT_TRUE(PollUntil([&] { return stalled > 0; }));
    ASSERT_EQ(WebClient::Outstanding(), 1u);
    request.reset();
    EXPECT_EQ(WebClient::Outstanding(), 0u);
    // Further polls would show whether the client still held on to the destroyed request.
    for (int i = 0; i < 10; ++i) WebClient::Poll();
    EXPECT_EQ(WebClient::Outstanding(), 0u);
}

TEST_F(WebRequestTest, DestroyingRequestsBeforeAnyPollLeavesTheOthersRunning) {
    auto dropped = WebRequest::Get(Url("/bytes"));
    auto kept = WebRequest::Get(Url("/bytes"));
    auto droppedToo = WebRequest::Get(Url("/stall"));
    // The first and last of three are dropped before any Poll, so the one between them must
    // survive removals on both sides.
    dropped.reset();
    droppedToo.reset();
    EXPECT_EQ(WebClient::Outstanding(), 1u);
    ASSERT_TRUE(PollUntilDone(*kept));
    EXPECT_EQ(kept->Text(), BinaryBody());
}

TEST_F(WebRequestTest, AbortEndsARunningRequestAsAborted) {
    const auto request = WebRequest::Get(Url("/stall-body"));
    // No Poll has run yet, so the request can't have finished and Abort acts on one that is still
    // open.
    ASSERT_FALSE(request->Done());
    request->Abort();
    EXPECT_TRUE(request->Done());
    EXPECT_TRUE(request->NetworkError());
    EXPECT_EQ(request->Error(), "aborted");
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(WebClient::Outstanding(), 0u);
    // A later Poll must not replace the aborted result with one from the network.
    WebClient::Poll();
    EXPECT_EQ(request->Error(), "aborted");
}

TEST_F(WebRequestTest, AbortAfterCompletionChangesNothing) {
    const auto request = WebRequest::Get(Url("/missing"));
    ASSERT_TRUE(PollUntilDone(*request));
    // The finished result stays as it was: still a 404 with its body, not "aborted".
    request->Abort();
    EXPECT_FALSE(request->NetworkError());
    EXPECT_EQ(request->Status(), 404);
    EXPECT_EQ(request->Error(), "404 Not Found");
    EXPECT_EQ(request->Text(), "no such page");
}

// Shutdown ends the requests but leaves the objects readable, and the client needs no separate
// restart: the next Get is enough. TearDown then calls Shutdown a second time.
TEST_F(WebRequestTest, ShutdownAbortsEverythingAndALaterGetStartsAfresh) {
    const auto first = WebRequest::Get(Url("/stall"));
    const auto second = WebRequest::Get(Url("/stall-body"));
    WebClient::Poll();
    WebClient::Shutdown();
    EXPECT_EQ(WebClient::Outstanding(), 0u);
    for (const auto& request : {first, second}) {
        EXPECT_TRUE(request->Done());
        EXPECT_EQ(request->Error(), "aborted");
    }
    const auto later = WebRequest::Get(Url("/empty"));
    ASSERT_TRUE(PollUntilDone(*later));
    EXPECT_EQ(later->Status(), 200);
}

// ---- the client as a whole ----

TEST_F(WebRequestTest, ManyRequestsAtOnceAllComplete) {
    std::vector<std::shared_ptr<WebRequest>> requests;
    // Each request carries its own number and gets it echoed back, so answers handed to the wrong
    // request would show.
    for (int i = 0; i < 20; ++i) requests.push_back(WebRequest::Get(Url("/echo?n=" + std::to_string(i))));
    // Requests count as outstanding from Get on, before any Poll.
    EXPECT_EQ(WebClient::Outstanding(), 20u);
    ASSERT_TRUE(PollUntil([&] { return WebClient::Outstanding() == 0; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(requests[i]->Done());
        EXPECT_EQ(requests[i]->Text(), "/echo?n=" + std::to_string(i));
    }
}

TEST_F(WebRequestTest, PollWithNothingOutstandingChangesNothing) {
    WebClient::Poll();
    EXPECT_EQ(WebClient::Outstanding(), 0u);
    const auto request = WebRequest::Get(Url("/empty"));
    ASSERT_TRUE(PollUntilDone(*request));
    // Polling on after completion must leave a finished request's result alone.
    for (int i = 0; i < 3; ++i) WebClient::Poll();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(WebClient::Outstanding(), 0u);
}

TEST_F(WebRequestTest, PollKeepsReturningWhileABodyDripsIn) {
    // The server sends a chunk only after a Poll has come back, so a Poll that
    // waited for the transfer would starve it into its time-out.
    const auto request = WebRequest::Get(Url("/drip"));
    int pollsReturned = 0;
    ASSERT_TRUE(PollUntil([&] {
        ++pollsReturned;
        // Runs after each Poll, so one returned Poll pays for one more chunk.
        drip.Grant();
        return request->Done();
    }));
    EXPECT_FALSE(request->Failed()) << request->Error();
    // Follows from the permits: the tenth chunk can't leave before the tenth Poll has returned.
    EXPECT_GE(pollsReturned, DRIP_CHUNKS);
    std::string expected;
    for (int i = 0; i < DRIP_CHUNKS; ++i) expected += "part" + std::to_string(i) + "|";
    EXPECT_EQ(request->Text(), expected);
}

// ---- inside the game's frame loop ----

class Fetcher : public Behaviour {};

// The address is taken by value because the coroutine outlives the call that starts it. The string
// behind `text` must outlive the task, and it is written only once the request has finished.
Task FetchText(std::string url, std::string* text) {
    const auto request = WebRequest::Get(url);
    // Named: GCC 12 destroys a temporary awaitable with a non-trivial member twice.
    const WaitUntil done{[request] { return request->Done(); }};
    co_await done;
    *text = request->Failed() ? "failed: " + request->Error() : request->Text();
}

class WebEngineTest : public WebRequestTest {
protected:
    Fetcher* AddFetcher() {
        auto object = std::make_shared<SceneObject>("Fetcher");
        Fetcher* fetcher = object->Add<Fetcher>();
        // AddRoot's pointer is kept so that a test can destroy the object later.
        fetcherObject = h.World().AddRoot(object);
        return fetcher;
    }
    // Unlike PollUntil this never calls WebClient::Poll, so a request finishes only if the game's
    // own frame step drives the client.
    bool StepUntil(const std::function<bool()>& finished) {
        for (int i = 0; i < MAX_POLLS; ++i) {
            h.Step();
            if (finished()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    GameHarness h;
    SceneObject* fetcherObject = nullptr;
};

TEST_F(WebEngineTest, ATaskWaitingForARequestResumesWithItsAnswer) {
    std::string text;
    const TaskRef task = AddFetcher()->StartCoroutine(FetchText(Url("/echo?from=task"), &text));
    ASSERT_TRUE(StepUntil([&] { return task.Done(); }));
    EXPECT_EQ(text, "/echo?from=task");
}

TEST_F(WebEngineTest, DestroyingTheOwnerOfAWaitingTaskDropsItsRequest) {
    std::string text;
    const TaskRef task = AddFetcher()->StartCoroutine(FetchText(Url("/stall"), &text));
    ASSERT_TRUE(StepUntil([&] { return stalled > 0; }));
    ASSERT_EQ(WebClient::Outstanding(), 1u);
    h.World().Destroy(fetcherObject);
    // One frame passes before the checks, so the task and its request must be gone by the end of
    // it.
    h.Step();
    EXPECT_TRUE(task.Done());
    EXPECT_EQ(WebClient::Outstanding(), 0u);
    // The task was dropped while waiting, so its last line, which writes the text, never ran.
    EXPECT_EQ(text, "");
}

// ---- escaping ----

struct EscapeCase {
    // A std::string because one input begins with a NUL; its length of 3 is passed explicitly, as
    // a C string would end before the first byte.
    std::string text;
    std::string escaped;
};

TEST(UrlEscape, PercentEncodesAllButUnreservedCharacters) {
    // Escaping works on bytes with capital hex digits: é is two bytes in UTF-8 and becomes %C3%A9.
    // A percent sign is escaped as well, so "100%" gives "100%25" and escaping a text twice would
    // change it again.
    const EscapeCase cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/é", "a%20b%26c%3Dd%2F%C3%A9"},
        {"100%", "100%25"},
        {"?#[]@!$'()*+,;", "%3F%23%5B%5D%40%21%24%27%28%29%2A%2B%2C%3B"},
        {"line\r\nnext", "line%0D%0Anext"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(UrlEscape(c.text), c.escaped) << c.text;
}

TEST(UrlEscape, LongTextEscapesWhole) {
    const std::string text = std::string(3 << 20, ' ') + "~";
    const std::string escaped = UrlEscape(text);
    // Each of the 3145728 spaces grows to three characters and the closing "~" stays one, which
    // makes 9437185.
    EXPECT_EQ(escaped.size(), 3 * (text.size() - 1) + 1);
    EXPECT_EQ(escaped.substr(0, 6), "%20%20");
    // The end is checked as well as the size, so the last characters must come out in the right
    // order.
    EXPECT_EQ(escaped.substr(escaped.size() - 4), "%20~");
}

}  // namespace
