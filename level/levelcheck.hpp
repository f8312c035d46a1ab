// The constraints every designed level keeps, checked per game mode: a broken record is named with the mode
// and the rule it breaks, so a level designer sees at once what to mend.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/levelrecord.hpp"

namespace wf {

enum class LevelRule {
    fieldsPresent,         // caption, sizes, and the owl, pest and crawler given whole or not at all
    cellsOnBoard,          // every listed cell lies on the board
    noObstacleOnHole,      // nothing stands on or under a hole the mode makes
    pulpWithinRuns,        // pulp lies where a run of three can pass over it
    onePiecePerCell,       // at most one piece and one attachment per cell, no cell listed twice
    attachmentsOnCandies,  // nets, slime, keys, the orb key, owl, dynamite, pest and crawler sit on candies
    keysNeedKeyhole,       // key cells only with a keyhole
    keyholeNeedsKeys,      // a keyhole only with key cells
    oneOrbKey,             // orbs come with exactly one orb key
    eggsWithinFlasks,      // no more eggs than mystery flasks
    goalInEveryMode,       // something to achieve in every mode
    limitsAtLeastOne,      // every scaled move, time and score limit that exists is at least 1
    hudValuesInSight,      // no live cell of the top row lies over the value of a HUD box in use
};

std::string_view ruleName(LevelRule rule);

struct LevelFault {
    int level = 0;
    std::string mode;
    LevelRule rule = LevelRule::fieldsPresent;
    std::string detail;
};

// "level 7 in mode "1": no obstacle on a hole (crate on hole 45)".
std::string describe(const LevelFault& fault);

// The first rule that `record`, as level `number`, breaks when played in `mode`; nullopt when it keeps all.
std::optional<LevelFault> checkLevel(const LevelRecord& record, int number, std::string_view mode);

// Every record in each of the modes "1" to "5"; empty when the whole table is sound.
std::vector<LevelFault> checkLevels(const std::vector<LevelRecord>& records);

// The goals a mode leaves a record with, by their HUD names ("Score Cap", "Dark Pulp", "Cat", "Net", "Bat",
// "Bone frame", "Eye ball", "Candy", "Owl Skip", "Orb", "Slime").
std::vector<std::string_view> goalsIn(const LevelRecord& record, std::string_view mode);

}  // namespace wf
