// The two earlier revisions of the board scene that ship beside it, `level - Copy (2)` and the older
// `level - Copy`. Each is the board scene played on its own table of values (`levelCopy2()`, `levelCopy()`),
// never a copy of it: its own state, groups, lists and timers, its own refill and swap, and no hook of the
// game's, so the board scene in use keeps the sound manager's match pitch, the cleanup helper's listener
// remover and the "level" state entry whatever was made first. Nothing in the game asks for either; tests
// and the automation command `revision` (src/revisioncommand.hpp) do (`game.get<levelCopy2Scene>()`).
#pragma once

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

}  // namespace wf
