// The level designs of `levels_orig`.
#include "legacy/olddesign.hpp"

namespace wf::olddesign {

// clang-format off
std::vector<Design> orig() {
    return {
// 1. The cross: only holes, and a score to reach at leisure.
{.board = R"(
    # # # . . . # # #
    # # # . . . # # #
    # # # . . . # # #
    # # # . . . # # #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # # . . . . . # #
    # # # . . . # # #
    # # # . . . # # #
    # # # . . . # # #
)", .scorecap = 10000},

// 2. Pulp star: a star of pulp, three layers at its heart.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . 1 . . . .
    . . . . . . . . .   | . . . 1 2 1 . . .
    . . . . . . . . .   | . . 1 2 3 2 1 . .
    . . . . . . . . .   | . 2 2 3 3 3 2 2 .
    . . . . . . . . .   | . . 1 2 3 2 1 . .
    . . . . . . . . .   | . . . 1 2 1 . . .
    # . . . . . . . #   | . . . . 1 . . . .
    # # . . . . . # #   | . . . . . . . . .
    # # # . . . # # #   | . . . . . . . . .
)", .movesleft = 30, .expires = 180, .scorecap = 35000},

// 3. Owl square: the owl starts on a square of pulp and likes to land at the top and back in the middle.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . . 1 2 2 2 1 . .
    # . . . O . . . #   | . . 1 2 3 2 1 . .
    . . . . . . . . .   | . . 1 2 2 2 1 . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # # # . . . # # #   | . . . . . . . . .
)", .movesleft = 40, .expires = 180, .scorecap = 45000, .owlSkips = 8, .owlIncluded = {55, 32, 76, 50}},

// 4. One cat: a single cat down the middle column.
{.board = R"(
    # # . . . . . # #
    # . . . * . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . # . . . # . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 40, .scorecap = 9000},

// 5. Crate rows: two rows of crates either side of a band of pulp.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . C . C . C . C .   | . . . . . . . . .
    . . . . . . . . .   | . 1 1 1 1 1 1 1 .
    . . . . . . . . .   | . 2 2 2 2 2 2 2 .
    . . . . . . . . .   | . 1 1 1 1 1 1 1 .
    . C . C . C . C .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # # . . . # # #   | . . . . . . . . .
)", .movesleft = 40, .scorecap = 13000},

// 6. Net cross: netted candies along both diagonals.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . N . . . . . N .
    . . N . . . N . .
    . . . N . N . . .
    . . . . N . . . .
    . . . N . N . . .
    . . N . . . N . .
    . N . . . . . N .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 40, .scorecap = 10000},

// 7. Flask ring: nine flasks, three of them hiding eggs.
{.board = R"(
    # # # . . . # # #
    # # . . . . . # #
    # . . M . M . . #
    . . . . . . . . .
    . M . . . . . M .
    . . . . M . . . .
    . M . . . . . M .
    . . . . . . . . .
    # . . M . M . . #
    # # . . . . . # #
    # # # . . . # # #
)", .movesleft = 45, .scorecap = 12000, .egg = 3},

// 8. Bat roost: six bats on a nearly open board.
{.board = R"(
    # . . . . . . . #
    . . . . . . . . .
    . B . . . . . B .
    . . . . . . . . .
    . . . . B . . . .
    . . . . . . . . .
    . . . . B . . . .
    . . . . . . . . .
    . B . . . . . B .
    . . . . . . . . .
    # . . . . . . . #
)", .movesleft = 25, .scorecap = 6000},

// 9. Eye ring: eight eye balls in two rings.
{.board = R"(
    # # # . . . # # #
    # . . . . . . . #
    . E . . . . . E .
    . . . . . . . . .
    . . . E . E . . .
    . . . . . . . . .
    . . . E . E . . .
    . . . . . . . . .
    . E . . . . . E .
    # . . . . . . . #
    # # # . . . # # #
)", .movesleft = 35, .scorecap = 11000},

// 10. Pest corners: the pest in the middle, pulp in the four corners.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . 1 1 . . . 1 1 .
    . . . . . . . . .   | . 1 1 . . . 1 1 .
    . . . . . . . . .   | . . . . . . . . .
    . . . . X . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . 1 1 . . . 1 1 .
    . . . . . . . . .   | . 1 1 . . . 1 1 .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 40, .scorecap = 14000, .pestHits = 3, .pestSeconds = 30},

// 11. Key chapel: keys around a cross of pies on pulp, the keyhole at the bottom.
{.board = R"(
    # # . . # . . # #   | . . . . . . . . .
    # . k . . . k . #   | . . . . . . . . .
    . . P . . . P . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . k . . P . . k .   | . . . . 2 . . . .
    . . . P . P . . .   | . . . 2 . 2 . . .
    . . . . P . . . .   | . . . . 2 . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . P . . . P . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # # . K . # # #   | . . . . . . . . .
)", .movesleft = 55, .expires = 300, .scorecap = 20000},

// 12. Owl and fuses: the owl among four dynamite candies and two patches of pulp.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . 1 1 1 . . .
    . . D . . . D . .   | . . . 1 1 1 . . .
    . . . . O . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . D . . . D . .   | . . . 1 1 1 . . .
    . . . . . . . . .   | . . . 1 1 1 . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 45, .scorecap = 16000, .owlSkips = 5},
    };
}
// clang-format on

}  // namespace wf::olddesign
