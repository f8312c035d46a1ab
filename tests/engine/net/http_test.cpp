/*
 * Drives the HTTP client and the blocking get against a loopback server, covering answers,
 * failures, size caps, redirects and what downloads leave on disk. Each test first tells the
 * server what to reply, then starts a request whose callback writes into a local variable, and
 * polls the client until that variable is set. Nothing is reported between polls, so a test can
 * look at the state in mid-transfer, such as a half-written download. The server's list of
 * requests and the names in a scratch folder serve as evidence of what did not happen.
 */
#include "engine/net/http.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.hpp"
#include "scratch_folder.hpp"

namespace {

using engine::HttpError;
using engine::HttpOptions;
using engine::HttpResult;
using std::chrono::milliseconds;
using wftest::Framing;
using wftest::LoopbackServer;
using wftest::Reply;
using wftest::ScratchFolder;

// Bounds every wait in this file: 400 polls of at most 10 ms each.
constexpr int kMaxPolls = 400;

// The total limit stays under the nominal 4 s poll budget, so a stuck request should end with its
// own time-out and message before pollUntil gives up on it.
HttpOptions quick() {
    HttpOptions o;
    o.connectTimeout = milliseconds(1000);
    o.totalTimeout = milliseconds(2000);
    return o;
}

// Text in which lost or shifted data shows. The step of 7 walks through all 26 letters, and i / 97
// moves the sequence on by one letter every 97 bytes: index 96 gives 'w' (672 % 26 = 22), index 97
// gives 'e' (680 % 26 = 4) where the plain step would give 'd'. The whole repeats after 97 * 26 =
// 2522 bytes, which is no power-of-two buffer size.
std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 97) % 26);
    return s;
}

// A file other than `dest` in the folder holding a good part of a held-back body.
bool partialDownloadIn(const ScratchFolder& folder, const std::filesystem::path& dest) {
    // The iterator yields paths that begin with folder.path(), so the comparison with `dest` works
    // only if `dest` was built from the same folder. The 16 KiB threshold is half of the 32 KiB
    // the server sends before it holds back, which leaves room for bytes not yet written out.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path() != dest && entry.file_size() >= 16 * 1024) return true;
    }
    return false;
}

// Gives each test its own server and client, along with helpers that turn a callback request into
// one that waits. Tests that need to look at a request midway call the client directly and use
// pollUntil with their own condition.
class Http : public testing::Test {
  protected:
    // Polls like the frame loop would until `done` holds or the poll budget runs out.
    template <typename Pred>
    bool pollUntil(Pred done) {
        // The condition is tested before each wait, so one that already holds costs no poll. The
        // test after the loop catches a result delivered by the very last poll.
        for (int i = 0; i < kMaxPolls && !done(); ++i) {
            client.waitForActivity(milliseconds(10));
            client.poll();
        }
        return done();
    }

    // Returns an empty optional when no answer came in time. The callback refers to the local
    // `result`, so the client must not be polled again after that; callers ensure it by leaving
    // the test through ASSERT_TRUE.
    std::optional<HttpResult> get(const std::string& url, const HttpOptions& options = quick()) {
        std::optional<HttpResult> result;
        client.get(url, options, [&](const HttpResult& r) { result = r; });
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(pollUntil([&] { return result.has_value(); })) << "no answer for " << url;
        return result;
    }

    std::optional<HttpResult> download(const std::string& url, const std::filesystem::path& to,
                                       const HttpOptions& options = quick()) {
        std::optional<HttpResult> result;
        client.download(url, to, options, [&](const HttpResult& r) { result = r; });
        EXPECT_TRUE(pollUntil([&] { return result.has_value(); })) << "no answer for " << url;
        return result;
    }

    // Declared before the client and therefore destroyed after it: requests still open at the end
    // of a test are dropped while their server exists.
    LoopbackServer server;
    engine::HttpClient client;
};

TEST_F(Http, AnswersReportStatusAndBodyWhateverTheFraming) {
    const std::string big = pattern(300 * 1024);
    struct Case {
        const char* target;
        Reply reply;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"/ok", Reply(200, "hello"), 200, "hello"},
        {"/chunked", Reply(200, big).framed(Framing::chunked), 200, big},
        {"/until-close", Reply(200, big).framed(Framing::untilClose), 200, big},
        {"/empty", Reply(200, ""), 200, ""},
        // Error statuses are answers: the transfer worked and the caller decides what the status means.
        {"/missing", Reply(404, "not here"), 404, "not here"},
        {"/broken", Reply(500, "<html>oops</html>").framed(Framing::chunked), 500, "<html>oops</html>"},
        {"/busy", Reply(503), 503, ""},
    };
    for (const Case& c : cases)
        server.on(c.target, c.reply);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto r = get(server.url(c.target));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->transportOk()) << r->message;
        EXPECT_EQ(r->error, HttpError::none);
        EXPECT_EQ(r->status, c.status);
        // Integer division picks out the 2xx range: 200 / 100 is 2, while 404 gives 4 and 503
        // gives 5. Those two have transportOk() true and success() false.
        EXPECT_EQ(r->success(), c.status / 100 == 2);
        EXPECT_EQ(r->body.size(), c.body.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 300 KiB; the
        // size check above gives the useful hint.
        EXPECT_TRUE(r->body == c.body);
        EXPECT_EQ(r->bytes, c.body.size());
    }
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(Http, TransportFailuresCarryAKindAndCurlsMessage) {
    const wftest::ClosedPort closed;
    const wftest::FullListener full;
    server.on("/slow", Reply(200, "late").after(milliseconds(3000)));
    struct Case {
        const char* name;
        std::string url;
        HttpOptions options;
        HttpError expect;
    };
    // Each shortened set changes one limit only. With shortConnect the total stays at 2000 ms, so
    // ending within the 1500 ms checked below shows that the connect limit stopped the request.
    HttpOptions shortTotal = quick();
    shortTotal.totalTimeout = milliseconds(200);
    HttpOptions shortConnect = quick();
    shortConnect.connectTimeout = milliseconds(200);
    const Case cases[] = {
        {"slow answer", server.url("/slow"), shortTotal, HttpError::timedOut},
        {"unanswered connect", "http://127.0.0.1:" + std::to_string(full.port()) + "/", shortConnect,
         HttpError::timedOut},
        {"refused", "http://127.0.0.1:" + std::to_string(closed.port()) + "/", quick(),
         HttpError::cannotConnect},
        {"malformed", "http://[::1/", quick(), HttpError::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const auto r = get(c.url, c.options);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, c.expect) << r->message;
        EXPECT_FALSE(r->transportOk());
        EXPECT_FALSE(r->success());
        EXPECT_FALSE(r->message.empty());
        // Status 0 means that no HTTP answer was received.
        EXPECT_EQ(r->status, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(1500));
    }
}

// The cap is inclusive: 100000 bytes pass and 100001 are refused. With chunked and until-close
// framing no length is announced, so the excess can only be noticed while the body arrives.
TEST_F(Http, SizeCapHoldsWithAndWithoutAnnouncedLength) {
    constexpr std::size_t kCap = 100 * 1000;
    const std::string exact = pattern(kCap);
    const std::string over = pattern(kCap + 1);
    struct Case {
        const char* target;
        Framing framing;
        // A reference, so `exact` and `over` have to outlive the table.
        const std::string& body;
        bool accepted;
    };
    const Case cases[] = {
        {"/len-exact", Framing::contentLength, exact, true},
        {"/len-over", Framing::contentLength, over, false},
        {"/chunked-exact", Framing::chunked, exact, true},
        {"/chunked-over", Framing::chunked, over, false},
        {"/close-exact", Framing::untilClose, exact, true},
        {"/close-over", Framing::untilClose, over, false},
    };
    HttpOptions capped = quick();
    capped.maxBytes = kCap;
    for (const Case& c : cases) {
        server.on(c.target, Reply(200, c.body).framed(c.framing));
        SCOPED_TRACE(c.target);
        const auto r = get(server.url(c.target), capped);
        ASSERT_TRUE(r);
        if (c.accepted) {
            EXPECT_TRUE(r->success()) << r->message;
            EXPECT_EQ(r->bytes, kCap);
        } else {
            EXPECT_EQ(r->error, HttpError::tooLarge) << r->message;
            // Only an upper bound, since a refusal may come from the announced length before any
            // body byte or partway through the body.
            EXPECT_LE(r->bytes, kCap);
            EXPECT_TRUE(r->body.empty()) << "a refused answer hands over no partial body";
        }
    }
}

TEST_F(Http, OnlyHttpAndHttpsAreSpokenAlsoInRedirects) {
    server.on("/ok", Reply(200, "landed"));
    server.on("/hop", Reply(302).header("Location", "/ok"));
    server.on("/to-file", Reply(302).header("Location", "file:///etc/hostname"));
    server.on("/to-ftp", Reply(302).header("Location", "ftp://127.0.0.1:9/x"));
    server.on("/loop", Reply(302).header("Location", "/loop"));
    struct Case {
        std::string url;
        HttpError error;
        std::string body;
    };
    // The refused schemes point at this server's own port, so that a listener is there if one of
    // them were tried after all.
    const std::string port = std::to_string(server.port());
    const Case cases[] = {
        {server.url("/hop"), HttpError::none, "landed"},
        {"file:///etc/hostname", HttpError::badScheme, ""},
        {"ftp://127.0.0.1:" + port + "/x", HttpError::badScheme, ""},
        {"gopher://127.0.0.1:" + port + "/x", HttpError::badScheme, ""},
        {"dict://127.0.0.1:" + port + "/x", HttpError::badScheme, ""},
        {server.url("/to-file"), HttpError::badScheme, ""},
        {server.url("/to-ftp"), HttpError::badScheme, ""},
        {server.url("/loop"), HttpError::other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto r = get(c.url);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, c.error) << r->message;
        EXPECT_EQ(r->body, c.body);
    }
    // The refused schemes never reached the server; the redirect loop stopped after the small allowance.
    const auto seen = server.requests();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/x"), 0);
    // The first request is not a redirect, hence the extra one: an allowance of 3 would show as 4
    // requests.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/loop"), quick().maxRedirects + 1);
}

// With an allowance of zero the 302 is an ordinary answer, unlike the endless loop above, which
// ends in an error. The request list proves that the Location was not fetched.
TEST_F(Http, ZeroRedirectsReportsTheRedirectItself) {
    server.on("/hop", Reply(302).header("Location", "/ok"));
    HttpOptions noFollow = quick();
    noFollow.maxRedirects = 0;
    const auto r = get(server.url("/hop"), noFollow);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->transportOk()) << r->message;
    EXPECT_EQ(r->status, 302);
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/hop"});
}

TEST_F(Http, DownloadReplacesTheDestinationOnlyWhenComplete) {
    ScratchFolder folder;
    const std::string image = pattern(200 * 1024);
    server.on("/pumpkin.png", Reply(200, image).framed(Framing::chunked));
    for (bool existedBefore : {false, true}) {
        SCOPED_TRACE(existedBefore ? "over an old file" : "new file");
        const auto dest = folder / "pumpkin.png";
        // The second round would otherwise start with the finished image of the first. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(dest);
        if (existedBefore) wftest::writeFile(dest, "old");
        const auto r = download(server.url("/pumpkin.png"), dest);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->success()) << r->message;
        EXPECT_EQ(r->bytes, image.size());
        EXPECT_TRUE(r->body.empty());
        EXPECT_TRUE(wftest::readFile(dest) == image);
        // The destination being the only name also shows that the file used during the transfer is
        // gone.
        EXPECT_EQ(folder.names(), std::set<std::string>{"pumpkin.png"});
    }
}

TEST_F(Http, FailedDownloadLeavesTheDestinationAsItWas) {
    ScratchFolder folder;
    const wftest::ClosedPort closed;
    server.on("/missing.png", Reply(404, "no such image"));
    server.on("/busy.png", Reply(503, "try later").framed(Framing::chunked));
    server.on("/slow.png", Reply(200, pattern(1000)).after(milliseconds(3000)));
    server.on("/huge.png", Reply(200, pattern(50 * 1000)).framed(Framing::untilClose));
    // One set of options serves all cases: 300 ms is far below the 3000 ms delay of /slow.png, and
    // 10000 bytes far below the 50000 of /huge.png. The latter announces no length, so its status
    // 200 is already known when the cap stops it.
    HttpOptions options = quick();
    options.totalTimeout = milliseconds(300);
    options.maxBytes = 10 * 1000;
    struct Case {
        std::string url;
        HttpError error;
        int status;
    };
    const Case cases[] = {
        {server.url("/missing.png"), HttpError::none, 404},
        {server.url("/busy.png"), HttpError::none, 503},
        {server.url("/slow.png"), HttpError::timedOut, 0},
        {server.url("/huge.png"), HttpError::tooLarge, 200},
        {"http://127.0.0.1:" + std::to_string(closed.port()) + "/x.png", HttpError::cannotConnect, 0},
        {"file:///etc/hostname", HttpError::badScheme, 0},
    };
    for (const Case& c : cases) {
        for (bool existedBefore : {false, true}) {
            SCOPED_TRACE(c.url + (existedBefore ? " over an old file" : " new file"));
            const auto dest = folder / "image.png";
            std::filesystem::remove(dest);
            if (existedBefore) wftest::writeFile(dest, "old");
            const auto r = download(c.url, dest, options);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->error, c.error) << r->message;
            EXPECT_EQ(r->status, c.status);
            // The 404 and 503 cases have no transport error, yet must not touch the destination:
            // replacing it depends on success(), not on transportOk().
            EXPECT_FALSE(r->success());
            if (existedBefore) {
                EXPECT_EQ(wftest::readFile(dest), "old");
                EXPECT_EQ(folder.names(), std::set<std::string>{"image.png"});
            } else {
                // The streamed part is evaluated only when the check fails, so begin() is never
                // dereferenced on an empty set.
                EXPECT_TRUE(folder.names().empty()) << "left behind: " << *folder.names().begin();
            }
        }
    }
}

TEST_F(Http, DownloadInProgressNeverShowsThroughTheDestination) {
    ScratchFolder folder;
    const std::string image = pattern(64 * 1024);
    server.on("/bat.png", Reply(200, image).holdingAfter(32 * 1024));
    const auto dest = folder / "bat.png";
    wftest::writeFile(dest, "old");
    std::optional<HttpResult> result;
    // Started directly, because the fixture's download() would wait for an end that cannot come
    // before releaseHeld().
    client.download(server.url("/bat.png"), dest, quick(), [&](const HttpResult& r) { result = r; });

    // Half the body has arrived in a file of its own while the server holds the rest back (stdio may still
    // buffer the last few kilobytes).
    auto partial = [&] { return partialDownloadIn(folder, dest); };
    ASSERT_TRUE(pollUntil(partial));
    EXPECT_EQ(wftest::readFile(dest), "old");
    EXPECT_FALSE(result);

    // Has to happen within the 2000 ms total limit of quick(), which the held time counts against.
    server.releaseHeld();
    ASSERT_TRUE(pollUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->success()) << result->message;
    EXPECT_TRUE(wftest::readFile(dest) == image);
    EXPECT_EQ(folder.names(), std::set<std::string>{"bat.png"});
}

TEST_F(Http, CancelledOrAbandonedDownloadLeavesNoFileAndNoCallback) {
    ScratchFolder folder;
    server.on("/bat.png", Reply(200, pattern(64 * 1024)).holdingAfter(32 * 1024));
    const auto dest = folder / "bat.png";
    wftest::writeFile(dest, "old");
    auto partial = [&] { return partialDownloadIn(folder, dest); };

    bool called = false;
    const auto id =
        client.download(server.url("/bat.png"), dest, quick(), [&](const HttpResult&) { called = true; });
    // Cancelling before the partial file exists would prove nothing about its removal.
    ASSERT_TRUE(pollUntil(partial));
    EXPECT_TRUE(client.cancel(id));
    EXPECT_FALSE(client.cancel(id));
    EXPECT_EQ(client.pending(), 0u);
    // This also matters for the next step: with the first partial file gone, a new one can only
    // belong to `doomed`.
    EXPECT_EQ(folder.names(), std::set<std::string>{"bat.png"});

    {
        // Destroyed at the end of the block with its transfer still held back. The loop is written
        // out because pollUntil drives the fixture's client.
        engine::HttpClient doomed;
        doomed.download(server.url("/bat.png"), dest, quick(), [&](const HttpResult&) { called = true; });
        for (int i = 0; i < kMaxPolls && !partial(); ++i) {
            doomed.waitForActivity(milliseconds(10));
            doomed.poll();
        }
        ASSERT_TRUE(partial());
    }
    EXPECT_EQ(folder.names(), std::set<std::string>{"bat.png"});
    EXPECT_EQ(wftest::readFile(dest), "old");
    EXPECT_FALSE(called);
}

TEST_F(Http, CallbacksRunOnlyFromPollOnTheCallingThread) {
    ScratchFolder folder;
    server.on("/ok", Reply(200, "hello"));
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    auto record = [&](std::string name) {
        // `name` is captured by value since it is a parameter of `record`, gone by the time the
        // callback runs.
        return [&, name](const HttpResult&) {
            order.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    client.get(server.url("/ok"), quick(), record("get"));
    // These fail before reaching curl, and still report from poll(), never from inside the call.
    client.get("", quick(), record("empty address"));
    client.download(server.url("/ok"), folder / "no-such-folder" / "x.png", quick(), record("no folder"));
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(client.pending(), 3u);

    ASSERT_TRUE(pollUntil([&] { return order.size() == 3; }));
    // The get was started first but reports last: the two failures are ready at the first poll, in
    // the order they were started, while the get still needs the network.
    EXPECT_EQ(order[0], "empty address");
    EXPECT_EQ(order[1], "no folder");
    EXPECT_EQ(order[2], "get");
    for (const auto& id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(Http, StartErrorsAreReportedWithTheirKind) {
    ScratchFolder folder;
    std::optional<HttpResult> empty, noFolder;
    client.get("", quick(), [&](const HttpResult& r) { empty = r; });
    client.download(server.url("/ok"), folder / "missing" / "x.png", quick(),
                    [&](const HttpResult& r) { noFolder = r; });
    // One poll is enough, as neither request has anything to wait for.
    client.poll();
    ASSERT_TRUE(empty && noFolder);
    EXPECT_EQ(empty->error, HttpError::other);
    EXPECT_EQ(noFolder->error, HttpError::file);
    EXPECT_NE(noFolder->message.find("missing"), std::string::npos) << noFolder->message;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Http, CallbackMayStartAndCancelRequests) {
    server.on("/first", Reply(200, "1"));
    server.on("/second", Reply(200, "2"));
    std::vector<std::string> bodies;
    client.get(server.url("/first"), quick(), [&](const HttpResult& r) {
        bodies.push_back(r.body);
        client.get(server.url("/second"), quick(), [&](const HttpResult& r2) { bodies.push_back(r2.body); });
    });
    ASSERT_TRUE(pollUntil([&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"1", "2"}));

    // Both end before the same poll; the first one's callback withdraws the second before it is reported.
    bool secondCalled = false;
    // Captured by reference and assigned only after the first get() has returned. That works
    // because the callback cannot run before poll().
    engine::HttpRequestId second = 0;
    client.get("", quick(), [&](const HttpResult&) { EXPECT_TRUE(client.cancel(second)); });
    second = client.get("", quick(), [&](const HttpResult&) { secondCalled = true; });
    client.poll();
    EXPECT_FALSE(secondCalled);
    EXPECT_EQ(client.pending(), 0u);
}

// A request started inside a callback is left for the next poll, even if it fails at once. Each
// poll therefore adds exactly one attempt, and the request begun by the second attempt is the one
// still pending at the end.
TEST_F(Http, CallbackThatRetriesForeverStillLetsPollReturn) {
    int attempts = 0;
    std::function<void(const HttpResult&)> retry = [&](const HttpResult&) {
        ++attempts;
        client.get("", quick(), retry);
    };
    client.get("", quick(), retry);
    client.poll();
    EXPECT_EQ(attempts, 1);
    client.poll();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(client.pending(), 1u);
}

// Runs without the fixture's client or any polling. The 300 ms limit leads to a time-out on /slow,
// and the 1500 ms bound would catch a call that sat out the 3000 ms delay. /nowhere was never
// registered, so it gets the server's own 404 page.
TEST_F(Http, BlockingGetWaitsForTheAnswerOrItsTimeOut) {
    server.on("/ok", Reply(200, "now").framed(Framing::chunked));
    server.on("/slow", Reply(200, "late").after(milliseconds(3000)));
    struct Case {
        const char* target;
        HttpError error;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/ok", HttpError::none, 200, "now"},
        {"/nowhere", HttpError::none, 404, "no such page"},
        {"/slow", HttpError::timedOut, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto started = std::chrono::steady_clock::now();
        const HttpResult r = engine::getBlocking(server.url(c.target), milliseconds(300));
        EXPECT_EQ(r.error, c.error) << r.message;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(1500));
    }
}

}  // namespace
