// The rules that judge a level, with no board on screen: what is left of each goal after a turn and whether
// the level is won, which voice group a goal check or a reshuffle says, and one step of the score roller.
// The board scene gathers the cells, the pulp layers and its counters into these records and acts on the
// answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/boardmodel.hpp"

namespace wf {

// The board as the goal check reads it: the cells, and per cell (entry n - 1 for cell n) its pulp layers,
// whether its piece is a crate, and whether it is an unopened flask hiding a candy egg.
struct GoalBoard {
    const BoardCells* cells = nullptr;
    std::vector<int> pulp;
    std::vector<bool> crate;
    std::vector<bool> eggflask;
};

// The counters of the level that the goals compare.
struct GoalState {
    bool hasscorecap = false;
    std::int64_t scorecap = -1;
    std::int64_t scorebuffer = 0;
    int keyholecount = 0;
    int parrotcount = 0;
    int orbcount = 0;
    int frozencount = 0;
};

// What is left: cats, pulp units (layers plus four per crate), nets, bats, eye balls, candies to find, and
// slimed cells or a crawler (counted only while `frozencount` is above 0); whether any cell is no black hole;
// and whether every goal is met.
struct GoalCount {
    int cats = 0, pulp = 0, nets = 0, bats = 0, eyeballs = 0, candies = 0, slime = 0;
    bool scoremet = false;
    bool livecell = false;
    bool won = false;
};

GoalCount countgoals(const GoalBoard& board, const GoalState& state);

// The voice group to say: "reshuffle" for any reason given, "outtro" once the level is completed, else with
// the banner switch "on" "one" for 3 or 4 cascaders and "two" for 5 or more; empty for nothing.
std::string voicegroup(const std::string& reason, const std::string& status, const std::string& bannerstate,
                       int cascaders);

// One step of the score roller: the shown score rises by share / of of the gap (40% in the board scene),
// rounded up, and never passes the earned score.
std::int64_t rollstep(std::int64_t score, std::int64_t scorebuffer, int share = 2, int of = 5);

}  // namespace wf
