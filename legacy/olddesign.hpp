// How the superseded tables are written: as the table in use is (level/leveldesign.hpp). Shared by the three
// table files only.
#pragma once

#include <vector>

#include "legacy/oldlevels.hpp"
#include "level/leveldesign.hpp"

namespace wf::olddesign {

// The same form as the table in use.
using Design = LevelDesign;

std::vector<Design> copy2();
std::vector<Design> copy();
std::vector<Design> orig();

}  // namespace wf::olddesign
