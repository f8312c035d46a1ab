// Which moves the player may make: every cell's neighbour flags (does a cell exist on that side) and swipe
// flags (may a swipe from here towards that side start a swap). Nets, slime, the keyhole, crates, pies, bats
// and black holes take their effect on moves only through these flags.
#pragma once

#include "level/boardmodel.hpp"

namespace wf {

// Recomputes the eight flags of every cell from the cells' obstacle fields and returns the last cell, in cell
// order, that holds the keyhole (0 when none). The cell's own crate, pie, bat or hole is not tested: those
// pieces take no touches, so no swipe starts on them.
int setswipeflags(BoardCells& board);

}  // namespace wf
