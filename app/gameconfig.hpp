// The module `gameconfig`: the one app-configuration record, the font list and the limited-device test, the
// storage of settings and level progress in the documents folder, the kept promotion file, and the text
// formatters that the screens share. Made by the game on first use (`game.get<gameconfig>()`).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/appconfig.hpp"
#include "app/format.hpp"
#include "app/lists.hpp"
#include "app/objectfields.hpp"
#include "app/progress.hpp"
#include "app/storagehooks.hpp"
#include "engine/core/display.hpp"
#include "engine/net/json.hpp"

namespace wf {

class Game;

class gameconfig {
  public:
    explicit gameconfig(Game& game);
    ~gameconfig() { *alive_ = false; }
    gameconfig(const gameconfig&) = delete;
    gameconfig& operator=(const gameconfig&) = delete;

    // The one record, the same on every call; callers change it in place.
    AppConfig& getAppConfig() { return config_; }
    // A new list of the five faces on every call, so a caller may change its copy freely.
    FontList getfont() const;
    // True on the limited device (its model equals `limitedanim`); false until the start-up records the
    // model.
    bool nosfx() const { return config_.device == config_.limitedanim; }
    bool nosoundpitch() const { return nosfx(); }

    // The main screen's offsets; `setEnv` puts them at 0 on every platform.
    void setEnv() { offsets_ = ScreenOffsets{}; }
    ScreenOffsets& getAdj() { return offsets_; }

    // Points the promotion folder and both report addresses at another server (loopback in headless runs).
    void setServer(const std::string& serverUrl);

    // ---- Settings and progress

    // Copies the shipped file of that name into the documents folder, replacing what is there. False (logged)
    // when the shipped file cannot be read or the copy cannot be written.
    bool CopyToDocuments(const std::string& name);

    // Reads `settings.json`, copying the shipped one first when the documents folder has none. A file that is
    // broken is moved aside as `.bad` and replaced by its last good copy, else by the shipped one.
    Settings loadSettings();
    // Loads the settings, keeps them for the run, puts the four states into the record and has the sound
    // manager apply them. Called once, when the splash ends.
    Settings openSettings();
    // Writes the kept settings with the record's four states. False (logged) when the file could not be
    // written.
    bool saveSettings();
    // The settings kept by the last `openSettings` (empty before).
    const Settings& settings() const { return settings_; }

    // Reads `levels.json` afresh, with the same first-use copy and recovery as the settings.
    LevelMenuStats openLevelMenuStats();
    LevelMenuStats getGamelevels() { return openLevelMenuStats(); }

    // The sound manager that `openSettings` has apply the stored switches; it hands itself over when it is
    // made and takes itself back when it goes (nullptr).
    void attachSound(SoundSwitches* sound) { sound_ = sound; }
    SoundSwitches* attachedSound() const { return sound_; }
    // The level table `HasNextLevel` reads; it hands itself over when it is made and takes itself back when
    // it goes (nullptr).
    void attachLevelTable(const LevelTableView* table) { table_ = table; }

    // The number after `level` when the level table has a record there, else nothing (also while no table was
    // handed over); independent of mode and progress. Text that is not a decimal number has no next level.
    std::optional<int> HasNextLevel(int level);
    std::optional<int> HasNextLevel(std::string_view level);

    // Records a completed level: keeps the higher score (a stored 0 is replaced by any score), unlocks the
    // next level of the same mode, and rewrites the file only when something changed.
    CompletionResult UpdateLevelCompletion(std::string_view mode, int level, std::int64_t score);
    CompletionResult UpdateLevelCompletion(std::string_view mode, std::string_view level, std::int64_t score);

    // The decoded promotion file from the last successful fetch; an empty object before any.
    void assignPromotion(engine::Json promotion) { promotion_ = std::move(promotion); }
    const engine::Json& returnPromotion() const { return promotion_; }

    // ---- Display and motion helpers

    // Tears a display object down: every object in it, children before their parent, gives back what it
    // carries (the board's touch handler, the pest, crawler, dynamite and idle timers), then it leaves the
    // display. A group named "FXText" goes whole. Safe on an empty handle or an object already gone.
    void groupClean(engine::DisplayHandle object);
    // The board's way to detach its piece touch handler from an object (and clear `hasbutton`); until the
    // board installs it, the handler is detached here.
    void setRemoveListener(std::function<void(engine::DisplayObject&)> removeListener) {
        removeListener_ = std::move(removeListener);
    }

    // Pops an object in: from scale 0.01 to 1.5 in 200 ms, then to 1 in 200 ms (raised to the front first
    // when asked), then runs the action. Both steps go to the list.
    void popdot(TransitionList& list, engine::DisplayHandle object, bool raise = false,
                ActionObject action = {});
    // Drops an object in from above its resting y (kept in its `origy`), overshooting 30 below and 30 above.
    void popdown(TransitionList& list, engine::DisplayHandle object);
    // Shakes an object in place: ten random steps of `stepMs` within `amplitude` across and 9 up or down, one
    // back home, then the action. The board never lets it float afterwards, so `nofloat` changes nothing.
    void shakeit(TransitionList& list, engine::DisplayHandle object, bool nofloat, int amplitude,
                 double stepMs, ActionObject action = {});

    // True when a TCP connection to the probe server opens within 3 s. Blocks the caller meanwhile.
    bool testNetworkConnection();

    // ---- Formatters

    std::string FormatTime(std::int64_t seconds) const { return wf::FormatTime(seconds); }
    template <class N>
    std::string comma_value(const N& number) const {
        return wf::comma_value(number);
    }

    // Where the two stored files live; for tests and diagnostics.
    std::filesystem::path documentsPath(const std::string& name) const;
    // Called after each step of a recovery ("staged", "moved aside", "restored"), so a test can end the
    // process there and check that the next start still finds the progress.
    void setStorageStepHook(std::function<void(std::string_view step)> hook) {
        storageStepHook_ = std::move(hook);
    }

  private:
    SoundSwitches* sound_ = nullptr;
    const LevelTableView* table_ = nullptr;
    using ShapeCheck = std::string (*)(const engine::Json&);
    // The stored object of a documents file after the first-use copy and any recovery; an empty object when
    // neither the file, its last good copy nor the shipped one can be had.
    engine::Json readStored(const std::string& name, ShapeCheck check);
    bool writeStored(const std::string& name, const engine::Json& value, ShapeCheck check);
    void storageStep(std::string_view step) {
        if (storageStepHook_) storageStepHook_(step);
    }

    void release(engine::DisplayObject& object);
    void drop(engine::DisplayObject& object);
    void cleanLevel(engine::DisplayObject& object, int level);

    Game& game_;
    AppConfig config_;
    std::function<void(engine::DisplayObject&)> removeListener_;
    std::function<void(std::string_view)> storageStepHook_;
    ScreenOffsets offsets_;
    Settings settings_;
    engine::Json promotion_ = engine::Json::object();
    // Chained steps that outlive the game (the display belongs to the platform) check this before going on.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wf
