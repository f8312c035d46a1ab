// The connectivity test: can a TCP connection to a known web server be opened right now? It blocks its
// caller, as the game expects, but never for longer than its deadline, name lookup included.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ProbeConfig {
    std::string host = "example.com";  // a name or a numeric IPv4/IPv6 address
    int port = 80;
    std::chrono::milliseconds timeout{3000};  // one deadline for lookup and connect together
};

// Opens a TCP connection to host:port and closes it at once. Returns true when the connection was made; false
// on refusal, a failed lookup or when the deadline passed. The reason is logged when it differs from the
// target's last outcome, and a target reachable again after a failure says so. A numeric address is used as
// it is, with no lookup.
bool testConnection(const ProbeConfig& config);

// The addresses for a host and port, or nothing when the name cannot be resolved. May block for any time: the
// probe runs a copy of it on a helper thread and stops waiting at its deadline, so the copy may still be
// running after the probe returned and must own whatever it uses.
struct ProbeAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
};
using ProbeResolver =
    std::function<std::optional<std::vector<ProbeAddress>>(const std::string& host, int port)>;

// The same test with the name lookup replaced, so a lookup that hangs can be shown not to hold the caller.
bool testConnectionWith(const ProbeConfig& config, ProbeResolver resolver);

}  // namespace engine
