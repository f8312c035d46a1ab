// Where the owl may land: the level's landing rule over the cells that are open for it at that moment.
#pragma once

#include <vector>

#include "level/levelstate.hpp"

namespace wf {

// The cells the owl chooses its landing among, in cell order: the open cells that are not excluded and,
// while the included set is active, are included; failing that the open cells that are not excluded;
// failing that every open cell. Empty only when no cell is open.
std::vector<int> owllandingcells(const std::vector<int>& open, const CellSet& exclude,
                                 const CellSet& include);

}  // namespace wf
