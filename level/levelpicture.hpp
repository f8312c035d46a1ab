// Level boards written as pictures: the designed levels draw each board as 11 lines of 9 symbols, top row
// first, optionally followed by "|" and the dark-pulp layers of the same cells. Reading a picture fills the
// cell lists of a level record; the counts, limits and creature settings stay with the record.
//
// Board symbols:                                   Pulp symbols:
//   .  candy          *  cat           B  bat        .  none
//   #  black hole     C  crate         E  eye ball   1, 2, 3  layers
//   N  netted candy   P  pie           M  mystery flask
//   S  slimed candy   K  keyhole       k  candy with a key
//   D  dynamite       O  owl's candy   o  orb        Q  orb key
//   X  pest's candy   W  crawler's candy
#pragma once

#include <string>
#include <string_view>

#include "level/levelrecord.hpp"

namespace wf {

// Fills `record`'s cell lists (holes, pulp, cats, crates, pies, nets, flasks, bats, keys, dynamite, eye
// balls, orbs, slime, and the start cells of the owl, pest and crawler) from `picture` on the record's board
// size, listing cells in cell order. Returns an empty string, or what is wrong and on which picture line.
std::string readLevelPicture(std::string_view picture, LevelRecord& record);

}  // namespace wf
