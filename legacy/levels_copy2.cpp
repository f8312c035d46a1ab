// The level designs of `levels - Copy (2)`.
#include "legacy/olddesign.hpp"

namespace wf::olddesign {

// clang-format off
std::vector<Design> copy2() {
    return {
// 1. The wide mouth: only holes, and a score to reach at leisure.
{.board = R"(
    # # # . . . # # #
    # # . . . . . # #
    # . . . . . . . #
    . . . . # . . . .
    . . . . . . . . .
    . . # . . . # . .
    . . . . . . . . .
    . . . . # . . . .
    # . . . . . . . #
    # # . . . . . # #
    # # # # . # # # #
)", .scorecap = 10000},

// 2. Slime fence: a stepped block of pulp, deepest at its edges, behind a fence of slime.
{.board = R"(
    . . . . . . . . .   | . . . . . . . . .
    . . . . S . . . .   | . . . . . . . . .
    . S S S S S S S .   | . . . . . . . . .
    . S . . . . . S .   | . . 3 3 3 3 3 . .
    . S . . . . . S .   | . . 2 2 2 2 2 . .
    S S . . . . . S S   | . . 1 1 1 1 1 . .
    . S . . . . . S .   | . . 2 2 2 2 2 . .
    . S . . . . . S .   | . . 3 3 3 3 3 . .
    . S S S S S S S .   | . . . . . . . . .
    . . . . S . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
)", .movesleft = 45, .expires = 240, .scorecap = 50000},

// 3. Orb slope: the orb key low on the left, the two orbs up the slope, a trail of pulp between them.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . 1 1 1 1 1 1 1 .
    # . . . . . . . #   | . . . . . . . . .
    . . . # . # . . .   | . . . . . . . . .
    . . . . . . . o .   | 1 1 1 1 1 1 1 . .
    . . . . # . . . .   | . . . . . . . . .
    . . . . . o . . .   | 1 1 1 1 . . 1 1 1
    # . . . . . . . #   | . 1 1 1 1 1 1 . .
    # # . Q . . . # #   | . . . . . . . . .
    # # # # . # # # #   | . . . . . . . . .
)", .movesleft = 40, .expires = 240, .scorecap = 30000},

// 4. Chimney cats: two cats ride down beside the chimney of holes.
{.board = R"(
    # # . . . . . # #
    # . . * . * . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . # . . . .
    . . . . # . . . .
    . . . . # . . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 40, .scorecap = 12000},

// 5. Crate corners: four crate clusters guard a small patch of pulp.
{.board = R"(
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . C . . . C . .   | . . . . . . . . .
    . C C . . . C C .   | . . . . . . . . .
    . . . . . . . . .   | . . . 1 1 1 . . .
    . . . . . . . . .   | . . . 1 2 1 . . .
    . . . . . . . . .   | . . . 1 1 1 . . .
    . C C . . . C C .   | . . . . . . . . .
    . . C . . . C . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 35, .scorecap = 12000},

// 6. Net frame: a frame of netted candies around one slimed candy.
{.board = R"(
    # # # . . . # # #
    # . . . . . . . #
    . . . N N N . . .
    . . . . . . . . .
    . N . . . . . N .
    . N . . S . . N .
    . N . . . . . N .
    . . . . . . . . .
    . . . N N N . . .
    # . . . . . . . #
    # # # . . . # # #
)", .movesleft = 40, .scorecap = 10000},

// 7. Flask ring: eight flasks, four of them hiding eggs.
{.board = R"(
    # # . . . . . # #
    # . . . M . . . #
    . . . . . . . . .
    . M . . . . . M .
    . . . . . . . . .
    . . . M . M . . .
    . . . . . . . . .
    . M . . . . . M .
    . . . . . . . . .
    # . . . M . . . #
    # # . . . . . # #
)", .movesleft = 45, .scorecap = 14000, .egg = 4},

// 8. Bell tower: five bats in the corners and the middle.
{.board = R"(
    # . . . . . . . #
    # . . . . . . . #
    . . B . . . B . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . B . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . B . . . B . .
    # . . . . . . . #
    # . . . . . . . #
)", .movesleft = 25, .scorecap = 6000},

// 9. Pie pantry: keys between rows of pies, the keyhole at the bottom.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . P k P k P . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . P . P . P . P .   | . 2 . 2 . 2 . 2 .
    . . k . . . k . .   | . . . . . . . . .
    . P . P . P . P .   | . 2 . 2 . 2 . 2 .
    . . . . . . . . .   | . . . . . . . . .
    # . P k P k P . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # # # # K # # # #   | . . . . . . . . .
)", .movesleft = 55, .expires = 300, .scorecap = 25000},

// 10. Open field: the owl in the middle of a wide board.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . O . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 40, .scorecap = 15000, .owlSkips = 4},

// 11. Pest pen: the pest waits inside a ring of pulp.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . . 1 . . . 1 . .
    . . . . . . . . .   | . . 1 . . . 1 . .
    . . . . X . . . .   | . . 1 . . . 1 . .
    . . . . . . . . .   | . . 1 . . . 1 . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 40, .scorecap = 15000, .pestHits = 3, .pestSeconds = 30},

// 12. Crawler cross: the crawler in the middle of a cross of slime.
{.board = R"(
    # # # . . . # # #
    # . . . . . . . #
    . . S . . . S . .
    . . . . . . . . .
    . S . . . . . S .
    . . . . W . . . .
    . S . . . . . S .
    . . . . . . . . .
    . . S . . . S . .
    # . . . . . . . #
    # # # . . . # # #
)", .movesleft = 45, .scorecap = 18000, .crawlerHits = 3, .crawlerSeconds = 20},
    };
}
// clang-format on

}  // namespace wf::olddesign
