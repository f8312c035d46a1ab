/*
 * Sends lines to the installed sink, else to standard error, under one mutex.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex gLogMutex;
LogSink gSink;
}  // namespace

void logLine(std::string_view line) {
    // Held while the sink runs, so a sink must not call back into logging.
    std::lock_guard lock(gLogMutex);
    if (gSink) {
        gSink(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(gLogMutex);
    LogSink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

}  // namespace engine
