// The how-to pages `howto`: the picture book of the rules, 26 pages shown one at a time in a framed overlay
// over the main screen, with "[ Next ]" and "[ Previous ]" to page through and a close button. While it is
// open `modaled` is true, so the main screen beneath ignores every touch; the back key closes only the
// overlay.
#pragma once

#include "app/lists.hpp"
#include "app/screenframe.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"

namespace wf {

class Game;

class howto {
  public:
    static constexpr int kPages = 26;

    explicit howto(Game& game);
    ~howto();
    howto(const howto&) = delete;
    howto& operator=(const howto&) = delete;

    // Opens the overlay on page 1, dropping it in from above; while open it starts again from page 1.
    void show();
    // Slides the overlay up and away, then closes it.
    void close();
    // Closes it at once: key listener off, `modaled` false, group cleaned and made anew, transitions and
    // timers cancelled.
    void free();

    // The page shown, 1 to 26 while open.
    int page() const { return page_; }
    // For tests: the overlay's group.
    engine::Handle<engine::Group> group() const { return group_; }

  private:
    void showPage(int n);
    void onControl(engine::DisplayObject& control);

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> group_;
    engine::Handle<engine::Text> title_;
    engine::DisplayHandle next_;
    engine::DisplayHandle previous_;
    engine::DisplayHandle pageImage_;
    TransitionList transitions_;
    TimerList timers_;
    BackKeyListener keys_;
    engine::TouchListener listener_;
    int page_ = 0;
};

}  // namespace wf
