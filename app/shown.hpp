// Which screens and overlays are up right now, by module name ("mainscreen", "choosemain", "levelchoose",
// "exitdialog", "level"...), in the order they came up. Every screen adds its name when it shows and takes it
// out in its `free`; the automation `state` reads the list under "screens", together with the four switch
// states under "settings". Made by the first screen that asks (`game.get<ShownScreens>()`).
#pragma once

#include <string>
#include <vector>

namespace wf {

class Game;

class ShownScreens {
  public:
    // Registers the "screens" and "settings" parts of the automation `state` when the game has a platform.
    explicit ShownScreens(Game& game);
    // The platform outlives the game: its `state` then shows no screens rather than reading a freed list.
    ~ShownScreens();
    ShownScreens(const ShownScreens&) = delete;
    ShownScreens& operator=(const ShownScreens&) = delete;

    // Adds the name once; a name already shown keeps its place.
    void add(const std::string& name);
    // Takes the name out; no-op when it is not shown.
    void remove(const std::string& name);
    bool contains(const std::string& name) const;
    const std::vector<std::string>& names() const { return names_; }

  private:
    Game& game_;
    std::vector<std::string> names_;
};

}  // namespace wf
