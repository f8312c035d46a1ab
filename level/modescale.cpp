/*
 * Turns a level record into the values played in a chosen mode. The mode string selects a row of a
 * constant table, and that row's factor, together with a direction derived separately from the
 * mode, scales moves, time and score. `playedIn` gathers the scaled numbers first, then lets a
 * pest level override some of them and filters bombs and blackholes. A mode without a row leaves
 * the recorded numbers unscaled.
 */
#include "level/modescale.hpp"

#include <array>
#include <cmath>

#include "level/boardmodel.hpp"

namespace wf {

namespace {

// The factors carry no sign: `movesDirection` decides whether one adds or subtracts, so a new row
// needs a matching case there too.
constexpr std::array<ModeRule, 5> kModes{{
    {"1", "Relax", 0.2, false, std::nullopt, 0},
    {"2", "Easy", 0.15, false, std::nullopt, 1},
    {"3", "Medium", 0.0, true, LevelSize{100, 180}, 2},
    {"4", "Hard", 0.1, true, LevelSize{80, 140}, 3},
    {"5", "Expert", 0.15, true, LevelSize{60, 120}, 4},
}};

enum class Direction { up, same, down };

// Relax and Easy are generous, Medium plays the record as designed, Hard and Expert are strict: a generous
// mode gives more moves and asks fewer points, a strict one the other way round.
Direction movesDirection(std::string_view mode) {
    if (mode == "1" || mode == "2") return Direction::up;
    if (mode == "4" || mode == "5") return Direction::down;
    return Direction::same;
}

int scale(double factor, Direction direction, int value) {
    // -1 must skip the arithmetic: at Relax it would become floor(-1.2) = -2. Other values round
    // down, so 25 moves give 28 at Easy (28.75) and 22 at Hard (22.5).
    if (value == -1) return -1;
    const double m = value;
    switch (direction) {
        case Direction::up:
            return static_cast<int>(std::floor(m + factor * m));
        case Direction::down:
            return static_cast<int>(std::floor(m - factor * m));
        case Direction::same:
            break;
    }
    return value;
}

Direction opposite(Direction d) {
    return d == Direction::up ? Direction::down : d == Direction::down ? Direction::up : Direction::same;
}

}  // namespace

// The pointer refers to the static table, so it stays valid for the whole run; null means an
// unknown mode.
const ModeRule* modeRule(std::string_view mode) {
    for (const ModeRule& rule : kModes)
        if (rule.mode == mode) return &rule;
    return nullptr;
}

std::string_view modeLabel(std::string_view mode) {
    const ModeRule* rule = modeRule(mode);
    return rule ? rule->levelmodelabel : std::string_view("Easy");
}

int scaledMoves(std::string_view mode, int movesleft) {
    const ModeRule* rule = modeRule(mode);
    if (!rule) return movesleft;
    return scale(rule->factor, movesDirection(mode), movesleft);
}

int scaledExpires(std::string_view mode, int expires) {
    const ModeRule* rule = modeRule(mode);
    if (!rule) return expires;
    if (movesDirection(mode) == Direction::up) return -1;
    // Medium arrives here as well, but its factor of 0.0 leaves the time unchanged.
    return scale(rule->factor, Direction::down, expires);
}

int scaledScorecap(std::string_view mode, int scorecap) {
    const ModeRule* rule = modeRule(mode);
    if (!rule) return scorecap;
    // Points move against moves: a cap of 1001 becomes 800 at Relax and 1151 at Expert.
    return scale(rule->factor, opposite(movesDirection(mode)), scorecap);
}

ModeLevel playedIn(const LevelRecord& record, std::string_view mode) {
    ModeLevel played;
    const ModeRule* rule = modeRule(mode);
    played.levelmodelabel = modeLabel(mode);
    played.movesleft = scaledMoves(mode, record.movesleft);
    played.expires = scaledExpires(mode, record.expires);
    played.scorecap = scaledScorecap(mode, record.scorecap);
    played.pest = record.pest;
    // Has to follow the scaling, whose results it overwrites. Expert keeps the pest and drops the
    // score cap; the other known modes keep the cap and lose the pest.
    if (rule && record.pest.cell > 0) {
        played.expires = -1;
        if (mode == "5")
            played.scorecap = -1;
        else
            played.pest = PestSetup{};
    }
    if (!rule || rule->keepsBombs) played.bomb = record.bomb;
    if (rule) {
        played.bombrange = rule->bombrange;
        played.maxfreeze = rule->maxfreeze;
    }
    // Relax keeps just the blackholes on the outer ring; other modes take the full list, in
    // recorded order.
    for (int cell : record.blackhole)
        if (mode != "1" || isOuterRing(cell)) played.blackhole.push_back(cell);
    return played;
}

std::vector<std::string> mysteryitems(const LevelRecord& record, std::string_view mode) {
    std::vector<std::string> items{"1", "L", "w", "PIE"};
    if (!record.jelly.empty() || !record.twirl.empty()) items.emplace_back("CRATE");
    if (!record.lock.empty()) items.emplace_back("LOCK");
    if (!record.worm.empty()) items.emplace_back("WORM");
    // These are the modes whose table row has `keepsBombs` set, but they are spelled out here, so
    // a change to that flag must be repeated.
    if (mode == "3" || mode == "4" || mode == "5") items.emplace_back("BOMB");
    return items;
}

}  // namespace wf
