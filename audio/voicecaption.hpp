// The voice lines `voicecaption`: a short spooky line from one of five groups, spoken on reserved channel 2
// and shown on a tilted caption banner that swings down to the middle of the screen and leaves upwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/handle.hpp"

namespace wf {

class Game;

class voicecaption {
  public:
    struct Line {
        const char* stem;     // the clip in voices/, without ".mp3"
        const char* caption;  // the words on the banner
        engine::ClipHandle clip;
    };
    struct Group {
        const char* name;
        std::vector<Line> lines;
    };

    static constexpr float kVoiceVolume = 0.8f;

    explicit voicecaption(Game& game);
    // Takes down the banners still moving, whose last steps would reach into a game that is gone.
    ~voicecaption();
    voicecaption(const voicecaption&) = delete;
    voicecaption& operator=(const voicecaption&) = delete;

    // Loads every line's clip, group by group. Called once at start, after the sound manager's preload.
    void preload();

    // Speaks one line of the group, chosen after reseeding the game's random generator from the wall clock's
    // second (so everything drawn after it depends only on that second), and shows its caption banner. A name
    // that is not one of the five groups is logged once and does nothing.
    void say(std::string_view group);

    // The voice table, for tests and tools.
    const std::vector<Group>& table() const { return table_; }

  private:
    void showBanner(const std::string& caption);

    Game& game_;
    std::vector<Group> table_;
    std::vector<std::string> unknownNames_;
    std::vector<engine::DisplayHandle> banners_;
};

}  // namespace wf
