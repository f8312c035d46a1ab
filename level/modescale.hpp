// What a game mode does to a level at its start: the mode's label, the factor its limits are scaled by,
// whether dynamite stays, the dynamite countdown range and how many cells the crawler slimes at once, and the
// pest rule. Pure functions of the record and the mode text ("1" to "5"); the board scene applies the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/levelrecord.hpp"

namespace wf {

struct ModeRule {
    std::string_view mode;
    std::string_view levelmodelabel;
    double factor;
    bool keepsBombs;
    std::optional<LevelSize> bombrange;  // lowest and highest countdown in seconds; unset leaves it as it was
    int maxfreeze;
};

// The rule of a mode text, or nullptr for a mode the game does not know.
const ModeRule* modeRule(std::string_view mode);

// The label shown for a mode; an unknown mode keeps "Easy".
std::string_view modeLabel(std::string_view mode);

// The limits scaled by the mode and rounded down; -1 (none) stays -1, an unknown mode scales nothing.
// Modes "1" and "2" never have a time limit.
int scaledMoves(std::string_view mode, int movesleft);
int scaledExpires(std::string_view mode, int expires);
int scaledScorecap(std::string_view mode, int scorecap);

// A record as one mode plays it.
struct ModeLevel {
    std::string_view levelmodelabel;
    int movesleft = -1;
    int expires = -1;
    int scorecap = -1;
    std::vector<int> bomb;               // empty where the mode drops dynamite
    PestSetup pest;                      // all 0 where the mode drops the pest
    std::optional<LevelSize> bombrange;  // unset: the board keeps the range it had
    std::optional<int> maxfreeze;        // unset: the board keeps the value it had
    std::vector<int> blackhole;          // the holes the mode makes (mode "1": those on the outer ring)
};

// The record's limits, dynamite, pest and holes as `mode` plays them. The pest rule follows the scaling: in
// modes "1" to "4" a pest level loses its pest and its time limit; in mode "5" it keeps the pest and has no
// time limit and no score goal. An unknown mode plays the record as it stands.
ModeLevel playedIn(const LevelRecord& record, std::string_view mode);

// The item codes a mystery flask may hold in `mode`: "1", "L", "w", "PIE", then "CRATE" with pulp or crates,
// "LOCK" with nets, "WORM" with bats and "BOMB" in modes "3" to "5". Dynamite draws from the fourth entry on,
// so the first four keep this order.
std::vector<std::string> mysteryitems(const LevelRecord& record, std::string_view mode);

}  // namespace wf
