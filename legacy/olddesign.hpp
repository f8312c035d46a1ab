// How the superseded tables are written: each record a board picture (symbols in level/levelpicture.hpp) and
// what a picture cannot show. Shared by the three table files only.
#pragma once

#include <vector>

#include "legacy/oldlevels.hpp"

namespace wf::olddesign {

struct Design {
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

std::vector<Design> copy2();
std::vector<Design> copy();
std::vector<Design> orig();

}  // namespace wf::olddesign
