/*
 * Records each requested address, then decides by its scheme whether to hand it to the desktop's
 * opener and wait for the result.
 */
#include "engine/platform/links.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "engine/core/log.hpp"

extern char** environ;

namespace engine {

std::string Links::schemeOf(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') return scheme.empty() ? std::string() : scheme;
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '+' || c == '-' || c == '.')) return {};
        scheme.push_back(static_cast<char>(std::tolower(u)));
    }
    return {};
}

bool Links::openURL(const std::string& url) {
    opened_.push_back(url);
    const std::string scheme = schemeOf(url);
    const bool handled = scheme == "http" || scheme == "https" || scheme == "mailto";
    if (!handled) return false;
    if (recordOnly_) return true;

    // xdg-open gets the address as one argument of its own; it detaches, so we only reap the launcher.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        logLine("links: no opener (xdg-open) for " + scheme + " addresses");
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code means something only after a normal exit; a launcher ended by a signal counts
    // as not opened.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace engine
