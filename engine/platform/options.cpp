/*
 * Turns the argument list into a PlatformOptions, stopping at the first flag it cannot accept. One
 * pass walks the list: a flag that takes a value pulls in the next argument, and numbers must fill
 * their whole text to count. The rule that joins two flags waits until the pass is over. A
 * repeated flag overrides the earlier one.
 */
#include "engine/platform/options.hpp"

#include <charconv>

namespace engine {
namespace {

// Fails on empty text, a leading space or plus sign, a number too large for int, and trailing
// characters: "8x" stops at the x, short of the end. In that last case `out` already holds 8, so
// callers must not use it after a failure.
bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// "HOST:PORT", with the port required.
bool parseHostPort(const std::string& text, std::string& host, int& port) {
    // Splitting at the last colon lets the host contain colons itself: "::1:80" gives host "::1"
    // and port 80.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    return parseInt(text.substr(colon + 1), port) && port > 0 && port < 65536;
}

}  // namespace

const char* platformUsage() {
    return "usage: wraithfall [--headless] [--automate] [--resources DIR] [--documents DIR]\n"
           "                  [--device-model NAME] [--audio-out FILE.wav] [--probe HOST:PORT]\n"
           "                  [--server URL] [--scale N] [--seed N]\n";
}

std::optional<PlatformOptions> parsePlatformOptions(const std::vector<std::string>& args,
                                                    std::string* error) {
    PlatformOptions options;
    auto fail = [&](const std::string& why) -> std::optional<PlatformOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves i onto the value so the loop does not read it as a flag; `flag` still refers to
        // the element before. The next argument is taken whatever it looks like, so "--scale
        // --headless" fails as a bad number.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--automate") {
            options.automate = true;
        } else if (flag == "--resources" || flag == "--documents" || flag == "--device-model" ||
                   flag == "--audio-out" || flag == "--probe" || flag == "--server" || flag == "--scale" ||
                   flag == "--seed") {
            const std::string* v = value();
            if (!v) return fail(flag + " needs a value");
            if (flag == "--resources") options.resources = *v;
            if (flag == "--documents") options.documents = *v;
            if (flag == "--device-model") options.deviceModel = *v;
            if (flag == "--audio-out") options.audioOut = *v;
            if (flag == "--server") options.serverUrl = *v;
            if (flag == "--probe" && !parseHostPort(*v, options.probeHost, options.probePort))
                return fail("--probe wants HOST:PORT, got '" + *v + "'");
            if (flag == "--scale" &&
                (!parseInt(*v, options.windowScale) || options.windowScale < 1 || options.windowScale > 8))
                return fail("--scale wants a whole number from 1 to 8, got '" + *v + "'");
            if (flag == "--seed") {
                int seed = 0;
                if (!parseInt(*v, seed) || seed < 0)
                    return fail("--seed wants a whole number, got '" + *v + "'");
                options.seed = static_cast<unsigned>(seed);
            }
        } else {
            return fail("unknown flag '" + flag + "'");
        }
    }
    // Checked after the loop so that the two flags may come in either order.
    if (options.automate && !options.headless) return fail("--automate needs --headless");
    return options;
}

}  // namespace engine
