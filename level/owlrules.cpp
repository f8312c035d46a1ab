/*
 * Narrows the owl's open cells by one reusable filter, loosening the conditions whenever nothing
 * is left.
 */
#include "level/owlrules.hpp"

namespace wf {

std::vector<int> owllandingcells(const std::vector<int>& open, const CellSet& exclude,
                                 const CellSet& include) {
    auto pick = [&open](auto keep) {
        std::vector<int> out;
        for (int cell : open)
            if (keep(cell)) out.push_back(cell);
        return out;
    };
    std::vector<int> choice = pick(
        [&](int cell) { return !exclude.contains(cell) && (!include.active || include.contains(cell)); });
    // With 3, 7 and 9 open, 3 excluded and 3 alone included, this gives 7 and 9.
    if (choice.empty()) choice = pick([&](int cell) { return !exclude.contains(cell); });
    if (choice.empty()) choice = open;
    return choice;
}

}  // namespace wf
