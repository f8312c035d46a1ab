#include "engine/net/probe.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/net/socket.hpp"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Lookups that overran their probe keep running in the background until the resolver gives up. A device that
// is offline with a hanging resolver would otherwise pile up one thread per probe.
constexpr int kMaxHangingLookups = 4;
std::atomic<int> gLookupsRunning{0};

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

std::vector<ProbeAddress> toAddresses(const addrinfo* list) {
    std::vector<ProbeAddress> out;
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        ProbeAddress a;
        std::memcpy(&a.address, ai->ai_addr, ai->ai_addrlen);
        a.length = ai->ai_addrlen;
        out.push_back(a);
    }
    return out;
}

std::optional<std::vector<ProbeAddress>> lookup(const std::string& host, int port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* raw = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &raw) != 0) return std::nullopt;
    AddrInfoList list(raw);
    return toAddresses(list.get());
}

std::optional<std::vector<ProbeAddress>> systemResolve(const std::string& host, int port) {
    return lookup(host, port, 0);
}

// Hands the lookup to a thread of its own and waits for it only until the deadline; the thread finishes on
// its own time and drops its result if nobody waits any longer.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<std::vector<ProbeAddress>> result;
};

enum class LookupOutcome { resolved, failed, timedOut, busy };

LookupOutcome resolveWithin(const std::string& host, int port, const ProbeResolver& resolver,
                            Clock::time_point deadline, std::vector<ProbeAddress>& out) {
    if (gLookupsRunning.fetch_add(1) >= kMaxHangingLookups) {
        gLookupsRunning.fetch_sub(1);
        return LookupOutcome::busy;
    }
    auto state = std::make_shared<PendingLookup>();
    try {
        std::thread([state, resolver, host, port] {
            auto result = resolver(host, port);
            {
                std::lock_guard lock(state->mutex);
                state->result = std::move(result);
                state->finished = true;
            }
            state->done.notify_all();
            gLookupsRunning.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        gLookupsRunning.fetch_sub(1);
        return LookupOutcome::busy;
    }
    std::unique_lock lock(state->mutex);
    if (!state->done.wait_until(lock, deadline, [&] { return state->finished; }))
        return LookupOutcome::timedOut;
    if (!state->result || state->result->empty()) return LookupOutcome::failed;
    out = std::move(*state->result);
    return LookupOutcome::resolved;
}

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class ConnectOutcome { connected, failed, timedOut };

// One non-blocking connect, waited for until the deadline. `error` receives errno on failure.
ConnectOutcome connectOne(const ProbeAddress& target, Clock::time_point deadline, int& error) {
    UniqueFd sock(::socket(target.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!sock.valid()) {
        error = errno;
        return ConnectOutcome::failed;
    }
    if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&target.address), target.length) == 0) {
        return ConnectOutcome::connected;
    }
    if (errno != EINPROGRESS) {
        error = errno;
        return ConnectOutcome::failed;
    }
    for (;;) {
        const int wait = remainingMs(deadline);
        if (wait == 0) return ConnectOutcome::timedOut;
        pollfd p{sock.get(), POLLOUT, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) {
            error = errno;
            return ConnectOutcome::failed;
        }
        if (rc == 0) continue;  // the loop's deadline check decides
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError == 0) return ConnectOutcome::connected;
        error = soError;
        return ConnectOutcome::failed;
    }
}

// Callers probe before every link and every fetch, so an offline device would print the same line at
// each of them: a target's line is printed only when its outcome differs from the last one (a new reason for
// failing, or reachable again), per target, for the process's life.
std::mutex gOutcomesMutex;
std::map<std::string, std::string> gLastOutcomes;  // "host:port" -> the last reason, empty when reachable

void noteOutcome(const ProbeConfig& config, const std::string& reason) {
    const std::string target = config.host + ":" + std::to_string(config.port);
    {
        std::lock_guard lock(gOutcomesMutex);
        const auto [it, first] = gLastOutcomes.try_emplace(target, reason);
        // A target that was reachable from the start says nothing.
        if (first && reason.empty()) return;
        if (!first && it->second == reason) return;
        it->second = reason;
    }
    logLine("network probe " + target + ": " + (reason.empty() ? std::string("reachable again") : reason));
}

}  // namespace

bool testConnection(const ProbeConfig& config) {
    return testConnectionWith(config, systemResolve);
}

bool testConnectionWith(const ProbeConfig& config, ProbeResolver resolver) {
    const auto deadline = Clock::now() + config.timeout;
    const std::string timedOut = "no connection within " + std::to_string(config.timeout.count()) + " ms";

    std::vector<ProbeAddress> addresses;
    if (auto numeric = lookup(config.host, config.port, AI_NUMERICHOST)) {
        addresses = std::move(*numeric);
    } else {
        switch (resolveWithin(config.host, config.port, resolver, deadline, addresses)) {
            case LookupOutcome::resolved:
                break;
            case LookupOutcome::failed:
                noteOutcome(config, "name lookup failed");
                return false;
            case LookupOutcome::timedOut:
                noteOutcome(config, timedOut + " (name lookup)");
                return false;
            case LookupOutcome::busy:
                noteOutcome(config, "earlier name lookups are still hanging");
                return false;
        }
    }

    int lastError = 0;
    for (const ProbeAddress& address : addresses) {
        switch (connectOne(address, deadline, lastError)) {
            case ConnectOutcome::connected:
                noteOutcome(config, {});
                return true;
            case ConnectOutcome::timedOut:
                noteOutcome(config, timedOut);
                return false;
            case ConnectOutcome::failed:
                break;  // a host may have an address of each family; try the next
        }
    }
    noteOutcome(config, lastError != 0 ? std::strerror(lastError) : "no address to connect to");
    return false;
}

}  // namespace engine
