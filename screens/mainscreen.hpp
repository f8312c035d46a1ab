// The main screen `mainscreen`: the hub over the title scene. Play slides the screen away into the mode
// chooser; How to Play and About open their overlays; the exit control and the back key ask before the game
// quits; the sound switch mutes everything; three links lead to the maker's other games and social pages.
// Each opening starts a promotion fetch and, five seconds later, shows the promotion tile and the new-version
// alert. While an overlay is open over it (`modaled`), the screen ignores every touch.
#pragma once

#include <vector>

#include "app/lists.hpp"
#include "app/screenframe.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"

namespace wf {

class Game;

class mainscreen {
  public:
    explicit mainscreen(Game& game);
    ~mainscreen();
    mainscreen(const mainscreen&) = delete;
    mainscreen& operator=(const mainscreen&) = delete;

    // Builds and opens the screen; safe while it is already open (it starts over).
    void show();
    // Has the pictures that opening puts up decoded ahead, while the frames before it are quiet. It needs no
    // screen made, so that asking for it leaves the order in which the modules make their groups as it was.
    static void prefetch(engine::Engine& engine);
    // The same on a way back from a screen that stood over the still title scene: the scene moves again
    // behind the main screen, and its pictures went into the backdrop that kept it still, so they are asked
    // for too.
    static void prefetchWayBack(engine::Engine& engine);
    // Closes it: key listener off, transitions and the promotion timer cancelled, groups cleaned and made
    // anew. The logo group is left alone.
    void free();
    // The group made with the module and never filled, set to full size and alpha at every `show`.
    engine::Handle<engine::Group> getLogoGroup() const { return logoGroup_; }

    // For tests and the automation: the Play button and the pending promotion timer.
    engine::Handle<engine::Image> playButton() const { return play_; }
    engine::TimerHandle promotionTimer() const { return promotionTimer_; }

  private:
    void build();
    void fadeIn();
    void onPromotionTimer();
    void onControl(engine::DisplayObject& control);
    void leaveForModes();

    Game& game_;
    engine::Engine& engine_;
    engine::Handle<engine::Group> group_;
    engine::Handle<engine::Group> fbGroup_;
    engine::Handle<engine::Group> instaGroup_;
    engine::Handle<engine::Group> logoGroup_;
    TransitionList transitions_;
    TimerList timers_;
    engine::TimerHandle promotionTimer_;
    BackKeyListener keys_;
    engine::TouchListener listener_;
    engine::Handle<engine::Image> play_;
    engine::Handle<engine::Image> speakOn_;
    engine::Handle<engine::Image> speakOff_;
    // The 11 objects that fade in with every opening (Play pops in instead).
    std::vector<engine::DisplayHandle> fading_;
};

}  // namespace wf
