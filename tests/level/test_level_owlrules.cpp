// The owl's landing rule: which open cells it chooses among, with the level's excluded and included sets.
#include <gtest/gtest.h>

#include <vector>

#include "level/owlrules.hpp"

namespace wf {
namespace {

CellSet cellset(std::vector<int> cells, bool active) {
    CellSet set;
    set.cells.insert(cells.begin(), cells.end());
    set.active = active;
    return set;
}

TEST(OwlLanding, PrefersIncludedCellsThenAnyNotExcludedThenAnyOpenCell) {
    struct Case {
        const char* what;
        std::vector<int> open;
        CellSet exclude, include;
        std::vector<int> expect;
    };
    const Case cases[] = {
        {"included and open", {3, 5, 8, 9}, cellset({}, false), cellset({5, 9, 40}, true), {5, 9}},
        {"an included cell that is excluded too",
         {3, 5, 8, 9},
         cellset({9}, false),
         cellset({5, 9}, true),
         {5}},
        // Level start marks the included set active for every owl level, even with no cells in it.
        {"an empty included list", {3, 5, 8}, cellset({5}, false), cellset({}, true), {3, 8}},
        {"every included cell taken", {3, 5, 8}, cellset({3}, false), cellset({40, 41}, true), {5, 8}},
        {"an inactive included set", {3, 5}, cellset({}, false), cellset({5}, false), {3, 5}},
        {"every open cell excluded", {3, 5}, cellset({3, 5}, false), cellset({3}, true), {3, 5}},
        {"no open cell at all", {}, cellset({3}, false), cellset({3}, true), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(owllandingcells(c.open, c.exclude, c.include), c.expect);
    }
}

}  // namespace
}  // namespace wf
