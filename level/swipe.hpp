// How a finger's path on a piece becomes a move: the swipe is judged only on release, from the touch-down
// and release points; a path of at most 10 points along both axes is a tap, the longer axis gives the
// direction and a diagonal counts as vertical. Pure, so the judgement is testable without a board.
#pragma once

#include <optional>
#include <string_view>

#include "level/boardmodel.hpp"

namespace wf {

enum class SwipeDirection { left, right, down, up };

// "left", "right", "down" or "up".
std::string_view directionName(SwipeDirection direction);
// "horizontal" for left and right, "vertical" for down and up: the axis a linecandy of the move takes.
std::string_view axisName(SwipeDirection direction);

// The direction of a swipe from (downX, downY) to (upX, upY) in content points (y grows down the screen);
// nothing for a tap.
std::optional<SwipeDirection> judgeSwipe(double downX, double downY, double upX, double upY);

// The cell a swipe from `cell` towards `direction` swaps with: left - rows, right + rows, down - 1, up + 1.
int partnerCell(const BoardGrid& grid, int cell, SwipeDirection direction);

// The cell's swipe flag for that direction.
bool canSwipe(const BoardCell& cell, SwipeDirection direction);

}  // namespace wf
