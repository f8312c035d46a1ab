// The two earlier revisions of the board scene that ship beside it, `level - Copy (2)` and the older
// `level - Copy`. Each is the board scene played on its own table of values (`levelCopy2()`, `levelCopy()`),
// never a copy of it: its own state, groups, lists and timers, its own refill and swap, and no hook of the
// game's, so the board scene in use keeps the sound manager's match pitch, the cleanup helper's listener
// remover and the "level" state entry whatever was made first. Nothing in the game asks for either; tests
// and the automation command `revision` do (`game.get<levelCopy2Scene>()`).
#pragma once

#include <string>
#include <vector>

#include "engine/net/json.hpp"
#include "level/level.hpp"

namespace wf {

// `level - Copy (2)`.
class levelCopy2Scene : public level {
  public:
    explicit levelCopy2Scene(Game& game) : level(game, levelCopy2()) {}
};

// `level - Copy`.
class levelCopyScene : public level {
  public:
    explicit levelCopyScene(Game& game) : level(game, levelCopy()) {}
};

// The automation command `revision NAME MODE LEVEL [TABLE]`: starts level LEVEL of `level - Copy (2)`
// (NAME "copy2") or `level - Copy` ("copy") in game mode MODE, on the game's level table or, with TABLE, on
// the superseded table `levels - Copy (2)` ("copy2"), `levels - Copy` ("copy") or `levels_orig` ("orig").
// Like the level chooser it frees what is up first (menus, overlays, a board scene's level). The answer is
// {"ok": true} or {"ok": false, "error": why}: the usage, a level the table lacks or the level rule its
// record breaks in that mode, or the splash still showing; a refused call changes nothing. The revision then
// reports under its own name in `state`.
engine::Json startrevision(Game& game, const std::vector<std::string>& args);

}  // namespace wf
