#include "level/gravity.hpp"

#include "level/candyrules.hpp"

namespace wf {

int RefillPlan::newCandies() const {
    int n = 0;
    for (const RefillStep& step : steps)
        if (step.isNewCandy()) ++n;
    return n;
}

RefillPlan planrefill(const BoardCells& board) {
    const BoardGrid& g = board.grid;
    RefillPlan plan;
    plan.steps.reserve(static_cast<std::size_t>(g.count()));
    // Within one column, what the visit has made of each row so far: whether a piece stands there and whether
    // that piece is a cat. Sources lie above the visited cell and are emptied as their pieces drop.
    std::vector<unsigned char> occupied(static_cast<std::size_t>(g.rows) + 1);
    std::vector<unsigned char> cat(static_cast<std::size_t>(g.rows) + 1);
    for (int column = 1; column <= g.columns; ++column) {
        const int base = g.cellAt(column, 1) - 1;
        for (int row = 1; row <= g.rows; ++row) {
            const BoardCell& c = board[base + row];
            occupied[static_cast<std::size_t>(row)] = c.ctypeid != kinds::none;
            cat[static_cast<std::size_t>(row)] = c.eng != '\0';
        }
        for (int row = 1; row <= g.rows; ++row) {
            const int to = base + row;
            const auto r = static_cast<std::size_t>(row);
            if (occupied[r] || cat[r] || board[to].isBlackhole) continue;
            int fromRow = 0;
            for (int above = row + 1; above <= g.rows && fromRow == 0; ++above)
                if (occupied[static_cast<std::size_t>(above)] && !board[base + above].isBlackhole)
                    fromRow = above;
            if (fromRow != 0) {
                const auto f = static_cast<std::size_t>(fromRow);
                plan.steps.push_back(RefillStep{to, base + fromRow});
                cat[r] = cat[f];
                occupied[f] = 0;
                cat[f] = 0;
            } else {
                plan.steps.push_back(RefillStep{to, 0});
            }
            occupied[r] = 1;
        }
    }
    return plan;
}

void applyrefill(BoardCells& board, const RefillPlan& plan, Random& random) {
    for (const RefillStep& step : plan.steps) {
        BoardCell& to = board[step.to];
        // The piece's record falls with it; the cell's own flags (`currentmove`, the swipe flags) stay.
        if (!step.isNewCandy()) {
            to.travelling() = board[step.from].travelling();
            board[step.from].travelling() = {};
        } else {
            to.travelling() = {};
            drawkind(board, step.to, random, true);
        }
    }
}

}  // namespace wf
