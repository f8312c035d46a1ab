// What outlives a run: the four switch states (`settings.json`) and the best score and lock state of every
// level in every game mode (`levels.json`). Both keep the whole stored object, so keys this version does not
// know survive every save unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/net/json.hpp"

namespace wf {

// The four states as stored: "on" or "off" (or whatever odd text a file holds; it is kept as it is).
struct Settings {
    engine::Json record = engine::Json::object();

    // The stored text under `key`, or empty when the file has none.
    std::string state(std::string_view key) const;
    void setState(std::string_view key, const std::string& value) { record[std::string(key)] = value; }
};

// One level in one mode.
struct LevelProgress {
    std::int64_t score = 0;  // 0 until the level was completed; a stored score as a whole number from 0 up
    std::string unlocked = "F";  // "T" when it may be played
};

// Progress keyed by mode "1".."5", then by level number as text.
struct LevelMenuStats {
    engine::Json record = engine::Json::object();

    // The entry of a level, with a missing mode, level or field read as score 0 and locked; level 1 of every
    // mode reads unlocked whatever its entry says, so each mode can always be started.
    LevelProgress progress(std::string_view mode, int level) const;
    bool isUnlocked(std::string_view mode, int level) const { return progress(mode, level).unlocked == "T"; }
};

// The answer of a completion: `hiscore` is "T" only when the new score was stored (and written).
struct CompletionResult {
    std::string hiscore = "F";
    // False when a change was noted but the file could not be written; the change is then lost.
    bool saved = true;
};

// The settings' known keys and the shape check shared by reading and recovery.
inline constexpr const char* kSettingsKeys[] = {"soundstate", "musicstate", "bannerstate", "hintstate"};

// Empty when the value is a usable settings object, else what is wrong with it.
std::string settingsShapeError(const engine::Json& value);
// Empty when the value is a usable progress object, else what is wrong with it.
std::string levelsShapeError(const engine::Json& value);

}  // namespace wf
