/*
 * Holds the arithmetic behind countdown creatures and dynamites: where one may be placed, the
 * value it starts from and how its pictures follow the time left. The functions keep no state;
 * clocks and counts come in as arguments and chance comes from the Random passed in.
 */
#include "level/countdownrules.hpp"

#include <algorithm>

#include "app/game.hpp"

namespace wf {

bool isopencell(const BoardCell& c, bool dynamite, const std::vector<int>& floor) {
    if (c.isBlackhole || c.eng != '\0' || !kinds::isCandy(c.ctypeid) || c.special != specials::none)
        return false;
    if (c.ismystery != '\0' || c.iskey != '\0' || c.iskeyhole != '\0' || c.islock != '\0' || c.ispest != 0 ||
        c.isbear != '\0' || c.isegg != '\0' || c.isworm != 0 || dynamite || c.istwirl != '\0' ||
        c.isicing != '\0' || c.isorb != '\0' || c.isorbkey != '\0' || c.isparrot != '\0' ||
        c.iscrawler != 0 || c.isfrozen != 0)
        return false;
    // The floor list holds cell numbers, so c.index must be set for this exclusion to work.
    return std::find(floor.begin(), floor.end(), c.index) == floor.end();
}

int bombstart(bool hastimer, int secondsleft, LevelSize range, Random& random) {
    // A running timer below the upper bound passes on half its seconds, rounded up, so 21 gives
    // 11; 5 or less gives 5.
    if (hastimer && secondsleft < range.second) return secondsleft > 5 ? (secondsleft + 1) / 2 : 5;
    // Both ends are included: a range of 10 to 20 gives 9 plus a draw from 1 to 11.
    return range.first - 1 + random.random(range.second - range.first + 1);
}

BombDot bombdot(int value) {
    // Counting down, the dots cycle: 9 yellow, 8 green, 7 red, 6 yellow.
    switch (value % 3) {
        case 1:
            return BombDot::red;
        case 2:
            return BombDot::green;
        default:
            return BombDot::yellow;
    }
}

bool glowtoggles(int tenthsleft, int blinktenths, bool shown) {
    // With more than 10 seconds left the glow is dark for 1 second and lit for 0.3.
    if (tenthsleft > 100) return shown ? blinktenths >= 3 : blinktenths >= 10;
    if (tenthsleft > 50 && tenthsleft < 100) return blinktenths >= 5;
    if (tenthsleft < 50) return blinktenths >= 2;
    return false;
}

double pestfillheight(double cheight, int totaltenths, int tenthsleft) {
    if (totaltenths <= 0) return 0;
    // A height of 40 with 100 of 200 tenths left gives 40 * 100 / 200 - 5 = 15. Early on the 5
    // taken off makes the result negative, hence the floor at 0.
    const double h = cheight * (totaltenths - tenthsleft) / totaltenths - 5;
    return std::max(0.0, h);
}

std::vector<int> drawcells(const std::vector<int>& open, int count, Random& random) {
    std::vector<int> left = open;
    std::vector<int> out;
    // Capping at the number of open cells keeps the draw below from running on an empty list.
    const int n = std::min<int>(count, static_cast<int>(left.size()));
    // A cell drawn once is taken out of the draw: sliming it twice would count it twice in the Slime goal.
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(random.random(static_cast<int>(left.size())) - 1);
        out.push_back(left[at]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

}  // namespace wf
