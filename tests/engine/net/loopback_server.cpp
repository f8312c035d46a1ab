/*
 * Runs a scripted HTTP server on loopback sockets, along with two helpers whose ports leave a
 * connect unanswered or refuse it. One thread accepts connections and hands each to a thread of
 * its own, which reads the request head, looks up the scripted reply and sends it with the delay,
 * framing and hold it asks for. The scripts, the request log and the two flags are shared under
 * mutex_. Blocking waits on sockets also watch a wake pipe, and timed or held waits use the
 * condition variable, so the destructor can end every thread before it joins them.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace wftest {
namespace {

engine::UniqueFd loopbackSocket() {
    engine::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    return fd;
}

// Binds to port 0, which makes the kernel pick a free port, then asks the socket which one it got.
// Tests running side by side thus do not fight over a fixed number. The result is in host byte
// order.
int bindLoopback(int fd) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
    }
    // Goes in as the size of the buffer and comes back as the size of the address written.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Whatever";
    }
}

// send may take only part of the data, so the loop advances by what was accepted until nothing is
// left. MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
// would end the whole test process when a client hangs up early.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool sendAll(int fd, const std::string& text) {
    return sendAll(fd, text.data(), text.size());
}

}  // namespace

// The thread starts last, since acceptLoop uses the listener and the read end of the pipe straight
// away. Once listen has returned, clients can connect even if the thread has not run yet.
LoopbackServer::LoopbackServer() : listener_(loopbackSocket()) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    wakeRead_.reset(pipeFds[0]);
    wakeWrite_.reset(pipeFds[1]);
    port_ = bindLoopback(listener_.get());
    if (::listen(listener_.get(), 16) != 0) throw std::runtime_error("listen failed");
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // The flag changes under the mutex so that a thread which has just found it false cannot
        // miss the notification before it falls asleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // Never read: the pipe stays readable and wakes every waiting thread.
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_.get(), &byte, 1);
    // The acceptor is joined first: after that nothing adds to connections_, so the loop can walk
    // it without the lock. Holding the lock here would deadlock with threads that need it to
    // finish.
    acceptor_.join();
    for (std::thread& t : connections_)
        t.join();
}

void LoopbackServer::on(const std::string& target, Reply reply) {
    std::lock_guard lock(mutex_);
    // Scripting a target again replaces its reply. serve works on a copy taken under the lock, so
    // an answer already under way keeps the old script.
    replies_[target] = std::move(reply);
}

std::string LoopbackServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LoopbackServer::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        // Stays set for the server's life, so a held reply that starts later goes straight
        // through.
        released_ = true;
    }
    stopped_.notify_all();
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::waitReadable(int fd) const {
    // poll waits without a time-out on the socket and the wake pipe together. The pipe is looked
    // at first, so stopping wins over data that is also ready.
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    for (;;) {
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (fds[1].revents & POLLIN) != 0) return false;
        // Any event counts, including a hang-up or an error, so that the caller's next recv or
        // accept reports it instead of the loop spinning here.
        if (fds[0].revents != 0) return true;
    }
}

void LoopbackServer::acceptLoop() {
    while (waitReadable(listener_.get())) {
        engine::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) continue;
        std::lock_guard lock(mutex_);
        // The lambda is mutable because it moves the descriptor out of its own capture into serve,
        // which then owns it.
        connections_.emplace_back([this, c = std::move(connection)]() mutable { serve(std::move(c)); });
    }
}

void LoopbackServer::serve(engine::UniqueFd connection) {
    const int fd = connection.get();
    std::string request;
    char buffer[4096];
    // The head can arrive in several pieces, so reading goes on until the blank line that ends it.
    // A client that closes or fails before that gets no answer and is not logged.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(fd)) return;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /target HTTP/1.1"
    const std::size_t start = request.find(' ') + 1;
    // For "GET /ok HTTP/1.1" the first space is at 3, so start is 4; the next space is at 7, which
    // leaves the 3 characters "/ok".
    const std::string target = request.substr(start, request.find(' ', start) - start);

    Reply reply(404, "no such page");
    {
        std::unique_lock lock(mutex_);
        // Logged before the delay, so a test can see that the request arrived while its answer is
        // still pending.
        requests_.push_back(target);
        if (auto it = replies_.find(target); it != replies_.end()) reply = it->second;
        // Sleeps for the delay with the mutex released. The predicate looks at stopping_ alone, so
        // releaseHeld does not cut a delay short; a true result means the server is stopping.
        if (stopped_.wait_for(lock, reply.delay, [this] { return stopping_; })) return;
    }

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    if (reply.framing == Framing::contentLength)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (reply.framing == Framing::chunked) head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    if (!sendAll(fd, head)) return;

    constexpr std::size_t kPiece = 16 * 1024;
    for (std::size_t at = 0; at < reply.body.size();) {
        // With a 40000-byte body held after 20000, the pieces are 16384 and 3616, then the wait,
        // then 16384 and 3616. The size is clipped below so that at lands exactly on the mark. The
        // default mark is npos, which at does not reach, and a mark at or past the end of the body
        // holds nothing.
        if (at == reply.holdAfter) {
            std::unique_lock lock(mutex_);
            stopped_.wait(lock, [this] { return stopping_ || released_; });
            if (stopping_) return;
        }
        std::size_t size = std::min(kPiece, reply.body.size() - at);
        if (at < reply.holdAfter) size = std::min(size, reply.holdAfter - at);
        if (reply.framing == Framing::chunked) {
            char sizeLine[32];
            // Chunk sizes are written in hexadecimal: a full piece of 16384 bytes is announced as
            // 4000.
            std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", size);
            if (!sendAll(fd, sizeLine) || !sendAll(fd, reply.body.data() + at, size) || !sendAll(fd, "\r\n"))
                return;
        } else if (!sendAll(fd, reply.body.data() + at, size)) {
            return;
        }
        at += size;
    }
    // A chunk of size 0 marks the end of the body. Pieces in the loop are at least one byte, so
    // none of them can end it early.
    if (reply.framing == Framing::chunked) sendAll(fd, "0\r\n\r\n");
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the close, so it never sees a reset in place of the last bytes.
    while (waitReadable(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

FullListener::FullListener() : listener_(loopbackSocket()) {
    port_ = bindLoopback(listener_.get());
    // A backlog of 0 holds one finished handshake; once the filler takes it, the kernel drops further SYNs.
    if (::listen(listener_.get(), 0) != 0) throw std::runtime_error("listen failed");
    // Connects once to the listener and keeps the connection open. The kernel completes the
    // handshake without an accept call, and as nobody accepts it, it goes on filling the queue for
    // the object's life.
    filler_ = loopbackSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    if (::connect(filler_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error(std::string("filler connect: ") + std::strerror(errno));
    }
}

ClosedPort::ClosedPort() : socket_(loopbackSocket()) {
    // Keeping the socket bound reserves the port, so no other process can be given it and start
    // listening while the test counts on a refusal.
    port_ = bindLoopback(socket_.get());
}

}  // namespace wftest
