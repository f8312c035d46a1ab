#include "level/levels.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "level/leveldesign.hpp"

namespace wf {

namespace {

// Cell number of a column (from the left) and row (from the bottom) on the 9 by 11 board.
constexpr int at(int column, int row) {
    return (column - 1) * 11 + row;
}

// clang-format off
std::vector<LevelDesign> designs() {
    return {
// 1. The pumpkin: only holes, and a score to reach at leisure.
{.board = R"(
    # # # # . # # # #
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . # . . . # . .
    . . . . . . . . .
    . . . . . . . . .
    . . # . . . # . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .scorecap = 10000},

// 2. Slime ring: the pulp lies inside a ring of slime that the first matches break open.
{.board = R"(
    # # . # . # . # #   | . . 1 . . . 1 . .
    # . . . S . . . #   | . 1 1 1 . 1 1 1 .
    . . S S S S S . .   | 1 . . . . . . . 1
    . S . . . . . S .   | . . 1 2 3 2 1 . .
    . S . . . . . S .   | . . 1 2 3 2 1 . .
    # S . . # . . S #   | . . 2 3 . 3 2 . .
    . S . . . . . S .   | . . 1 2 3 2 1 . .
    . S . . . . . S .   | . . 1 2 3 2 1 . .
    . . S S S S S . .   | . . . . . . . . .
    # # . . S . . # #   | . . . 1 . 1 . . .
    # # . . . . . # #   | . . . 1 . 1 . . .
)", .movesleft = 55, .expires = 300, .scorecap = 40000},

// 3. The pie cellar: keys among rows of pies, the keyhole down in the far corner on its own pulp.
{.board = R"(
    # # # # k P k . #   | . . . . . . . . .
    # # # P . k . k P   | . . . . . . . . .
    # # # P k P k P .   | . . . . . . . . .
    # # P . P . P . P   | . . . . . . . . .
    # # . k . k . k .   | . . . . . . . . .
    # # P . P . P . P   | . . . . . . . . .
    # . . . . k . k .   | . . . . 2 . 2 . 2
    # # P . P . P . .   | . . . . . 2 . 2 2
    # # # P . P . P .   | . . . . 2 . 2 . 2
    # # # # P . P . .   | . . . . . 2 . 2 2
    # # # # # . . . K   | . . . . . 2 2 2 .
)", .movesleft = 70, .expires = 420, .scorecap = 40000},

// 4. Cats on the shelf: clear the columns under the two cats until they reach the floor.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . * . . . * . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
)", .movesleft = 55, .scorecap = 10000},

// 5. Crate stack: each crate takes a hit to open and leaves pulp behind.
{.board = R"(
    # # . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . C C C . . .
    . . . C . C . . .
    . . . C C C . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # # . . . . . # #
)", .movesleft = 30, .scorecap = 10000},

// 6. Caught in the net: netted candies cannot be swiped, only matched where they lie.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . N . . . N . .
    . . . . . . . . .
    . . . . N . . . .
    . . . N . N . . .
    . . . . N . . . .
    . . . . . . . . .
    . N . . . . . N .
    # . . . . . . . #
    # # # . . . # # #
)", .movesleft = 45, .scorecap = 9000},

// 7. Mystery brew: every flask sits on pulp; opening one may give a special or something worse.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . M . M . . #   | . . . 1 . 1 . . .
    . . . . . . . . .   | . . . . . . . . .
    . M . . M . . M .   | . 1 . . 1 . . 1 .
    . . . . . . . . .   | . . . . . . . . .
    . . M . . . M . .   | . . 1 . . . 1 . .
    . . . . . . . . .   | . . . . . . . . .
    . M . . M . . M .   | . 1 . . 1 . . 1 .
    . . . . . . . . .   | . . . . . . . . .
    # . . M . M . . #   | . . . 1 . 1 . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 50, .scorecap = 11000},

// 8. Egg hunt: four of the eight flasks hide a candy egg.
{.board = R"(
    # # # . . . # # #
    # . . . . . . . #
    . . M . . . M . .
    . . . . . . . . .
    . M . . . . . M .
    . . . . # . . . .
    . M . . . . . M .
    . . . . . . . . .
    . . M . . . M . .
    # . . . . . . . #
    # # # . . . # # #
)", .movesleft = 45, .scorecap = 12000, .egg = 4},

// 9. Belfry: bats take three hits from matches beside them.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . B . . . B . .
    . . . . . . . . .
    . . . . B . . . .
    . . . . . . . . .
    . . B . . . B . .
    . . . . B . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 20, .scorecap = 5000},

// 10. Eyes in the dark: eye balls match like candies of their colour.
{.board = R"(
    # # . . . . . . #
    . . . . . . . . .
    . E . . . . . E .
    . . . . E . . . .
    . . E . . . E . .
    . . . . . . . . .
    . . E . . . E . .
    . . . . E . . . .
    . E . . . . . E .
    . . . . . . . . .
    # # . . . . . # #
)", .movesleft = 30, .scorecap = 10000},

// 11. Short fuse: clear the pulp before the dynamite turns its candies into obstacles.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . D . D . . .   | . . . . . . . . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . D . . . . . D .   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . D . . . . . D .   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . . D . D . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 25, .scorecap = 12000},

// 12. The owl's perch: knock the owl off its candy; it lands again in the upper middle of the board.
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
    # # # . . . # # #
)", .movesleft = 35, .scorecap = 6000, .owlSkips = 4,
    .owlIncluded = {at(3, 7), at(4, 7), at(5, 7), at(6, 7), at(7, 7), at(3, 8), at(4, 8), at(5, 8), at(6, 8),
                    at(7, 8), at(3, 9), at(4, 9), at(5, 9), at(6, 9), at(7, 9)}},

// 13. Orb garden: each time the orb key goes, it jumps to an orb; the last orb carries a charged key.
{.board = R"(
    # # . . . . . # #
    # . . . o . . . #
    . . . . . . . . .
    . o . . . . . o .
    . . . . . . . . .
    . . . . Q . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . o . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 45, .scorecap = 6000},

// 14. The crawler: it slimes candies while the board stands idle; three hits beat it.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . S . . . S . .
    . . . . . . . . .
    . . . . W . . . .
    . . . . . . . . .
    . . S . . . S . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 30, .scorecap = 6000, .crawlerHits = 3, .crawlerSeconds = 20},

// 15. Pest control: on Expert a pest eats a cell each time its countdown runs out.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    . . . . . . . . .   | . . 2 . . . 2 . .
    . . . . . . . . .   | . . 2 . . . 2 . .
    . . . . X . . . .   | . . 2 . . . 2 . .
    . . . . . . . . .   | . . 2 . . . 2 . .
    . . . . . . . . .   | . . 2 . . . 2 . .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 40, .scorecap = 15000, .pestHits = 3, .pestSeconds = 30},

// 16. Witching hour: no move limit, but the clock runs.
{.board = R"(
    # # . . # . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    # . . . # . . . #
)", .expires = 120, .scorecap = 25000},

// 17. Crates on the landing: the cats come down their own columns past a row of crates.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . * . . . * . .
    . . . . . . . . .
    . . . . . . . . .
    . C . C C C . C .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
)", .movesleft = 65, .scorecap = 16000},

// 18. Nets over pulp: free the candies and wear the pulp under them away.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . N . . . N . .   | . . 2 . . . 2 . .
    . N . . . . . N .   | . 2 . . . . . 2 .
    . . . . N . . . .   | . . . 1 2 1 . . .
    . . . N N N . . .   | . . . 2 2 2 . . .
    . . . . N . . . .   | . . . 1 2 1 . . .
    . N . . . . . N .   | . 2 . . . . . 2 .
    . . N . . . N . .   | . . 2 . . . 2 . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 60, .scorecap = 17000},

// 19. Bat pantry: pies shield the bats, so the pies must go first.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . P P P . P P P .
    . P B P . P B P .
    . P P P . P P P .
    . . . . . . . . .
    . . . P P P . . .
    . . . P B P . . .
    # . . P P P . . #
    # # . . . . . # #
)", .movesleft = 25, .scorecap = 6000},

// 20. Locked keys: some key candies lie under nets.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . k . N . k . .
    . . . . . . . . .
    . N . . k . . N .
    . . . . . . . . .
    . k . N . N . k .
    . . . . . . . . .
    . . . . N . . . .
    # . . . . . . . #
    # # . . K . . # #
)", .movesleft = 55, .scorecap = 15000},

// 21. Crated eggs: flasks hidden behind crates.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . C M C . C M C .
    . C C C . C C C .
    . . . . . . . . .
    . . . . . . . . .
    . M . . M . . M .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 50, .scorecap = 18000, .egg = 3},

// 22. Slimed eyes: the eye balls are stuck in slime until a match beside them frees them.
{.board = R"(
    # # . . . . . . #
    . . . . . . . . .
    . . S E S . . . .
    . . . S . . . . .
    . . . . . . S E S
    . . . . . . . S .
    . S . . . . . . .
    E S . . . . . . .
    . S . . . S E S .
    . . . . . . S . .
    # # . . . . . # #
)", .movesleft = 35, .scorecap = 6000},

// 23. The owl over the pulp: the owl keeps landing on the pulp that is left.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . 1 2 2 2 2 2 1 .
    . . . . . . . . .   | . 1 2 . . . 2 1 .
    . . . . O . . . .   | . 1 2 . . . 2 1 .
    . . . . . . . . .   | . 1 2 . . . 2 1 .
    . . . . . . . . .   | . 1 2 2 2 2 2 1 .
    # . . . . . . . #   | . . 1 1 1 1 1 . .
    # # . . . . . # #   | . . . . . . . . .
    # # # . . . # # #   | . . . . . . . . .
)", .movesleft = 50, .scorecap = 19000, .owlSkips = 5},

// 24. Netted orbs: the orbs hang between nets.
{.board = R"(
    # # . . . . . # #
    # . . o . o . . #
    . . . . . . . . .
    . N . . . . . N .
    . . . . . . . . .
    o . . . . . . . o
    . . . . . . . . .
    . N . . . . . N .
    . . . . Q . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 55, .scorecap = 12000},

// 25. Cats and bats: bats roost between the cats' columns.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . * . . * . . * .
    . . . . . . . . .
    . . B . . . B . .
    . . . . . . . . .
    . . . B . B . . .
    . . . . . . . . .
    . . . . . . . . .
)", .movesleft = 75, .scorecap = 20000},

// 26. Powder keg: dynamite among nets, over pulp.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . N . . . N . .   | . . . . . . . . .
    . D . . . . . D .   | . 1 . . . . . 1 .
    . . . N . N . . .   | . . 1 1 1 1 1 . .
    . . . . D . . . .   | . . 1 2 2 2 1 . .
    . . . N . N . . .   | . . 1 1 1 1 1 . .
    . D . . . . . D .   | . 1 . . . . . 1 .
    . . N . . . N . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 45, .scorecap = 16000},

// 27. Crawler in the cellar: it sits deep in the pulp and slimes what is around it.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . 1 1 1 1 1 1 1 .
    . . . . . . . . .   | . 1 2 2 2 2 2 1 .
    . . . . W . . . .   | . 1 2 . . . 2 1 .
    . . . . . . . . .   | . 1 2 2 2 2 2 1 .
    # . . . . . . . #   | . . 1 1 1 1 1 . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 45, .scorecap = 21000, .crawlerHits = 3, .crawlerSeconds = 12},

// 28. The pest among the eyes: the eye balls are the goal; the pest eats the board around them.
{.board = R"(
    # # . . . . . # #
    # . . E . E . . #
    . . . . . . . . .
    . E . . . . . E .
    . . . . X . . . .
    . . . . . . . . .
    . E . . . . . E .
    . . . . . . . . .
    . . . E . E . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 30, .scorecap = 6000, .pestHits = 3, .pestSeconds = 25},

// 29. The locksmith's yard: keys behind crates and pies, the keyhole at the top.
{.board = R"(
    # # . . K . . # #
    # . . . . . . . #
    . . . . . . . . .
    . C C . . . P P .
    . C k . . . k P .
    . . . . . . . . .
    . P k . . . k C .
    . P P . . . C C .
    . . . . k . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 40, .scorecap = 20000},

// 30. Midnight pulp: only the clock limits this one.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . 1 1 1 . . .
    # . . . . . . . #   | . . 1 2 2 2 1 . .
    . . . . . . . . .   | . 1 2 2 3 2 2 1 .
    . . . . . . . . .   | . 1 2 3 3 3 2 1 .
    . . . . . . . . .   | . 1 2 2 3 2 2 1 .
    # . . . . . . . #   | . . 1 2 2 2 1 . .
    # # . . . . . # #   | . . . 1 1 1 . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . # . . . .   | . . . . . . . . .
)", .expires = 150, .scorecap = 30000},

// 31. Cats in the slime: the floor is slimed, and the cats have to get through it.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . . . . . . . .
    . . * . . . * . .
    . . . . . . . . .
    . . . . . . . . .
    . S S . . . S S .
    . . . . . . . . .
    S . . S . S . . S
    . . . . . . . . .
)", .movesleft = 55, .scorecap = 16000},

// 32. Bats over the nest: the egg flasks sit under a roost of bats.
{.board = R"(
    # # . . . . . # #
    # . . B . B . . #
    . . . . . . . . .
    . B . . . . . B .
    . . . . . . . . .
    . . M . M . M . .
    . . . . . . . . .
    . M . . . . . M .
    . . . . M . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 45, .scorecap = 13000, .egg = 3},

// 33. The orb pantry: orbs among pies, over pulp.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . P . o . P . #   | . . . . . . . . .
    . . . . . . . . .   | . . . 1 1 1 . . .
    . P . . . . . P .   | . . 1 2 2 2 1 . .
    o . . . Q . . . o   | . . 1 2 . 2 1 . .
    . P . . . . . P .   | . . 1 2 2 2 1 . .
    . . . . . . . . .   | . . . 1 1 1 . . .
    . . P . . . P . .   | . . . . . . . . .
    . . . . o . . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 50, .scorecap = 22000},

// 34. Owl in the nets: the owl may not land on the edges, and nets cross the middle.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . N . . . N . .
    . . . N . N . . .
    . . . . O . . . .
    . . . N . N . . .
    . . N . . . N . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 50, .scorecap = 14000, .owlSkips = 5,
    .owlExcluded = {at(1, 2), at(1, 3), at(1, 4), at(1, 5), at(1, 6), at(1, 7), at(1, 8), at(1, 9), at(1, 10),
                    at(9, 2), at(9, 3), at(9, 4), at(9, 5), at(9, 6), at(9, 7), at(9, 8), at(9, 9), at(9, 10)}},

// 35. The crawler's roost: bats guard the crawler.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . B . . . B . .
    . . . . . . . . .
    . . . B W B . . .
    . . . . . . . . .
    . . B . . . B . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 35, .scorecap = 7000, .crawlerHits = 3, .crawlerSeconds = 20},

// 36. Keys and eyes: the key candies are watched by eye balls.
{.board = R"(
    # # . . . . . # #
    # . E . . . E . #
    . . . k . k . . .
    . . . . . . . . .
    . E . . . . . E .
    . . k . . . k . .
    . E . . . . . E .
    . . . . . . . . .
    . . . k . k . . .
    # . E . . . E . #
    # # . . K . . # #
)", .movesleft = 45, .scorecap = 14000},

// 37. Cats in the net store: nets and pulp on the cats' way down.
{.board = R"(
    # # . # . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . * . . . * . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . N . . . N . .   | . . 1 . . . 1 . .
    . . . . . . . . .   | . 1 1 1 . 1 1 1 .
    . N . N . N . N .   | . 1 . 1 . 1 . 1 .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
)", .movesleft = 60, .scorecap = 25000},

// 38. Crate fuses: dynamite lit between the crates.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . C . . D . . C .
    . C . . . . . C .
    . . . C . C . . .
    . D . . . . . D .
    . . . C . C . . .
    . C . . . . . C .
    . C . . D . . C .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 60, .scorecap = 27000},

// 39. The pest in the deep pulp: three layers to clear while, on Expert, the pest eats the board.
{.board = R"(
    # # # . . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . 3 3 3 . . .
    . . . . . . . . .   | . . 3 . . . 3 . .
    . . . . X . . . .   | . . 3 . . . 3 . .
    . . . . . . . . .   | . . 3 . . . 3 . .
    . . . . . . . . .   | . . . 3 3 3 . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # # # . . . # # #   | . . . . . . . . .
)", .movesleft = 35, .scorecap = 18000, .pestHits = 3, .pestSeconds = 25},

// 40. The slimy belfry: bats behind pies, slime around them.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . S . . . S . .
    . S B S . S B S .
    . . P . . . P . .
    . . . . . . . . .
    . . P . . . P . .
    . S B S . S B S .
    . . S . . . S . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 20, .scorecap = 5000},

// 41. Orbs and eggs: the orbs sit among the flasks.
{.board = R"(
    # # . . . . . # #
    # . . . o . . . #
    . . M . . . M . .
    . . . . . . . . .
    . o . . M . . o .
    . . . . Q . . . .
    . M . . . . . M .
    . . . . . . . . .
    . . . o . o . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 48, .scorecap = 18000, .egg = 4},

// 42. The owl's crate yard: the owl prefers the middle, crates stand around it.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . C . . . C . .
    . . . . . . . . .
    . . . . . . . . .
    . C . . O . . C .
    . . . . . . . . .
    . . . . . . . . .
    . . C . . . C . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 50, .scorecap = 24000, .owlSkips = 5,
    .owlIncluded = {at(4, 5), at(5, 5), at(6, 5), at(4, 6), at(5, 6), at(6, 6), at(4, 7), at(5, 7), at(6, 7)}},

// 43. Slimed keys: the keys are stuck in slime around a hole in the middle.
{.board = R"(
    # # . . K . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . S k S k S . .
    . . k . . . k . .
    . . S . # . S . .
    . . k . . . k . .
    . . S k S k S . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 30, .scorecap = 7000},

// 44. Cats and orbs: the orb key rides down beside the cats.
{.board = R"(
    # # . . . . . # #
    # . . o . o . . #
    . . . . . . . . .
    . * . . . . . * .
    . . . . . . . . .
    . . . . Q . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
    . . . . . . . . .
)", .movesleft = 40, .scorecap = 19000},

// 45. The crawler's net: it lies in the pulp behind a ring of nets.
{.board = R"(
    # # . # . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . . N N N . . .   | . . 1 2 2 2 1 . .
    . . N . . . N . .   | . . 2 2 2 2 2 . .
    . . N . W . N . .   | . . 2 2 2 2 2 . .
    . . N . . . N . .   | . . 2 2 2 2 2 . .
    . . . N N N . . .   | . . 1 2 2 2 1 . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 38, .scorecap = 30000, .crawlerHits = 4, .crawlerSeconds = 18},

// 46. The haunted larder: eye balls, bats and pulp together.
{.board = R"(
    # # . # . . . # #   | . . . . . . . . .
    # . E . . . E . #   | . . . . . . . . .
    . . . . B . . . .   | . 1 1 . . . 1 1 .
    . B . . . . . B .   | . 1 2 2 . 2 2 1 .
    . . . E . E . . .   | . . 2 . . . 2 . .
    . . . . . . . . .   | . . 2 . . . 2 . .
    . . . E . E . . .   | . . 2 . . . 2 . .
    . B . . . . . B .   | . 1 2 2 . 2 2 1 .
    . . . . B . . . .   | . 1 1 . . . 1 1 .
    # . E . . . E . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 31, .scorecap = 22000},

// 47. Against the clock in the net loft: nets over pulp, and only the clock to beat.
{.board = R"(
    # # . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . N . N . N . N .   | . 1 . 1 . 1 . 1 .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . N . N . N . .   | . . 2 . 2 . 2 . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . N . N . N . N .   | . 1 . 1 . 1 . 1 .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
)", .expires = 120, .scorecap = 25000},

// 48. Keys in the flasks' keeping: eggs to find and keys to turn.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . M . k . M . .
    . . . . . . . . .
    . k . . M . . k .
    . . . . . . . . .
    . M . . . . . M .
    . . . k . k . . .
    . . . . . . . . .
    # . . . M . . . #
    # # . . K . . # #
)", .movesleft = 30, .scorecap = 13000, .egg = 3},

// 49. The owl's pie shop: bats behind pies, and an owl that must be chased off six times.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . P P . . . P P .
    . P B . . . B P .
    . . . . . . . . .
    . . . . O . . . .
    . . . . . . . . .
    . P B . . . B P .
    . P P . . . P P .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 42, .scorecap = 17000, .owlSkips = 6},

// 50. Pest over the cats: the pest stays off the floor, where the cats must go.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . * . . . * . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . X . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . 2 2 2 . . .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
)", .movesleft = 32, .scorecap = 22000, .pestHits = 4, .pestSeconds = 25},

// 51. The orb crypt: orbs walled in by crates, slime on the orb key.
{.board = R"(
    # # # # . . # # #
    # # . . . . . # #
    # . C C o C C . #
    . . C . . . C . .
    . o . . . . . o .
    . . . . Q . . . .
    . . . S . S . . .
    . . C . . . C . .
    # . C C o C C . #
    # # . . . . . # #
    # # # . . . # # #
)", .movesleft = 44, .scorecap = 30000},

// 52. The crawler's pantry: eye balls to catch while the crawler slimes and pies stand in the way.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . E . P . P . E .
    . . . . . . . . .
    . P . . . . . P .
    . E . . W . . E .
    . P . . . . . P .
    . . . . . . . . .
    . E . P . P . E .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 38, .scorecap = 16000, .crawlerHits = 4, .crawlerSeconds = 16},

// 53. Keys down the chimney: the cats and the keys share the long way down.
{.board = R"(
    # # # # K . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . * . * . . #   | . . . . . . . . .
    . . k . . . k . .   | . . . . . . . . .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . k . . . . . k .   | . 1 2 2 2 2 2 1 .
    . . . . . . . . .   | . 1 2 . . . 2 1 .
    . . . k . k . . .   | . 1 2 2 2 2 2 1 .
    . . . . . . . . .   | . . 1 1 1 1 1 . .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
)", .movesleft = 26, .scorecap = 28000},

// 54. The bat cellar's fuses: dynamite among bats and nets.
{.board = R"(
    # # . . . . . # #
    # . . . . . . . #
    . . N . D . N . .
    . B . . . . . B .
    . . . N . N . . .
    . D . . B . . D .
    . . . N . N . . .
    . B . . . . . B .
    . . N . D . N . .
    # . . . . . . . #
    # # . . . . . # #
)", .movesleft = 35, .scorecap = 7000},

// 55. The owl's egg: eggs to find in deep pulp while the owl keeps landing.
{.board = R"(
    # # # # . . # # #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
    # . . M . M . . #   | . . . 1 . 1 . . .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    . M . . . . . M .   | . 1 2 3 3 3 2 1 .
    . . . . O . . . .   | . . 2 3 . 3 2 . .
    . M . . . . . M .   | . 1 2 3 3 3 2 1 .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    # . . M . M . . #   | . . . 1 . 1 . . .
    # # . . . . . # #   | . . . . . . . . .
    # # # . . . # # #   | . . . . . . . . .
)", .movesleft = 32, .scorecap = 35000, .owlSkips = 5, .egg = 4},

// 56. Orbs in the bat cage: the orbs hang among bats and nets.
{.board = R"(
    # # . # . . . # #
    # . . . . . . . #
    . . . B . B . . .
    . N . . . . . N .
    . . . . . . . . .
    o B . . Q . . B o
    . . . . . . . . .
    . N . . . . . N .
    . . . B . B . . .
    # . o . . . o . #
    # # . . . . . # #
)", .movesleft = 38, .scorecap = 19000},

// 57. The crawler's crates: deep pulp, crates and a crawler in the middle of it all.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . C . . . C . .   | . . . 2 2 2 . . .
    . C . . . . . C .   | . . 2 3 3 3 2 . .
    . . . . . . . . .   | . 2 3 3 . 3 3 2 .
    . . . . W . . . .   | . 2 3 . . . 3 2 .
    . . . . . . . . .   | . 2 3 3 . 3 3 2 .
    . C . . . . . C .   | . . 2 3 3 3 2 . .
    . . C . . . C . .   | . . . 2 2 2 . . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 45, .scorecap = 36000, .crawlerHits = 4, .crawlerSeconds = 15},

// 58. The pest at the keyhole: keys, pulp and, on Expert, a pest eating its way through.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . k . k . . #   | . . . . . . . . .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    . k . . . . . k .   | . 2 2 3 3 3 2 2 .
    . . . . . . . . .   | . 2 3 . . . 3 2 .
    . . . . X . . . .   | . 2 3 . . . 3 2 .
    . . . . . . . . .   | . 2 3 . . . 3 2 .
    . k . . . . . k .   | . 2 2 3 3 3 2 2 .
    . . . . . . . . .   | . . 2 2 2 2 2 . .
    # . . k . k . . #   | . . . . . . . . .
    # # . . K . . # #   | . . . . . . . . .
)", .movesleft = 33, .scorecap = 37000, .pestHits = 5, .pestSeconds = 20},

// 59. The flooded attic: cats above bats and slime over the pulp.
{.board = R"(
    # # . # . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . * . . . . . * .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
    . . . B . B . . .   | . . . . . . . . .
    . . . . . . . . .   | . 1 1 2 2 2 1 1 .
    . . . . S . . . .   | . 1 2 2 2 2 2 1 .
    . . S . . . S . .   | . 1 2 2 . 2 2 1 .
    . . . . . . . . .   | . 1 1 2 2 2 1 1 .
    . . . . . . . . .   | . . . . . . . . .
    . . . . . . . . .   | . . . . . . . . .
)", .movesleft = 38, .scorecap = 34000},

// 60. The last night: three-layer pulp, nets, bats and the keyhole behind them.
{.board = R"(
    # # . # K . . # #   | . . . . . . . . .
    # . . . . . . . #   | . . . . . . . . .
    . . N . k . N . .   | . . 2 2 2 2 2 . .
    . B . . . . . B .   | . 2 3 3 3 3 3 2 .
    . . . N . N . . .   | . 2 3 . . . 3 2 .
    . k . . B . . k .   | . 2 3 . . . 3 2 .
    . . . N . N . . .   | . 2 3 . . . 3 2 .
    . B . . . . . B .   | . 2 3 3 3 3 3 2 .
    . . N . k . N . .   | . . 2 2 2 2 2 . .
    # . . . . . . . #   | . . . . . . . . .
    # # . . . . . # #   | . . . . . . . . .
)", .movesleft = 44, .scorecap = 38000},
    };
}
// clang-format on

}  // namespace

levels::levels(Game& game) : config_(game.get<gameconfig>()) {
    const std::vector<LevelDesign> all = designs();
    records_.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        records_.push_back(
            buildDesignedRecord("level " + std::to_string(i + 1), static_cast<int>(i) + 1, all[i]));
    config_.attachLevelTable(this);
}

levels::~levels() {
    config_.attachLevelTable(nullptr);
}

const LevelRecord* levels::at(int number) const {
    if (number < 1 || number > count()) return nullptr;
    return &records_[static_cast<std::size_t>(number - 1)];
}

}  // namespace wf
