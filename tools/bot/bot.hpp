// The headless bot: a player of our own that proves a level can be played to its end. It reads the running
// board scene in-process (cells, pulp layers), picks a swap greedily by what the swap would clear, make and
// free, sends it as a finger would (a swipe on the piece) and runs virtual time until the turn settles. It
// tells a won level from a lost one, and both from a board that stops taking moves (a soft-lock).
#pragma once

#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/json.hpp"
#include "level/boardmodel.hpp"
#include "level/swipe.hpp"

namespace engine {
class Engine;
}

namespace wf {
class Game;
}

namespace wf::bot {

struct Move {
    int cell = 0;
    SwipeDirection direction = SwipeDirection::up;
    int partner = 0;
};

// What the board shows the bot besides its cells: the pulp layers per cell (entry n - 1 for cell n).
struct BoardView {
    const BoardCells* cells = nullptr;
    std::vector<int> pulp;
};

// How much the bot likes a swap: 0 when it makes no run and sets off no combination, else a positive figure
// that grows with the cells it clears, the specials it makes or fires, the pulp, obstacles and creatures it
// hits and the cats it brings down.
double valueOf(const BoardView& board, const Move& move);

// The move the bot makes: the most valued swap the swipe flags allow, ties broken by `random`; swaps listed
// in `refused` (cell, partner) are left out. Nothing when no swap makes a run.
std::optional<Move> chooseMove(const BoardView& board, std::mt19937& random,
                               const std::set<std::pair<int, int>>& refused = {});

// The board as the automation `state` shows it (its "level" entry): the cells with their codes and markers,
// the swipe flags the game derives from them and the pulp layers. For bots that drive the binary.
struct StateBoard {
    BoardCells cells;
    std::vector<int> pulp;
    BoardView view() const { return {&cells, pulp}; }
};
StateBoard boardFromState(const engine::Json& level);

// How a play ended: won, lost (moves or time ran out), stopped taking moves for `stallMs` of virtual time, or
// still playing when the bot had made its `maxMoves`.
enum class Outcome { completed, gameover, softlock, movecap };
std::string_view outcomeName(Outcome outcome);

struct PlayOptions {
    std::string mode = "3";
    int level = 1;
    unsigned seed = 1;
    int maxMoves = 1000;
    double stallMs = 60000;
};

struct PlayResult {
    Outcome outcome = Outcome::movecap;
    int moves = 0;           // swipes the bot sent that started a move
    double virtualMs = 0;    // virtual time from the first move to the end
    std::int64_t score = 0;  // the score earned
    std::string detail;      // for a soft-lock: what the board was doing
};

// Plays level `options.level` of `options.mode` on a game made on a headless platform: starts it, closes the
// objective panel and plays until it ends, stalls or the bot's move budget is spent. The game's random
// generator is seeded with `options.seed` first.
PlayResult play(Game& game, engine::Engine& engine, const PlayOptions& options);

// The same on a fresh headless platform and game of its own, with a temporary documents folder that is
// removed afterwards; `resources` is the shipped assets folder.
PlayResult playHeadless(const PlayOptions& options, const std::filesystem::path& resources);

}  // namespace wf::bot
