// What every menu screen and overlay shares, so each screen states only its own controls: the content size,
// the key listener a screen installs in `show` and removes in `free`, the touch pattern of its controls, the
// leave slide whose completion closes the screen and runs the next step, and the external-link opener with
// its connectivity test and offline alert.
//
// The contract the screens keep: `show` builds the screen from nothing and, as a rule, begins with `free`;
// `free` removes the key listener, cancels the screen's transitions and timers, hands its groups to
// `groupClean` and makes fresh empty ones. A leave animation's completion runs `free` first, which cancels
// any other leave still running, so only the first of two quick taps ever acts.
#pragma once

#include <functional>
#include <string>

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"

namespace wf {

class Game;

inline constexpr double kScreenW = engine::kContentWidth;
inline constexpr double kScreenH = engine::kContentHeight;

// True for the release of the back or the menu key, the only key press the screens act on.
bool isBackOrMenuUp(const engine::KeyEvent& key);

// A screen's key listener: acts on the back or menu key's release, reports that press handled and lets every
// other key and phase pass on to older listeners.
class BackKeyListener {
  public:
    BackKeyListener() = default;
    ~BackKeyListener() { remove(); }
    BackKeyListener(const BackKeyListener&) = delete;
    BackKeyListener& operator=(const BackKeyListener&) = delete;

    // Installs the listener, taking out an earlier copy first so it is never there twice.
    void install(engine::Engine& engine, std::function<void()> onBack);
    // Safe when nothing is installed.
    void remove();
    bool installed() const { return handle_.active(); }

  private:
    engine::ListenerHandle handle_;
};

// How a screen's controls answer the phases of a touch.
struct TouchStyle {
    bool takeFocus = true;  // later phases of the touch go to the control wherever the finger moves
    double grow = 1.4;      // scale on "began"; 1 keeps the size
    bool raise = false;     // raised to the front of its group on "began"
    // Per-control exception to `grow` (the level chooser's tiles keep their size); empty: `grow` for all.
    std::function<double(const engine::DisplayObject&)> growOf;
    bool actOnEndedOnly = false;  // nothing at all on "began": no focus, no growth (the exit dialog)
};

// The one touch listener a screen shares among its controls. "began": raise, focus and growth as the style
// says; "ended": focus released, scale back to 1, then `act` with the control. A cancelled touch only gives
// back the focus and the size. While `ignored` (may be empty) returns true a touch does nothing at all. Every
// touch is reported handled, so none reaches what lies beneath a control.
engine::TouchListener touchPattern(engine::Engine& engine, TouchStyle style, std::function<bool()> ignored,
                                   std::function<void(engine::DisplayObject& control)> act);

// Moves `target` to x (linear) over `ms`; its handle goes into `list`. `then` runs when it arrives, never
// when it was cut short (a `free` run by an earlier slide's completion cancels it).
void slideTo(engine::Engine& engine, TransitionList& list, engine::DisplayHandle target, double x, double ms,
             std::function<void()> then = nullptr);

// One external link control: where it leads and what the player reads when the network is missing.
struct ExternalLink {
    std::string url;       // opened when the connectivity test passes
    std::string fallback;  // opened when the platform could not open `url` (the social apps); empty: none
    std::string offline;   // the offline alert's sentence
    bool rating = false;   // a rating entry: the store's rating pop-up when `runningasNook` is "T"
};

inline constexpr const char* kOfflineTitle = "Notification";
inline constexpr const char* kOfflineButton = "OK";

// Runs the connectivity test (it blocks up to 3 s); offline: an alert "Notification" with the link's sentence
// and one "OK" that only closes it; online: opens the address, trying the fallback when the first one had no
// handler. Rating entries show the platform's rating pop-up instead when `runningasNook` is "T".
void openExternalLink(Game& game, const ExternalLink& link);

}  // namespace wf
