// libcurl is opened by the first request, not at start. Whether a process has it mapped can only be seen in a
// process that nothing else in this binary has touched, so every case runs in a child of its own: a death
// test in the thread-safe style starts the test binary afresh for its statement alone. The child reports what
// went wrong on its standard error and exits with the number of failed checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/net/http.hpp"
#include "loopback_server.hpp"
#include "scratch_folder.hpp"

namespace {

using engine::HttpError;
using engine::HttpResult;
using std::chrono::milliseconds;
using wftest::LoopbackServer;
using wftest::Reply;
using wftest::ScratchFolder;

bool curlMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/libcurl") != std::string::npos) return true;
    }
    return false;
}

class ChildChecks {
  public:
    void operator()(bool ok, const std::string& what) {
        if (ok) return;
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        ++failures_;
    }
    int failures() const { return failures_; }

  private:
    int failures_ = 0;
};

engine::HttpOptions quick() {
    engine::HttpOptions o;
    o.connectTimeout = milliseconds(1000);
    o.totalTimeout = milliseconds(2000);
    return o;
}

// Polls like the frame loop until `result` is set, within a bound.
void pollFor(engine::HttpClient& client, const std::optional<HttpResult>& result) {
    for (int i = 0; i < 400 && !result; ++i) {
        client.waitForActivity(milliseconds(10));
        client.poll();
    }
}

// The three ways into curl; each makes one request for `target` and returns its result.
struct FirstRequest {
    const char* name;
    std::function<std::optional<HttpResult>(engine::HttpClient&, const std::string& url,
                                            const std::filesystem::path& folder)>
        make;
};

const FirstRequest kFirstRequests[] = {
    {"get",
     [](engine::HttpClient& client, const std::string& url, const std::filesystem::path&) {
         std::optional<HttpResult> result;
         client.get(url, quick(), [&](const HttpResult& r) { result = r; });
         pollFor(client, result);
         return result;
     }},
    {"download",
     [](engine::HttpClient& client, const std::string& url, const std::filesystem::path& folder) {
         std::optional<HttpResult> result;
         client.download(url, folder / "bat.png", quick(), [&](const HttpResult& r) { result = r; });
         pollFor(client, result);
         if (result && result->success()) result->body = wftest::readFile(folder / "bat.png");
         return result;
     }},
    {"blocking get",
     [](engine::HttpClient&, const std::string& url, const std::filesystem::path&) {
         return std::optional<HttpResult>(engine::getBlocking(url, milliseconds(2000)));
     }},
};

int firstRequestOpensCurl(const FirstRequest& first) {
    ChildChecks check;
    {
        LoopbackServer server;
        server.on("/bat.png", Reply(200, "wings"));
        ScratchFolder folder;
        engine::HttpClient client;
        // What the frame loop does every frame, with nothing asked yet.
        client.poll();
        client.waitForActivity(milliseconds(1));
        check(client.pending() == 0, "a request pending before any was made");
        check(!curlMapped(), "libcurl is mapped before the first request");

        const std::optional<HttpResult> r = first.make(client, server.url("/bat.png"), folder.path());
        check(r.has_value(), "no answer");
        if (r) {
            check(r->success(), "the request failed: " + r->message);
            check(r->body == "wings", "the body is '" + r->body + "'");
        }
        check(curlMapped(), "libcurl is not mapped after the first request");
        check(server.requests() == std::vector<std::string>{"/bat.png"},
              "the server did not get the request");
    }
    return check.failures();
}

TEST(CurlLoading, TheFirstRequestOfAnyKindOpensLibcurl) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FirstRequest& first : kFirstRequests) {
        SCOPED_TRACE(first.name);
        EXPECT_EXIT(std::exit(firstRequestOpensCurl(first)), testing::ExitedWithCode(0), "");
    }
}

// `library` stands for a libcurl that cannot be used: every kind of request fails with a message naming it,
// the log says so once, nothing reaches the server, a download leaves its destination alone.
int unusableCurlFailsEveryRequest(const std::string& library) {
    ChildChecks check;
    {
        check(engine::openCurlFromForTests(library), "the seam was refused before any request");
        std::vector<std::string> lines;
        const engine::LogSink previous =
            engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
        LoopbackServer server;
        server.on("/bat.png", Reply(200, "wings"));
        ScratchFolder folder;
        wftest::writeFile(folder / "bat.png", "old");
        engine::HttpClient client;

        std::vector<std::pair<std::string, HttpResult>> results;
        for (int round = 0; round < 2; ++round) {
            for (const FirstRequest& request : kFirstRequests) {
                const std::optional<HttpResult> r =
                    request.make(client, server.url("/bat.png"), folder.path());
                check(r.has_value(), std::string(request.name) + ": no answer");
                if (r) results.emplace_back(request.name, *r);
            }
        }
        for (const auto& [name, r] : results) {
            check(r.error == HttpError::other, name + ": not reported as a failure");
            check(r.message.find(library) != std::string::npos,
                  name + ": the message does not name the library: '" + r.message + "'");
            check(r.status == 0 && r.body.empty(), name + ": an answer came back");
        }
        check(client.pending() == 0, "requests left pending");
        check(server.requests().empty(), "a request reached the server");
        check(folder.names() == std::set<std::string>{"bat.png"}, "the download left a file behind");
        check(wftest::readFile(folder / "bat.png") == "old", "the download replaced its destination");
        int said = 0;
        for (const std::string& line : lines)
            said += line.find(library) != std::string::npos;
        check(said == 1, "the log named the library " + std::to_string(said) + " times");
        check(!engine::openCurlFromForTests("libcurl.so.4"), "the seam was taken after the first request");
        check(!curlMapped(), "libcurl is mapped");
        engine::setLogSink(previous);
    }
    return check.failures();
}

TEST(CurlLoading, AnUnusableLibraryFailsEveryRequestAndTheProcessGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A file that is not there, and a library that is there without curl's functions.
    for (const char* library : {"libwf-no-such-curl.so.4", "libm.so.6"}) {
        SCOPED_TRACE(library);
        EXPECT_EXIT(std::exit(unusableCurlFailsEveryRequest(library)), testing::ExitedWithCode(0), "");
    }
}

}  // namespace
