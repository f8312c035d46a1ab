/*
 * Judges a level from plain records and keeps nothing between calls. The goal count makes one pass
 * over the cells and joins its sums with the caller's counters into one verdict. The voice choice
 * and the score step work independently of it.
 */
#include "level/goalrules.hpp"

namespace wf {

GoalCount countgoals(const GoalBoard& board, const GoalState& state) {
    GoalCount out;
    out.scoremet = !state.hasscorecap || state.scorebuffer >= state.scorecap;
    const BoardCells& cells = *board.cells;
    for (int cell = 1; cell <= cells.count(); ++cell) {
        const BoardCell& c = cells[cell];
        // Cells count from 1, the per-cell vectors from 0; a vector that is short or empty adds
        // nothing for the cells it lacks.
        const auto i = static_cast<std::size_t>(cell - 1);
        if (c.eng != '\0') ++out.cats;
        if (i < board.pulp.size()) out.pulp += board.pulp[i];
        if (i < board.crate.size() && board.crate[i]) out.pulp += 4;
        if (c.islock != '\0') ++out.nets;
        if (c.isworm > 0) ++out.bats;
        if (c.isbear != '\0') ++out.eyeballs;
        if (c.isegg != '\0' || (i < board.eggflask.size() && board.eggflask[i])) ++out.candies;
        // With `frozencount` at 0, a crawler still on the board does not hold back the win.
        if (state.frozencount > 0 && (c.isfrozen > 0 || c.iscrawler > 0)) ++out.slime;
        if (!c.isBlackhole) out.livecell = true;
    }
    out.won = out.cats == 0 && out.pulp == 0 && out.scoremet && out.nets == 0 && out.bats == 0 &&
              state.keyholecount == 0 && out.eyeballs == 0 && out.candies == 0 && state.parrotcount == 0 &&
              state.orbcount == 0 && out.slime == 0;
    return out;
}

std::string voicegroup(const std::string& reason, const std::string& status, const std::string& bannerstate,
                       int cascaders) {
    if (!reason.empty()) return "reshuffle";
    if (status == "completed") return "outtro";
    if (bannerstate != "on") return {};
    if (cascaders >= 5) return "two";
    if (cascaders >= 3) return "one";
    return {};
}

std::int64_t rollstep(std::int64_t score, std::int64_t scorebuffer, int share, int of) {
    if (score >= scorebuffer) return scorebuffer;
    // Rounding up keeps the roller moving to the end: with 2 / 5 a gap of 1 gives (2 + 4) / 5 = 1,
    // where plain division would give 0 and stall.
    const std::int64_t gap = scorebuffer - score;
    // The ceiling in whole numbers: (share x gap + of - 1) / of.
    const std::int64_t next = score + (share * gap + of - 1) / of;
    return next >= scorebuffer ? scorebuffer : next;
}

}  // namespace wf
