/*
 * Judges a finger's path and names the cell it points at; the board is given as arguments and no
 * state is kept.
 */
#include "level/swipe.hpp"

#include <cmath>

namespace wf {

namespace {

// More than this many points along an axis makes a swipe.
constexpr double kThreshold = 10;

}  // namespace

std::string_view directionName(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::left:
            return "left";
        case SwipeDirection::right:
            return "right";
        case SwipeDirection::down:
            return "down";
        case SwipeDirection::up:
            break;
    }
    return "up";
}

std::string_view axisName(SwipeDirection direction) {
    return direction == SwipeDirection::left || direction == SwipeDirection::right ? "horizontal"
                                                                                   : "vertical";
}

std::optional<SwipeDirection> judgeSwipe(double downX, double downY, double upX, double upY) {
    const double dx = std::abs(upX - downX);
    const double dy = std::abs(upY - downY);
    // Both axes must stay within the limit for a tap: 10 across and 10 down is a tap, 11 across
    // and 0 down a swipe.
    if (dx <= kThreshold && dy <= kThreshold) return std::nullopt;
    if (dx > dy) return downX > upX ? SwipeDirection::left : SwipeDirection::right;
    // A finger that ends lower on the screen moves the piece down the board.
    return downY < upY ? SwipeDirection::down : SwipeDirection::up;
}

// Cells are numbered up each column: with 9 rows, cell 14 has 5, 23, 13 and 15 to its left, right,
// below and above. The result is not range checked. Up from 9 gives 10, the bottom of the next
// column, so the cell's swipe flag must be consulted as well.
int partnerCell(const BoardGrid& grid, int cell, SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::left:
            return cell - grid.rows;
        case SwipeDirection::right:
            return cell + grid.rows;
        case SwipeDirection::down:
            return cell - 1;
        case SwipeDirection::up:
            break;
    }
    return cell + 1;
}

bool canSwipe(const BoardCell& cell, SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::left:
            return cell.canswipe_left;
        case SwipeDirection::right:
            return cell.canswipe_right;
        case SwipeDirection::down:
            return cell.canswipe_down;
        case SwipeDirection::up:
            break;
    }
    return cell.canswipe_up;
}

}  // namespace wf
