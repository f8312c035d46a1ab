// The rules of the board's three countdowns, kept apart from their pictures so they run with no window: where
// a pest may hop and a crawler may slime, the dynamite's start value and the dot it shows, and the pest's
// glow blink. The pest counts in whole tenths of a second, so thirty seconds are exactly three hundred steps.
#pragma once

#include <vector>

#include "level/boardmodel.hpp"
#include "level/levelrecord.hpp"

namespace wf {

class Random;

// A cell a creature may move onto or slime: a live cell without a cat whose piece is a plain candy carrying
// nothing (no special, flask, key, keyhole, net, pest, eye ball, egg, bat, dynamite, crate, pie, orb, orb
// key, owl, crawler or slime). `dynamite` is true when the cell's candy carries one; `floor` holds the lowest
// live cell of every column on a level with cats (empty otherwise), where no creature may go.
bool isopencell(const BoardCell& cell, bool dynamite, const std::vector<int>& floor);

// The dynamite's first value in seconds: on a timed level whose seconds left are fewer than the range's
// top, half the seconds left rounded up when they are more than 5, else 5; otherwise a whole number drawn
// from the range, both ends included.
int bombstart(bool hastimer, int secondsleft, LevelSize range, Random& random);

// Which of the dynamite's three dots shows for a value.
enum class BombDot { red, green, yellow };
BombDot bombdot(int value);

// The pest's glow after one more tenth on its blink clock: whether it toggles now. `tenthsleft` is the
// countdown after this step; the glow stays on 3 tenths and off 10 above 10 s, flips every 5 tenths
// between 5 and 10 s and every 2 below 5 s.
bool glowtoggles(int tenthsleft, int blinktenths, bool shown);

// The pest's fill rises as its countdown runs: cheight x elapsed / total, less 5 points, never below 0.
double pestfillheight(double cheight, int totaltenths, int tenthsleft);

// `count` different cells drawn at random from `open` (all of them when there are fewer).
std::vector<int> drawcells(const std::vector<int>& open, int count, Random& random);

}  // namespace wf
