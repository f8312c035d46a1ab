// The headless automation driver: the binary as its own test driver. Each input line is one command; each
// answer is one line of JSON. Input commands advance virtual time by the frames they need, so the same script
// always gives the same run.
#include <charconv>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/platform/platform.hpp"

namespace engine {
namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The longest single step a script may ask for: an hour of virtual time, far beyond any level, yet short
// enough that the run still answers.
constexpr double kMaxAdvanceMs = 3600.0 * 1000.0;

// A finite number; "inf" and "nan" are refused, since no command has a use for them.
bool toNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The numbers after the command word, exactly `count` of them.
bool numbers(const std::vector<std::string>& words, std::size_t count, std::vector<double>& out) {
    if (words.size() != count + 1) return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!toNumber(words[i + 1], out[i])) return false;
    return true;
}

Json failure(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

// What an answer quotes back of the script's own words: enough to see which line it was, never the whole of a
// line that may be megabytes long.
constexpr std::size_t kMaxEcho = 64;
std::string echo(const std::string& words) {
    if (words.size() <= kMaxEcho) return words;
    return words.substr(0, kMaxEcho) + "... (" + std::to_string(words.size()) + " bytes)";
}

}  // namespace

// One command; the answer it gets. Sets `quit` for the quit command.
Json Platform::runCommand(const std::vector<std::string>& words, bool& quit) {
    Engine& engine = *engine_;
    const std::string& command = words[0];
    auto done = [&] { return Json{{"ok", true}, {"time", engine.nowMs()}}; };
    std::vector<double> n;

    if (command == "advance") {
        if (!numbers(words, 1, n) || n[0] < 0 || n[0] > kMaxAdvanceMs)
            return failure("usage: advance MS (0 to " + std::to_string(static_cast<long>(kMaxAdvanceMs)) +
                           ")");
        engine.advance(n[0]);
        return done();
    }
    if (command == "touch") {
        if (!numbers(words, 2, n)) return failure("usage: touch X Y");
        engine.injectTouch(TouchPhase::Began, n[0], n[1]);
        engine.runFrame();
        engine.injectTouch(TouchPhase::Ended, n[0], n[1]);
        engine.runFrame();
        return done();
    }
    if (command == "swipe") {
        if (!numbers(words, 4, n)) return failure("usage: swipe X1 Y1 X2 Y2");
        engine.swipe(n[0], n[1], n[2], n[3]);
        return done();
    }
    if (command == "key") {
        if (words.size() != 2 || (words[1] != "back" && words[1] != "menu" && words[1] != "down"))
            return failure("usage: key back|menu|down");
        engine.injectKey(words[1], "down");
        engine.injectKey(words[1], "up");
        engine.runFrame();
        return done();
    }
    if (command == "alert") {
        if (!numbers(words, 1, n) || n[0] != std::floor(n[0]) || n[0] < INT_MIN || n[0] > INT_MAX)
            return failure("usage: alert N (a whole button number)");
        if (!alerts_->press(static_cast<int>(n[0])))
            return failure(alerts_->current() ? "the alert has no button " + echo(words[1])
                                              : "no alert is open");
        engine.runFrame();
        return done();
    }
    if (command == "screenshot") {
        if (words.size() != 2) return failure("usage: screenshot FILE.png");
        if (!engine.screenshot(words[1])) return failure("could not write " + echo(words[1]));
        return done();
    }
    if (command == "state") {
        Json reply = Json{{"ok", true}};
        reply.update(state());
        return reply;
    }
    // The path a minimised window takes: the game stands still until it is resumed.
    if (command == "suspend" || command == "resume") {
        if (words.size() != 1) return failure("usage: " + command);
        if (command == "suspend")
            engine.suspend();
        else
            engine.resume();
        return done();
    }
    if (command == "quit") {
        quit = true;
        return done();
    }
    for (const auto& [name, handler] : commands_) {
        if (name != command || !handler) continue;
        Json reply = handler(std::vector<std::string>(words.begin() + 1, words.end()));
        if (!reply.is_object()) return failure(command + " gave no answer");
        return reply;
    }
    return failure("unknown command '" + echo(command) + "'");
}

void Platform::setCommand(const std::string& name, CommandHandler handler) {
    for (auto& entry : commands_) {
        if (entry.first != name) continue;
        entry.second = std::move(handler);
        return;
    }
    commands_.emplace_back(name, std::move(handler));
}

int Platform::runAutomation(std::istream& in, std::ostream& out) {
    for (std::string line; std::getline(in, line);) {
        const auto words = splitWords(line);
        bool quit = false;
        // A blank line is a command too: a driver that waits for one answer a line must never wait for ever.
        Json reply = words.empty() ? failure("empty command") : runCommand(words, quit);
        // A command can end the game (the exit dialog's quit button): its answer says so, and the run stops.
        if (engine_->exitRequested()) {
            reply["exit"] = true;
            quit = true;
        }
        out << dumpJson(reply) << '\n';
        out.flush();
        if (quit) return 0;
    }
    return 0;
}

}  // namespace engine
