/*
 * Tests the connection probe against real loopback sockets and against resolvers made up by the
 * tests. testConnection uses the normal lookup, while testConnectionWith takes a resolver that
 * returns a list of addresses, or nullopt when the lookup fails. The tests check the yes or no
 * answer, the time it took against the deadline, and the log lines caught by LogCapture. Since the
 * probe remembers the last outcome for each target, the tests that count lines depend on the order
 * of their probes and on host names or ports not used before.
 */
#include "engine/net/probe.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "loopback_server.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Collects log lines for the length of a test.
class LogCapture {
  public:
    LogCapture() {
        // setLogSink hands back the sink it replaces, which the destructor puts back. The lambda
        // holds this, so the object must stay in place for as long as it is installed. The mutex
        // lets a line arrive on one thread while another reads the list.
        previous_ = engine::setLogSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            // Builds a string from the view, which may not outlive the call.
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { engine::setLogSink(std::move(previous_)); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    engine::LogSink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct Timed {
    bool connected;
    milliseconds took;
};

// Runs the probe once and measures it on the steady clock, which clock adjustments do not move.
// The cast drops fractions, so 299.9 ms reads as 299.
template <typename F>
Timed timed(F&& probe) {
    const auto start = Clock::now();
    const bool connected = probe();
    return {connected, std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
}

engine::ProbeAddress loopbackAddress(int port) {
    engine::ProbeAddress a;
    // Fills the generic address storage as an IPv4 address, with port and host in network byte
    // order. The length is that of the IPv4 structure, not of the whole storage.
    auto* in = reinterpret_cast<sockaddr_in*>(&a.address);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<uint16_t>(port));
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.length = sizeof(sockaddr_in);
    return a;
}

TEST(Probe, ConnectsToAListeningServerByAddressOrName) {
    wftest::LoopbackServer server;
    // "localhost" goes through the lookup thread; the numeric forms skip it.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        const Timed t = timed([&] { return engine::testConnection({host, server.port()}); });
        EXPECT_TRUE(t.connected);
        EXPECT_LT(t.took, milliseconds(1000));
    }
}

TEST(Probe, RefusedPortFailsAtOnceAndLogsOneLine) {
    const wftest::ClosedPort closed;
    LogCapture log;
    const Timed t = timed([&] { return engine::testConnection({"127.0.0.1", closed.port()}); });
    EXPECT_FALSE(t.connected);
    // Far below the time an unanswered connect would take, so this also shows that the refusal
    // ends the wait instead of running to the deadline.
    EXPECT_LT(t.took, milliseconds(500));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("127.0.0.1:" + std::to_string(closed.port())), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
}

TEST(Probe, UnansweredConnectGivesUpAtTheDeadline) {
    const wftest::FullListener full;
    const Timed t = timed([&] {
        return engine::testConnection({"127.0.0.1", full.port(), milliseconds(300)});
    });
    EXPECT_FALSE(t.connected);
    // The lower bound sits 10 ms under the deadline to allow for rounding and timer slack; the
    // upper one leaves room for a busy machine while still catching a connect that runs on to the
    // system's own time-out.
    EXPECT_GE(t.took, milliseconds(290));
    EXPECT_LT(t.took, milliseconds(1500));
}

// A resolver that blocks until the test lets it go; shared, since the probe's copy outlives the probe.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Atomic because the resolver counts itself in before it takes the mutex, while the test
    // thread reads the count without it.
    std::atomic<int> calls{0};
    void release() {
        {
            // Setting open under the mutex closes the gap between the resolver's check and its
            // sleep, where a notification would be lost.
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

TEST(Probe, HangingNameLookupDoesNotHoldTheCallerPastTheDeadline) {
    const wftest::LoopbackServer server;
    auto gate = std::make_shared<Gate>();
    const int port = server.port();
    // The gate and port are captured by value because the lookup is still blocked in here when
    // testConnectionWith returns. The shared pointer keeps the mutex alive until this lambda has
    // let go of it.
    auto resolver = [gate, port](const std::string&,
                                 int) -> std::optional<std::vector<engine::ProbeAddress>> {
        ++gate->calls;
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        // Even a lookup that would have led to a live server is too late once the deadline passed.
        return std::vector<engine::ProbeAddress>{loopbackAddress(port)};
    };
    const Timed t = timed([&] {
        return engine::testConnectionWith({"slow.quendrix.example", port, milliseconds(250)}, resolver);
    });
    // Opened before the checks, so the blocked lookup can finish whatever their outcome. The time
    // was taken already, so it does not affect the result.
    gate->release();
    EXPECT_FALSE(t.connected);
    EXPECT_EQ(gate->calls.load(), 1);
    EXPECT_GE(t.took, milliseconds(240));
    EXPECT_LT(t.took, milliseconds(1500));
}

TEST(Probe, ResolverAnswersDecideTheOutcome) {
    const wftest::LoopbackServer server;
    const wftest::ClosedPort closed;
    using Addresses = std::vector<engine::ProbeAddress>;
    // resolves separates a failed lookup, which returns nullopt, from one that succeeds with an
    // empty list. Both must end in false without a connect.
    struct Case {
        const char* name;
        bool resolves;
        Addresses addresses;
        bool expect;
    };
    const Case cases[] = {
        {"lookup fails", false, {}, false},
        {"no addresses", true, {}, false},
        {"live address", true, {loopbackAddress(server.port())}, true},
        // A host with several addresses is reachable when any of them answers.
        {"dead then live", true, {loopbackAddress(closed.port()), loopbackAddress(server.port())}, true},
        {"dead only", true, {loopbackAddress(closed.port())}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes its own copy of the case, as the probe may keep its copy of the resolver longer
        // than this loop step.
        auto resolver = [c](const std::string&, int) -> std::optional<Addresses> {
            if (!c.resolves) return std::nullopt;
            return c.addresses;
        };
        EXPECT_EQ(engine::testConnectionWith({"host.quendrix.example", 80, milliseconds(1000)}, resolver),
                  c.expect);
    }
}

// The game probes at every level start and every link: an offline device must not print the same line each
// time, yet each change of the outcome is worth a line.
TEST(Probe, AFailureIsLoggedWhenTheOutcomeChangesNotAtEveryProbe) {
    const wftest::LoopbackServer server;
    const wftest::ClosedPort closed;
    using Addresses = std::vector<engine::ProbeAddress>;
    struct Step {
        const char* name;
        bool resolves;
        Addresses addresses;
        bool expect;
        const char* logged;  // the line's reason, or nullptr for no line
    };
    // The rows form one sequence and cannot be reordered: each expected line depends on the
    // outcome before it. The last row fails just like the refusal ahead of it, yet is logged,
    // because a new reason for failing counts as a change.
    const Step steps[] = {
        {"first failure", false, {}, false, "name lookup failed"},
        {"same failure", false, {}, false, nullptr},
        {"same failure again", false, {}, false, nullptr},
        {"back online", true, {loopbackAddress(server.port())}, true, "reachable again"},
        {"still online", true, {loopbackAddress(server.port())}, true, nullptr},
        {"refused", true, {loopbackAddress(closed.port())}, false, "refused"},
        {"lookup fails after a refusal", false, {}, false, "name lookup failed"},
    };
    // A name of this test's own: the outcomes are kept per target for the process's life.
    const engine::ProbeConfig target{"changes.quendrix.example", 80, milliseconds(1000)};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A new capture per step, so the count below covers this probe alone. It is destroyed at
        // the end of the step, which puts the earlier sink back before the next one is installed.
        LogCapture log;
        auto resolver = [step](const std::string&, int) -> std::optional<Addresses> {
            if (!step.resolves) return std::nullopt;
            return step.addresses;
        };
        EXPECT_EQ(engine::testConnectionWith(target, resolver), step.expect);
        const auto lines = log.lines();
        if (!step.logged) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        // Position 0 means the line starts with this text, so the target is named first and the
        // reason follows.
        EXPECT_EQ(lines[0].find("network probe changes.quendrix.example:80: "), 0u) << lines[0];
        EXPECT_NE(lines[0].find(step.logged), std::string::npos) << lines[0];
    }
    // Another target keeps its own record: its first failure is logged.
    LogCapture log;
    auto fails = [](const std::string&, int) { return std::optional<Addresses>(); };
    EXPECT_FALSE(engine::testConnectionWith({"other.quendrix.example", 80, milliseconds(1000)}, fails));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Probe, NumericAddressNeverAsksTheResolver) {
    const wftest::LoopbackServer server;
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto resolver = [calls](const std::string&, int) -> std::optional<std::vector<engine::ProbeAddress>> {
        // If the resolver were asked, its nullopt would also make the probe fail, so both the
        // result and the count would show it.
        ++*calls;
        return std::nullopt;
    };
    EXPECT_TRUE(engine::testConnectionWith({"127.0.0.1", server.port()}, resolver));
    EXPECT_EQ(calls->load(), 0);
}

}  // namespace
