// The program-wide game state that the lightning generator reads and writes: a bolt shows only while the
// state is `lightning`, and it hands the game back to `inGame` when it ends. Whoever starts a bolt sets the
// state first. Made by the game on first use (`game.get<gamestate>()`).
#pragma once

namespace wf {

class Game;

// The named states.
enum class gameStates { inGame, lightning };

class gamestate {
  public:
    explicit gamestate(Game&) {}

    gameStates currentState = gameStates::inGame;
};

}  // namespace wf
