// The objective panel that opens every level: its goal lines and its challenge lines (the time and move
// limits), worded from the level's counts after the mode scaling and the set-up. The wording is pure, so the
// numbering and the singular and plural endings are testable without drawing.
#pragma once

#include <string>
#include <vector>

#include "level/variant.hpp"

namespace wf {

struct GoalCounts {
    int scorecap = -1;  // -1: no score goal
    int jellynumber = 0;
    int cats = 0;
    int netcount = 0;
    int wormnumber = 0;
    int keycount = 0;
    int bearnumber = 0;
    int egg = 0;
    int parrotcount = 0;
    int orbcount = 0;
    int frozencount = 0;
    int expires = -1;    // -1: no time limit
    int movesleft = -1;  // -1: no move limit
};

struct ObjectiveLines {
    // The goal lines in order, each starting with its number. An empty entry is a line's place left empty.
    std::vector<std::string> goals;
    // The time and move limits, numbered from 1 again; empty when the level has neither.
    std::vector<std::string> challenge;
};

ObjectiveLines objectivelines(const GoalCounts& counts, const BoardVariant& variant);

}  // namespace wf
