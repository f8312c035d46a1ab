// The level chooser `levelchoose`: the sixty levels of one game mode on three pages of twenty tiles, read
// afresh from the stored progress at every opening. Unlocked tiles show their number and best score and start
// the level; locked tiles do nothing. Arrows turn the page, the home button leads to the main screen, the
// back key to the mode chooser. Pages slide: while one slides out every touch is refused, so only the first
// choice counts.
#pragma once

#include <string>

#include "app/lists.hpp"
#include "app/screenframe.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"

namespace wf {

class Game;

class levelchoose {
  public:
    static constexpr int kPages = 3;
    static constexpr int kTilesPerPage = 20;

    explicit levelchoose(Game& game);

    // Opens page `page` (1 to 3) of `levelmode` ("1" to "5"); the page comes in from the right when
    // `direction` is "right", from the left otherwise.
    void show(const std::string& levelmode, int page, const std::string& direction);
    // Closes it: key listener off, both groups cleaned and made anew, transitions cancelled.
    void free();

    // The header's name of a mode; empty for a string that names none.
    static std::string modeName(const std::string& levelmode);
    // True once a page is built, false while a page slides out.
    bool touchable() const { return touchable_; }
    engine::Handle<engine::Group> pageGroup() const { return page_; }
    engine::Handle<engine::Group> fixedGroup() const { return fixed_; }

  private:
    void buildTiles(const std::string& levelmode, int page);
    void buildFixed(const std::string& levelmode, int page);
    void leave(const std::string& kind, std::function<void()> then);
    void onControl(engine::DisplayObject& control);

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> page_;
    engine::Handle<engine::Group> fixed_;
    TransitionList transitions_;
    BackKeyListener keys_;
    engine::TouchListener listener_;
    bool touchable_ = false;
};

}  // namespace wf
