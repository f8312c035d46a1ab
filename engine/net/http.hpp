// HTTP for a game with one event thread: requests and downloads run inside libcurl while the frame loop goes
// on, and their callbacks run from `poll()`, which the frame loop calls once per frame. Only http and https
// are spoken, redirects too; every request has a connect time-out, a total time-out and a size cap, so none
// can stay under way for good or fill the disk.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/net/curlhandles.hpp"

namespace engine {

namespace detail {
struct HttpTransfer;
}

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{20000};  // from the start of the request to the last byte
    std::size_t maxBytes = 8u << 20;                // the largest body accepted
    int maxRedirects = 3;                           // 0: a redirect answer is reported as it is
};

// Why a request failed before it could deliver a whole answer.
enum class HttpError {
    none,
    timedOut,       // connect or total time-out
    tooLarge,       // the body would pass `maxBytes`
    badScheme,      // not http or https, in the address or in a redirect
    cannotConnect,  // name lookup or connection failed
    file,           // a download's file could not be written or put in place
    other,          // anything else curl reports (malformed address, broken answer, too many redirects...)
};

struct HttpResult {
    HttpError error = HttpError::none;
    std::string message;  // curl's message (or ours for the cap and the file); empty when error is none
    int status = 0;    // the last HTTP status seen (also when the transfer failed later); 0 when none arrived
    std::string body;  // for get, once the transfer completed (also for a 404 or 500); else empty
    std::size_t bytes = 0;  // body bytes received

    // The transfer completed; the status may still be any number (a 404 is a transport success).
    bool transportOk() const { return error == HttpError::none; }
    // The transfer completed with a 2xx status.
    bool success() const { return transportOk() && status >= 200 && status < 300; }
};

using HttpRequestId = std::uint64_t;  // never 0
using HttpCallback = std::function<void(const HttpResult&)>;

// One owner per game. Not thread-safe: every member is called from the event thread. Destroying the client
// abandons what is still under way without calling its callbacks and removes unfinished downloads' files.
class HttpClient {
  public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; the callback runs once, from a later poll(), with the body in the result. A request that
    // cannot even start (say, an empty address) also reports through the callback, never from inside get().
    HttpRequestId get(const std::string& url, const HttpOptions& options, HttpCallback callback);

    // Starts a GET whose body goes to a temporary file beside `destination`. Only a complete answer with a
    // 2xx status is renamed over `destination`; otherwise the temporary file is removed and `destination` is
    // left as it was. The result's body is empty.
    HttpRequestId download(const std::string& url, const std::filesystem::path& destination,
                           const HttpOptions& options, HttpCallback callback);

    // Stops a request whose callback has not run yet; its callback never runs. Returns false when the id is
    // unknown or already reported. Safe from inside a callback.
    bool cancel(HttpRequestId id);

    // Requests whose callbacks have not run yet.
    std::size_t pending() const;

    // Moves the transfers on without blocking and runs the callbacks of those that ended, in the order curl
    // reports them. A callback may start or cancel requests; the ones it starts report from a later poll().
    // Calling poll() from inside a callback does nothing.
    void poll();

    // Blocks until a transfer has something to do or `maxWait` passed, for callers that have nothing else to
    // do meanwhile (a blocking fetch, a test). Returns at once when a result is waiting for poll().
    void waitForActivity(std::chrono::milliseconds maxWait);

  private:
    using Transfer = detail::HttpTransfer;
    HttpRequestId start(std::unique_ptr<Transfer> transfer);
    void deliver(std::unique_ptr<Transfer> transfer);

    CurlMulti multi_;  // declared first: destroyed after every transfer has left it
    HttpRequestId nextId_ = 1;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> active_;
    std::deque<std::unique_ptr<Transfer>> ready_;       // ended, callbacks run in the next poll()
    std::deque<std::unique_ptr<Transfer>> delivering_;  // the batch the current poll() is reporting
    bool polling_ = false;
};

// A GET that blocks its caller until the answer is complete or `timeout` (for connecting and the whole
// transfer) passed. For modules that cannot wait for a callback; the frame loop stands still meanwhile.
HttpResult getBlocking(const std::string& url, std::chrono::milliseconds timeout,
                       std::size_t maxBytes = HttpOptions{}.maxBytes);

}  // namespace engine
