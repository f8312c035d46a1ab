// The level designs of `levels - Copy`.
#include "legacy/olddesign.hpp"

namespace wf::olddesign {

// clang-format off
std::vector<Design> copy() {
    return {
// 1. The lantern: only holes, and a score to reach at leisure.
{.board = R"(
    # # # # . # # # #
    # # # . . . # # #
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . # . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
    # # . . . . . # #
    . . . . # . . . .
)", .scorecap = 10000},

// 2. Powder keg: a square of pulp, its single layer rimmed with dynamite.
{.board = R"(
    # # # # # # # # #   | . . . . . . . . .
    # # # # # # # # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # . D D D D D . #   | . . 1 1 1 1 1 . .
    # . D . . . D . #   | . . 1 2 2 2 1 . .
    # . D . . . D . #   | . . 1 2 3 2 1 . .
    # . D . . . D . #   | . . 1 2 2 2 1 . .
    # . D D D D D . #   | . . 1 1 1 1 1 . .
    # . . . . . . . #   | . . . . . . . . .
    # # # # # # # # #   | . . . . . . . . .
    # # # # # # # # #   | . . . . . . . . .
)", .movesleft = 35, .expires = 180, .scorecap = 35000},

// 3. Pie columns: two columns of pies on pulp either side of a spine of nets.
{.board = R"(
    # # . . # . . # #   | . . . . . . . . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # P . N . P # #   | . . 2 . . . 2 . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 55, .expires = 240, .scorecap = 35000},

// 4. Cat stairs: two cats at the top of a board that narrows to the floor.
{.board = R"(
    # . . . . . . . #
    . . * . . . * . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
    # # # . . . # # #
    # # # . . . # # #
)", .movesleft = 40, .scorecap = 10000},

// 5. Crate diamond: a diamond of crates between two bands of pulp.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . C . . . .   | . . . . . . . . .
    . . . C . C . . .   | . . 1 . . . 1 . .
    . . C . . . C . .   | . 1 1 . . . 1 1 .
    . C . . . . . C .   | . 1 1 . . . 1 1 .
    . . C . . . C . .   | . 1 1 . . . 1 1 .
    . . . C . C . . .   | . . 1 . . . 1 . .
    . . . . C . . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 35, .scorecap = 12000},

// 6. Net bars: two columns of netted candies.
{.board = R"(
    # # # . . . # # #
    # # . . . . . # #
    # . . . . . . . #
    . . N . . . N . .
    . . N . . . N . .
    . . N . . . N . .
    . . N . . . N . .
    . . N . . . N . .
    # . . . . . . . #
    # # . . . . . # #
    # # # . . . # # #
)", .movesleft = 35, .scorecap = 9000},

// 7. Flask cross: eight flasks, four of them hiding eggs.
{.board = R"(
    # . . . . . . . #
    # . . . . . . . #
    . . M . . . M . .
    . . . . . . . . .
    . . . . M . . . .
    . M . . . . . M .
    . . . . M . . . .
    . . . . . . . . .
    . . M . . . M . .
    # . . . . . . . #
    # . . . . . . . #
)", .movesleft = 50, .scorecap = 13000, .egg = 4},

// 8. Bat swarm: six bats scattered over the board.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . B . . . . . B .
    . . . . . . . . .
    . . . B . B . . .
    . . . . . . . . .
    . B . . . . . B .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 25, .scorecap = 6000},

// 9. Watching eyes: eight eye balls in two rings.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . E . . . E . .
    . . . . . . . . .
    . . . . E . . . .
    . . E . . . E . .
    . . . . E . . . .
    . . . . . . . . .
    . . E . . . E . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 35, .scorecap = 11000},

// 10. Key cellar: keys among pie pairs, the keyhole at the bottom.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # . k . . . k . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . P P . k . P P .   | . . . . . . . . .
    . . . . . . . . .   | . 1 . 1 . 1 . 1 .
    . k . . . . . k .   | . . . . . . . . .
    . . . . . . . . .   | . 1 . 1 . 1 . 1 .
    . P P . k . P P .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # # # K # # # #   | . . . . . . . . .
)", .movesleft = 55, .expires = 300, .scorecap = 22000},

// 11. Owl perch: the owl in a cage of holes.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . # . # . . .
    . . . . O . . . .
    . . . # . # . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 40, .scorecap = 14000, .owlSkips = 5},

// 12. Four orbs: the orb key in the middle, an orb in each corner of a pulp frame.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . o . . . o . .   | . . . . . . . . .
    . . . . . . . . .   | . 1 1 1 1 1 1 1 .
    . . . . . . . . .   | . 2 . . . . . 2 .
    . . . . Q . . . .   | . 2 . . . . . 2 .
    . . . . . . . . .   | . 2 . . . . . 2 .
    . . . . . . . . .   | . 1 1 1 1 1 1 1 .
    . . o . . . o . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 45, .expires = 240, .scorecap = 25000},
    };
}
// clang-format on

}  // namespace wf::olddesign
