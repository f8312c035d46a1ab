// The automation command that starts one of the board scene's two older revisions. It frees whatever menu is
// up, so it is wiring above the menus and the board scenes alike.
#pragma once

#include <string>
#include <vector>

#include "engine/net/json.hpp"

namespace wf {

class Game;

// The automation command `revision NAME MODE LEVEL [TABLE]`: starts level LEVEL of `level - Copy (2)`
// (NAME "copy2") or `level - Copy` ("copy") in game mode MODE, on the game's level table or, with TABLE, on
// the superseded table `levels - Copy (2)` ("copy2"), `levels - Copy` ("copy") or `levels_orig` ("orig").
// Like the level chooser it frees what is up first (menus, overlays, a board scene's level). The answer is
// {"ok": true} or {"ok": false, "error": why}: the usage, a level the table lacks or the level rule its
// record breaks in that mode, or the splash still showing; a refused call changes nothing. The revision then
// reports under its own name in `state`.
engine::Json startrevision(Game& game, const std::vector<std::string>& args);

}  // namespace wf
