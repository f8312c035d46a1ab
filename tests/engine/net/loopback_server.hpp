// A small HTTP server on 127.0.0.1 for the network tests: each path has a scripted answer (status, body, a
// delay before answering, and how the body's end is marked). Every connection gets a thread of its own, so a
// slow answer does not hold up the next request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/socket.hpp"

namespace wftest {

enum class Framing {
    contentLength,  // Content-Length header
    chunked,        // Transfer-Encoding: chunked
    untilClose,     // no length at all: the body ends when the connection closes
};

// A scripted answer, built in one expression: Reply(302).header("Location", "/ok").
struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};  // before the status line
    Framing framing = Framing::contentLength;
    std::vector<std::pair<std::string, std::string>> headers;
    // Stops sending after this many body bytes until releaseHeld() (or the server's end), to catch a transfer
    // half way.
    std::size_t holdAfter = std::string::npos;

    explicit Reply(int status_ = 200, std::string body_ = {}) : status(status_), body(std::move(body_)) {}
    Reply& framed(Framing f) {
        framing = f;
        return *this;
    }
    Reply& after(std::chrono::milliseconds d) {
        delay = d;
        return *this;
    }
    Reply& header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    Reply& holdingAfter(std::size_t bytes) {
        holdAfter = bytes;
        return *this;
    }
};

class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Scripts the answer for one request target (path and query, exactly). Unscripted targets get a 404.
    void on(const std::string& target, Reply reply);

    int port() const { return port_; }
    std::string url(const std::string& target) const;
    // The request targets received so far, in order of arrival.
    std::vector<std::string> requests() const;
    // Lets every held answer send the rest of its body.
    void releaseHeld();

  private:
    void acceptLoop();
    void serve(engine::UniqueFd connection);
    // Waits for `fd` to become readable; false when the server is stopping.
    bool waitReadable(int fd) const;

    engine::UniqueFd listener_;
    engine::UniqueFd wakeRead_, wakeWrite_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    bool released_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A loopback listener whose accept queue is full, so a new connection attempt gets no answer at all: the way
// to make a connect wait out its whole time-out without leaving the machine.
class FullListener {
  public:
    FullListener();
    int port() const { return port_; }

  private:
    engine::UniqueFd listener_;
    engine::UniqueFd filler_;
    int port_ = 0;
};

// A loopback port that nothing listens on (bound, never listening), so a connection there is refused at once.
class ClosedPort {
  public:
    ClosedPort();
    int port() const { return port_; }

  private:
    engine::UniqueFd socket_;
    int port_ = 0;
};

}  // namespace wftest
