// One place for the engine's and the game's diagnostic lines, so tests can capture them and headless runs keep
// standard output for the automation answers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Writes one diagnostic line to standard error (or to the installed sink). Safe from any thread.
void logLine(std::string_view line);

// Replaces where log lines go; an empty function restores standard error. Returns the previous sink.
using LogSink = std::function<void(std::string_view)>;
LogSink setLogSink(LogSink sink);

}  // namespace engine
