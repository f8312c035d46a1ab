// How a level table is written: each record a board picture (symbols in level/levelpicture.hpp) plus what a
// picture cannot show. Shared by the level table in use and the superseded ones.
#pragma once

#include <string>
#include <vector>

#include "level/levelrecord.hpp"

namespace wf {

struct LevelDesign {
    const char* board = nullptr;
    int movesleft = -1;
    int expires = -1;
    int scorecap = -1;
    int owlSkips = -1;
    std::vector<int> owlExcluded{};
    std::vector<int> owlIncluded{};
    int egg = 0;
    int pestHits = 0;
    int pestSeconds = 0;
    int crawlerHits = 0;
    int crawlerSeconds = 0;
    std::vector<int> crawlerExcluded{};
};

// The record level `number` is drawn as. A design whose picture does not read is a programming error, thrown
// as std::logic_error naming `where`.
LevelRecord buildDesignedRecord(const std::string& where, int number, const LevelDesign& design);

}  // namespace wf
