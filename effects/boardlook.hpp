// What the effects read of the board's geometry: the size of a piece and of a tile, and each cell's live ends
// for the row and column bars. The board scene's `BoardConfig` is one, so the scene hands its own record over
// and the effects build and test without a level.
#pragma once

#include <vector>

namespace wf {

// A cell's live ends: the highest and lowest live cell of its column, the leftmost and rightmost of its row;
// 0 where the column or row has none.
struct CellEdges {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    bool operator==(const CellEdges&) const = default;
};

struct BoardLook {
    double cwidth = 32, cheight = 32;  // piece image size: tile size - 2
    double width = 34, height = 34;    // tile size
    std::vector<CellEdges> edges;      // entry n - 1 for cell n
};

}  // namespace wf
