// What the main screen and the board scene need of three modules that lie above them in the menus: the
// cross-promotion client, the how-to pages and the about panel. Each module is made only when first opened,
// so the menus install these hooks at start-up (`installPromotions`, `installMenus`) and the screens below
// call through them (`game.get<MenuHooks>().openAbout()`). An empty hook (in a test that installs none) does
// nothing: a gate reads false, the tile builder builds no tile, an opener opens nothing.
#pragma once

#include <functional>

#include "engine/core/display.hpp"
#include "engine/core/input.hpp"

namespace wf {

class Game;

class MenuHooks {
  public:
    explicit MenuHooks(Game&) {}

    // `initiate` of `promotions`: starts a promotion fetch.
    std::function<void()> initiate;
    // `showInMainScreen` and `showInEndlevelChoose` of `promotions`.
    std::function<bool()> showInMainScreen;
    std::function<bool()> showInEndlevelChoose;
    // `parseObj` of `promotions`: builds the tile into the group at (x, y) with the host's touch listener on
    // its "promote" and "closepromote" parts; returns the tile at scale 0.01, or an empty handle.
    std::function<engine::DisplayHandle(engine::Group& parent, double x, double y, engine::TouchListener)>
        parseObj;
    // `versionUpdate` of `promotions`: the new-version alert when it is due.
    std::function<void()> versionUpdate;
    // `show` of `howto` and `display` of `about`.
    std::function<void()> howto;
    std::function<void()> about;

    // The calls the screens make: each does nothing while its hook is empty.
    void callInitiate() const {
        if (initiate) initiate();
    }
    bool askShowInMainScreen() const { return showInMainScreen && showInMainScreen(); }
    bool askShowInEndlevelChoose() const { return showInEndlevelChoose && showInEndlevelChoose(); }
    engine::DisplayHandle buildTile(engine::Group& parent, double x, double y,
                                    engine::TouchListener listener) const {
        return parseObj ? parseObj(parent, x, y, std::move(listener)) : engine::DisplayHandle{};
    }
    void callVersionUpdate() const {
        if (versionUpdate) versionUpdate();
    }
    void openHowto() const {
        if (howto) howto();
    }
    void openAbout() const {
        if (about) about();
    }
};

}  // namespace wf
