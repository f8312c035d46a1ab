// Settings and level progress in the documents folder. Every write goes to a
// temporary file beside the target, is flushed to disk and renamed over it, so
// a crash or a full disk never leaves half a file; the file it replaces is kept
// as `.bak` while it was good. A broken file (one that does not parse, nests
// too deeply, is far too large, has the wrong shape, or is no regular file at
// all) is moved aside as `.bad` and the last good copy, else the shipped one,
// takes its place, so a player never loses more than the last change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/log.hpp"

namespace wf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kLevelsFile = "levels.json";

// No real stored file comes near this; a larger one is taken for broken rather than read into memory.
constexpr std::size_t kMaxStoredBytes = 1u << 20;

std::optional<std::string> readWhole(const fs::path& path, std::string* why = nullptr) {
    engine::FileText file = engine::readFileText(path, kMaxStoredBytes);
    if (!file.text && why) *why = file.error;
    return std::move(file.text);
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now; false when the close reported an error (a late write failure on
    // some file systems).
    bool close() {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Flushes a folder, so that renames in it survive a power cut.
void syncFolder(const fs::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

bool isPresent(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Writes `text` to `target` through a temporary file in the same folder, so the
// rename is atomic. Returns the reason on failure; the target is then
// untouched.
std::optional<std::string> writeAtomically(const fs::path& target, const std::string& text) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const fs::path temp = target.parent_path() / (target.filename().string() + ".tmp");
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return std::string("cannot create ") + temp.string() + ": " + std::strerror(errno);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string reason =
                std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
            fd.close();
            fs::remove(temp, ec);
            return reason;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0 || !fd.close()) {
        const std::string reason = std::string("cannot flush ") + temp.string() + ": " + std::strerror(errno);
        fs::remove(temp, ec);
        return reason;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string reason =
            std::string("cannot replace ") + target.string() + ": " + std::strerror(errno);
        fs::remove(temp, ec);
        return reason;
    }
    // The rename itself is durable only once the folder is flushed too.
    syncFolder(target.parent_path());
    return std::nullopt;
}

// A parsed object that passes the shape check, else nothing.
std::optional<engine::Json> readGood(const fs::path& path, std::string (*check)(const engine::Json&),
                                     std::string* why) {
    auto text = readWhole(path, why);
    if (!text) return std::nullopt;
    engine::JsonResult parsed = engine::parseJson(*text);
    if (!parsed) {
        if (why) *why = parsed.error;
        return std::nullopt;
    }
    std::string shape = check(*parsed.value);
    if (!shape.empty()) {
        if (why) *why = shape;
        return std::nullopt;
    }
    return std::move(*parsed.value);
}

// Compact: an indented dump of a deeply nested file is many times its size, and would grow it with every
// save.
std::string dumpStored(const engine::Json& value) {
    return engine::dumpJson(value) + "\n";
}

bool isDecimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isModeKey(std::string_view key) {
    return key.size() == 1 && key[0] >= '1' && key[0] <= '5';
}

std::optional<int> parseLevel(std::string_view text) {
    if (!isDecimal(text)) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A stored score as a score the game could have made: a whole number from 0 up. A hand-edited fraction loses
// it, and a value past what a score can hold stops at the largest.
std::int64_t wholeScore(const engine::Json& score) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    if (score.is_number_unsigned())
        return static_cast<std::int64_t>(
            std::min(score.get<std::uint64_t>(), static_cast<std::uint64_t>(kMax)));
    if (score.is_number_integer()) return std::max<std::int64_t>(score.get<std::int64_t>(), 0);
    const double value = score.get<double>();
    if (!(value > 0)) return 0;
    // 2^63, the first double past the largest score.
    if (value >= 9223372036854775808.0) return kMax;
    return static_cast<std::int64_t>(value);
}

}  // namespace

std::string Settings::state(std::string_view key) const {
    auto it = record.find(std::string(key));
    if (it == record.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

LevelProgress LevelMenuStats::progress(std::string_view mode, int level) const {
    LevelProgress result;
    result.unlocked = level == 1 ? "T" : "F";
    auto modeIt = record.find(std::string(mode));
    if (modeIt == record.end() || !modeIt->is_object()) return result;
    auto entryIt = modeIt->find(std::to_string(level));
    if (entryIt == modeIt->end() || !entryIt->is_object()) return result;
    if (auto s = entryIt->find("score"); s != entryIt->end() && s->is_number()) result.score = wholeScore(*s);
    // Nothing comes before the first level to unlock it: whatever a file says, it stays playable.
    if (auto u = entryIt->find("unlocked"); level != 1 && u != entryIt->end() && u->is_string()) {
        result.unlocked = u->get<std::string>();
    }
    return result;
}

std::string settingsShapeError(const engine::Json& value) {
    if (!value.is_object()) return "is not a JSON object";
    for (const char* key : kSettingsKeys) {
        auto it = value.find(key);
        if (it != value.end() && !it->is_string()) return std::string("\"") + key + "\" is not a text";
    }
    return {};
}

std::string levelsShapeError(const engine::Json& value) {
    if (!value.is_object()) return "is not a JSON object";
    for (const auto& [mode, levels] : value.items()) {
        if (!isModeKey(mode)) continue;
        if (!levels.is_object()) return "mode \"" + mode + "\" is not an object";
        for (const auto& [level, entry] : levels.items()) {
            if (!isDecimal(level)) continue;
            const std::string where = "mode \"" + mode + "\" level \"" + level + "\"";
            if (!entry.is_object()) return where + " is not an object";
            if (auto s = entry.find("score"); s != entry.end() && !s->is_number()) {
                return where + " has a score that is not a number";
            }
            if (auto u = entry.find("unlocked"); u != entry.end() && !u->is_string()) {
                return where + " has an \"unlocked\" that is not a text";
            }
        }
    }
    return {};
}

fs::path gameconfig::documentsPath(const std::string& name) const {
    return game_.paths().documents / name;
}

bool gameconfig::CopyToDocuments(const std::string& name) {
    const fs::path source = game_.paths().resources / name;
    auto text = readWhole(source);
    if (!text) {
        engine::logLine("storage: the shipped " + source.string() + " cannot be read");
        return false;
    }
    if (auto failure = writeAtomically(documentsPath(name), *text)) {
        engine::logLine("storage: " + *failure);
        return false;
    }
    return true;
}

engine::Json gameconfig::readStored(const std::string& name, ShapeCheck check) {
    const fs::path path = documentsPath(name);
    const fs::path bak = fs::path(path.string() + ".bak");
    if (!isPresent(path)) {
        // A start that died between moving a broken file aside and putting its replacement in place left only
        // the last good copy: that is the progress, not the shipped file.
        if (auto backup = readGood(bak, check, nullptr)) {
            if (auto failure = writeAtomically(path, dumpStored(*backup)))
                engine::logLine("storage: " + *failure);
            engine::logLine("storage: " + path.string() + " is missing; restored from its last good copy");
            return std::move(*backup);
        }
        // First use: from now on only the copy in the documents folder is read and written.
        CopyToDocuments(name);
    }
    std::string why;
    if (auto good = readGood(path, check, &why)) return std::move(*good);
    if (!isPresent(path)) {
        engine::logLine("storage: " + path.string() + " is missing and cannot be made; using empty values");
        return engine::Json::object();
    }

    // Keep the broken file for whoever wants to look at it, and restore the last good state. The replacement
    // is on disk before the broken file leaves, so a start killed at any step finds either the broken file
    // (and recovers again) or the last good copy (and restores it).
    std::optional<engine::Json> replacement = readGood(bak, check, nullptr);
    std::string source = "its last good copy";
    if (!replacement) {
        replacement = readGood(game_.paths().resources / name, check, nullptr);
        source = "the shipped copy";
    }
    const fs::path staged = fs::path(path.string() + ".restore");
    std::optional<std::string> stageFailure;
    if (replacement) stageFailure = writeAtomically(staged, dumpStored(*replacement));
    if (stageFailure) engine::logLine("storage: " + *stageFailure);
    storageStep("staged");

    const fs::path bad = fs::path(path.string() + ".bad");
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::error_code ec;
        fs::remove(staged, ec);
        engine::logLine(
            "storage: " + path.string() + " " + why + "; cannot be moved aside as " +
            bad.filename().string() + " (" + reason + "); " +
            (replacement ? "using " + source + " for this run" : std::string("using empty values")));
        return replacement ? std::move(*replacement) : engine::Json::object();
    }
    engine::logLine("storage: " + path.string() + " " + why + "; moved aside as " + bad.filename().string());
    storageStep("moved aside");

    if (!replacement) {
        engine::logLine("storage: the shipped " + name + " cannot be used either; using empty values");
        return engine::Json::object();
    }
    if (!stageFailure && ::rename(staged.c_str(), path.c_str()) != 0) {
        stageFailure = "cannot put the restored " + name + " in place: " + std::strerror(errno);
        engine::logLine("storage: " + *stageFailure);
        std::error_code ec;
        fs::remove(staged, ec);
    }
    if (stageFailure) {
        engine::logLine("storage: using " + source + " of " + name + " for this run");
        return std::move(*replacement);
    }
    syncFolder(path.parent_path());
    storageStep("restored");
    engine::logLine("storage: " + name + " restored from " + source);
    return std::move(*replacement);
}

bool gameconfig::writeStored(const std::string& name, const engine::Json& value, ShapeCheck check) {
    const fs::path path = documentsPath(name);
    // The file about to be replaced becomes the last good copy, but only while it
    // is good: a broken file must never push out the copy that a later recovery
    // needs.
    if (auto previous = readWhole(path)) {
        engine::JsonResult parsed = engine::parseJson(*previous);
        if (parsed && check(*parsed.value).empty()) {
            if (auto failure = writeAtomically(fs::path(path.string() + ".bak"), *previous)) {
                engine::logLine("storage: " + *failure);
            }
        }
    }
    if (auto failure = writeAtomically(path, dumpStored(value))) {
        engine::logLine("storage: " + name + " not saved: " + *failure);
        return false;
    }
    return true;
}

Settings gameconfig::loadSettings() {
    return Settings{readStored(kSettingsFile, settingsShapeError)};
}

Settings gameconfig::openSettings() {
    settings_ = loadSettings();
    // A key the file lacks leaves the state as it stands, so an old file without
    // a newer switch still plays.
    std::string* targets[] = {&config_.soundstate, &config_.musicstate, &config_.bannerstate,
                              &config_.hintstate};
    for (std::size_t i = 0; i < std::size(kSettingsKeys); ++i) {
        if (settings_.record.contains(kSettingsKeys[i])) *targets[i] = settings_.state(kSettingsKeys[i]);
    }
    if (sound_) sound_->checksound();
    return settings_;
}

bool gameconfig::saveSettings() {
    settings_.setState("soundstate", config_.soundstate);
    settings_.setState("musicstate", config_.musicstate);
    settings_.setState("bannerstate", config_.bannerstate);
    settings_.setState("hintstate", config_.hintstate);
    return writeStored(kSettingsFile, settings_.record, settingsShapeError);
}

LevelMenuStats gameconfig::openLevelMenuStats() {
    return LevelMenuStats{readStored(kLevelsFile, levelsShapeError)};
}

std::optional<int> gameconfig::HasNextLevel(int level) {
    if (level < 0) return std::nullopt;
    if (!table_ || !table_->haslevel(level + 1)) return std::nullopt;
    return level + 1;
}

std::optional<int> gameconfig::HasNextLevel(std::string_view level) {
    auto number = parseLevel(level);
    if (!number) return std::nullopt;
    return HasNextLevel(*number);
}

CompletionResult gameconfig::UpdateLevelCompletion(std::string_view mode, std::string_view level,
                                                   std::int64_t score) {
    auto number = parseLevel(level);
    if (!number) {
        engine::logLine("storage: completion of level \"" + std::string(level) +
                        "\" ignored: not a level number");
        return {};
    }
    return UpdateLevelCompletion(mode, *number, score);
}

CompletionResult gameconfig::UpdateLevelCompletion(std::string_view mode, int level, std::int64_t score) {
    CompletionResult result;
    const std::string modeKey(mode);
    const std::string levelKey = std::to_string(level);
    LevelMenuStats stats = openLevelMenuStats();
    const std::optional<int> next = HasNextLevel(level);
    bool changed = false;

    engine::Json& modeEntry = stats.record[modeKey];
    if (!modeEntry.is_object()) modeEntry = engine::Json::object();

    const LevelProgress stored = stats.progress(mode, level);
    if (stored.score < score || stored.score == 0) {
        engine::Json& entry = modeEntry[levelKey];
        if (!entry.is_object()) {
            // A level that was just won is playable, whatever a file that lacked it
            // would have said.
            entry = engine::Json{{"score", 0}, {"unlocked", "T"}};
        }
        entry["score"] = score;
        result.hiscore = "T";
        changed = true;
    }

    if (next) {
        const std::string nextKey = std::to_string(*next);
        auto it = modeEntry.find(nextKey);
        if (it == modeEntry.end() || !it->is_object()) {
            modeEntry[nextKey] = engine::Json{{"score", 0}, {"unlocked", "T"}};
            changed = true;
        } else if (!it->contains("unlocked") || (*it)["unlocked"] == "F") {
            (*it)["unlocked"] = "T";
            changed = true;
        }
    }

    if (changed && !writeStored(kLevelsFile, stats.record, levelsShapeError)) {
        // Never tell the player a best score was kept when it was not.
        result.hiscore = "F";
        result.saved = false;
    }
    return result;
}

}  // namespace wf
