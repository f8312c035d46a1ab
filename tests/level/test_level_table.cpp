// The level table and what the modes make of it: scaling, the pest and dynamite rules, the record checker
// (which every shipped record must pass in every mode) and the board pictures the records are drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/game.hpp"
#include "level/levelcheck.hpp"
#include "level/levelpicture.hpp"
#include "level/levels.hpp"
#include "level/modescale.hpp"

namespace wf {
namespace {

// The cases pin these factors for modes 1 to 5: moves 1.2, 1.15, 1, 0.9, 0.85; seconds no limit,
// no limit, 1, 0.9, 0.85; points 0.8, 0.85, 1, 1.1, 1.15. So 50 moves in mode 2 come to 57.5 and
// become 57. A limit of -1 means none and stays -1, and an unknown or empty mode leaves the value
// as it is.
TEST(ModeScaling, ScalesEachLimitByTheModeAndRoundsDown) {
    enum Limit { moves, seconds, points };
    struct Case {
        const char* mode;
        Limit limit;
        int value, expect;
    };
    // 100 moves in mode 2 must give exactly 115. 1.15 has no exact binary form, and 100 * 1.15 in
    // double comes out just under 115, which would round down to 114.
    const Case cases[] = {
        {"1", moves, 50, 60},     {"2", moves, 50, 57},     {"3", moves, 50, 50},     {"4", moves, 50, 45},
        {"5", moves, 50, 42},     {"2", moves, 100, 115},   {"1", seconds, 200, -1},  {"2", seconds, 200, -1},
        {"3", seconds, 200, 200}, {"4", seconds, 200, 180}, {"5", seconds, 200, 170}, {"1", points, 500, 400},
        {"2", points, 500, 425},  {"3", points, 500, 500},  {"4", points, 500, 550},  {"5", points, 500, 575},
        {"1", moves, -1, -1},     {"5", seconds, -1, -1},   {"4", points, -1, -1},    {"9", moves, 50, 50},
        {"9", seconds, 200, 200}, {"", points, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode \"" << c.mode << "\" limit " << c.limit << " value " << c.value);
        const int got = c.limit == moves     ? scaledMoves(c.mode, c.value)
                        : c.limit == seconds ? scaledExpires(c.mode, c.value)
                                             : scaledScorecap(c.mode, c.value);
        EXPECT_EQ(got, c.expect);
    }
}

TEST(ModeScaling, LabelsDynamiteRangeAndSlimeCountByMode) {
    struct Case {
        const char* mode;
        const char* label;
        bool bombs;
        std::optional<LevelSize> bombrange;
        std::optional<int> maxfreeze;
    };
    // Modes 1 and 2 drop the dynamite and so get no range. For modes 1 to 5 maxfreeze is the mode
    // number less one; the 0 of mode 1 is a value that was set, unlike the nullopt of an unknown
    // mode.
    const Case cases[] = {
        {"1", "Relax", false, std::nullopt, 0},
        {"2", "Easy", false, std::nullopt, 1},
        {"3", "Medium", true, LevelSize{100, 180}, 2},
        {"4", "Hard", true, LevelSize{80, 140}, 3},
        {"5", "Expert", true, LevelSize{60, 120}, 4},
        {"6", "Easy", true, std::nullopt, std::nullopt},  // unknown: nothing changes, the label stays "Easy"
    };
    LevelRecord record;
    record.id = "1";
    // The record needs dynamite of its own, or its removal in modes 1 and 2 would not show.
    record.bomb = {5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ModeLevel played = playedIn(record, c.mode);
        EXPECT_EQ(played.levelmodelabel, c.label);
        EXPECT_EQ(played.bomb.empty(), !c.bombs);
        EXPECT_EQ(played.bombrange, c.bombrange);
        EXPECT_EQ(played.maxfreeze, c.maxfreeze);
    }
}

TEST(ModeScaling, PestStaysOnlyInExpertWhereItTakesTheTimeLimitAndScoreGoal) {
    LevelRecord record;
    record.pest = PestSetup{40, 3, 30};
    record.movesleft = 40;
    record.expires = 200;
    record.scorecap = 20000;
    struct Case {
        const char* mode;
        bool pest;
        int movesleft, expires, scorecap;
    };
    // Outside mode 5 the pest goes and the time limit goes with it, even in modes 3 and 4, which
    // otherwise keep a scaled one. In mode 5 the pest stays, and the time limit and score goal
    // become -1. Moves scale as usual: 40 * 0.85 is 34.
    const Case cases[] = {
        {"1", false, 48, -1, 16000}, {"2", false, 46, -1, 17000}, {"3", false, 40, -1, 20000},
        {"4", false, 36, -1, 22000}, {"5", true, 34, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ModeLevel played = playedIn(record, c.mode);
        EXPECT_EQ(played.pest.present(), c.pest);
        EXPECT_EQ(played.movesleft, c.movesleft);
        EXPECT_EQ(played.expires, c.expires);
        EXPECT_EQ(played.scorecap, c.scorecap);
    }
}

TEST(ModeScaling, RelaxMakesOnlyTheHolesOnTheOuterRing) {
    LevelRecord record;
    // On the 9 by 11 board 1 and 99 are corners and 22 is the top of the second column, so they
    // lie on the ring. 13 is the second cell of the second column, just inside the ring, and drops
    // out in mode 1 along with 50.
    record.blackhole = {1, 50, 99, 13, 22};
    EXPECT_EQ(playedIn(record, "1").blackhole, (std::vector<int>{1, 99, 22}));
    EXPECT_EQ(playedIn(record, "2").blackhole, record.blackhole);
}

TEST(ModeScaling, MysteryItemsFollowTheLevelsObstaclesAndTheMode) {
    LevelRecord plain;
    LevelRecord busy;
    busy.jelly = {{4, 1}};
    busy.lock = {7};
    busy.worm = {9};
    LevelRecord crates;
    crates.twirl = {3};
    using Items = std::vector<std::string>;
    // The list is compared in order. A level without obstacles gets four items, and modes 3 and 5
    // add BOMB at the end. CRATE comes with more than crates: busy has no twirl cell and still
    // gets it.
    EXPECT_EQ(mysteryitems(plain, "2"), (Items{"1", "L", "w", "PIE"}));
    EXPECT_EQ(mysteryitems(plain, "3"), (Items{"1", "L", "w", "PIE", "BOMB"}));
    EXPECT_EQ(mysteryitems(busy, "5"), (Items{"1", "L", "w", "PIE", "CRATE", "LOCK", "WORM", "BOMB"}));
    EXPECT_EQ(mysteryitems(crates, "1"), (Items{"1", "L", "w", "PIE", "CRATE"}));
}

// GoogleTest builds a new fixture for each test, so each has its own Game. table refers into game,
// and members are initialised in the order they are declared, so game has to stay above it.
class LevelTable : public testing::Test {
  protected:
    Game game{GamePaths{}};
    const levels& table = game.get<levels>();
};

TEST_F(LevelTable, HoldsSixtyLevelsAndRefusesNumbersOutsideThem) {
    ASSERT_EQ(table.count(), 60);
    // Level numbers start at 1. Comparing addresses proves that at() hands out the stored record
    // and not a copy. Numbers outside 1 to 60 give nullptr, so a caller must check before using
    // the result.
    EXPECT_EQ(table.at(1), &table.records().front());
    EXPECT_EQ(table.at(60), &table.records().back());
    EXPECT_EQ(table.at(0), nullptr);
    EXPECT_EQ(table.at(61), nullptr);
    EXPECT_EQ(table.at(-3), nullptr);
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(table.at(n)->id, std::to_string(n));
}

TEST_F(LevelTable, EveryRecordKeepsEveryRuleInEveryMode) {
    // The faults are gathered into one text, so a failing run prints the whole list and not just
    // the first.
    std::string report;
    for (const LevelFault& fault : checkLevels(table.records()))
        report += describe(fault) + "\n";
    EXPECT_EQ(report, "");
}

// Counts the cells with exactly this many layers, not at least this many. For level 2 the counts
// 22, 10 and 6 therefore add up to the 38 cells of its pulp list.
int pulpCells(const LevelRecord& r, int layers) {
    return static_cast<int>(std::count_if(r.jelly.begin(), r.jelly.end(),
                                          [&](const JellyCell& j) { return j.layers == layers; }));
}

TEST_F(LevelTable, FirstThreeLevelsFollowTheirOutline) {
    const LevelRecord& one = *table.at(1);
    EXPECT_EQ(one.blackhole.size(), 24u);
    EXPECT_TRUE(one.jelly.empty() && one.frozen.empty() && one.icing.empty() && one.key.keys.empty());
    EXPECT_EQ(one.movesleft, -1);
    EXPECT_EQ(one.expires, -1);
    EXPECT_EQ(one.scorecap, 10000);

    const LevelRecord& two = *table.at(2);
    EXPECT_EQ(two.blackhole.size(), 19u);
    EXPECT_EQ(two.jelly.size(), 38u);
    EXPECT_EQ(pulpCells(two, 1), 22);
    EXPECT_EQ(pulpCells(two, 2), 10);
    EXPECT_EQ(pulpCells(two, 3), 6);
    EXPECT_EQ(two.frozen.size(), 22u);
    EXPECT_EQ(two.movesleft, 55);
    EXPECT_EQ(two.expires, 300);
    EXPECT_EQ(two.scorecap, 40000);
    // 55 * 1.2 is 66, and 55 * 0.85 is 46.75, cut to 46. Mode 1 drops the time limit, while mode 5
    // makes it 300 * 0.85 = 255.
    EXPECT_EQ(playedIn(two, "1").movesleft, 66);
    EXPECT_EQ(playedIn(two, "1").expires, -1);
    EXPECT_EQ(playedIn(two, "5").movesleft, 46);
    EXPECT_EQ(playedIn(two, "5").expires, 255);

    const LevelRecord& three = *table.at(3);
    EXPECT_EQ(three.blackhole.size(), 32u);
    EXPECT_EQ(three.jelly.size(), 15u);
    EXPECT_EQ(pulpCells(three, 2), 15);
    EXPECT_EQ(three.icing.size(), 22u);
    EXPECT_EQ(three.key.keyholes, (std::vector<int>{89}));
    EXPECT_EQ(three.key.keys.size(), 11u);
    EXPECT_EQ(three.movesleft, 70);
    EXPECT_EQ(three.expires, 420);
    EXPECT_EQ(three.scorecap, 40000);

    for (const LevelRecord* r : {&one, &two, &three}) {
        EXPECT_EQ(r->boardsize, (LevelSize{9, 11}));
        EXPECT_EQ(r->tilesize, (LevelSize{34, 34}));
        EXPECT_TRUE(r->ing.empty() && r->twirl.empty() && r->mystery.empty() && r->worm.empty() &&
                    r->bear.empty());
        EXPECT_EQ(r->egg, 0);
        EXPECT_FALSE(r->parrot.present());
        EXPECT_TRUE(r->orb.orbs.empty() && r->orb.orbkey.empty());
    }
}

TEST_F(LevelTable, EachCreatureAndObstacleIsTaughtBeforeItIsMixedWithOthers) {
    // The level that first uses each thing uses it with at most one other newcomer, so it can teach it.
    using Has = std::function<bool(const LevelRecord&)>;
    // The probes read the record as stored, before playedIn changes it, so dynamite and the pest
    // count as used although some modes drop them.
    const std::pair<const char*, Has> things[] = {
        {"holes", [](const LevelRecord& r) { return !r.blackhole.empty(); }},
        {"pulp", [](const LevelRecord& r) { return !r.jelly.empty(); }},
        {"slime", [](const LevelRecord& r) { return !r.frozen.empty(); }},
        {"pies", [](const LevelRecord& r) { return !r.icing.empty(); }},
        {"keys", [](const LevelRecord& r) { return !r.key.keys.empty(); }},
        {"cats", [](const LevelRecord& r) { return !r.ing.empty(); }},
        {"crates", [](const LevelRecord& r) { return !r.twirl.empty(); }},
        {"nets", [](const LevelRecord& r) { return !r.lock.empty(); }},
        {"flasks", [](const LevelRecord& r) { return !r.mystery.empty(); }},
        {"eggs", [](const LevelRecord& r) { return r.egg > 0; }},
        {"bats", [](const LevelRecord& r) { return !r.worm.empty(); }},
        {"eye balls", [](const LevelRecord& r) { return !r.bear.empty(); }},
        {"dynamite", [](const LevelRecord& r) { return !r.bomb.empty(); }},
        {"owl", [](const LevelRecord& r) { return r.parrot.present(); }},
        {"orbs", [](const LevelRecord& r) { return !r.orb.orbkey.empty(); }},
        {"crawler", [](const LevelRecord& r) { return r.crawler.present(); }},
        {"pest", [](const LevelRecord& r) { return r.pest.present(); }},
    };
    std::vector<int> firstUse;
    for (const auto& [name, has] : things) {
        // 0 stands for not found, since level numbers start at 1, and the search loop ends as soon
        // as it changes. An unused thing is reported and still stored as 0, which matches no level
        // in the count below.
        int first = 0;
        for (int n = 1; n <= table.count() && first == 0; ++n)
            if (has(*table.at(n))) first = n;
        EXPECT_NE(first, 0) << name << " is never used";
        firstUse.push_back(first);
    }
    // Starts at 4 because the opening levels may bring in more: level 2 has both pulp and slime,
    // which level 1 lacks. From here on one newcomer per level is the limit.
    for (int n = 4; n <= table.count(); ++n) {
        const int newcomers = static_cast<int>(std::count(firstUse.begin(), firstUse.end(), n));
        EXPECT_LE(newcomers, 1) << "level " << n << " brings in " << newcomers << " new things at once";
    }
    // Everything has come in by the middle of the table, leaving the second half for mixing.
    EXPECT_LE(*std::max_element(firstUse.begin(), firstUse.end()), 30);
}

// A small record that keeps every rule, for breaking one rule at a time.
LevelRecord soundRecord() {
    // Apart from the net on the eye ball, the things stand on cells of their own, so a test can
    // add one piece and break just the rule it means to break. A second clash here could be
    // reported in place of the one under test.
    LevelRecord r;
    r.id = "7";
    // 11, 22, 44, 66 and 77 would lie over the values of the Score Cap, Bone frame and Orb boxes.
    r.blackhole = {1, 11, 22, 44, 50, 66, 77};
    r.jelly = {{20, 2}};
    r.icing = {30};
    r.key = KeySetup{{40}, {41, 42}};
    r.mystery = {60, 61};
    r.egg = 1;
    r.bear = {70};
    r.lock = {70};  // a net may lie over an eye ball
    r.orb = OrbSetup{{80}, {81}};
    // The lowest factor, 0.85 in mode 5, still leaves 25 moves, well above the least allowed.
    r.movesleft = 30;
    r.scorecap = 5000;
    return r;
}

TEST(LevelCheck, NamesTheRuleABrokenRecordBreaks) {
    struct Case {
        const char* what;
        std::function<void(LevelRecord&)> breakIt;
        const char* mode;
        LevelRule rule;
    };
    // checkLevel reports one fault, the first in its order of rules, so a case must not break an
    // earlier rule than the one it names. The mode matters too: dynamite on hole 1 is refused even
    // in mode 1, which plays without dynamite, and since 1 lies on the ring it is still a hole
    // there.
    const Case cases[] = {
        {"caption", [](LevelRecord& r) { r.id = "x"; }, "3", LevelRule::fieldsPresent},
        {"board size",
         [](LevelRecord& r) {
             r.boardsize = {8, 11};
         },
         "3", LevelRule::fieldsPresent},
        {"owl without skips", [](LevelRecord& r) { r.parrot.start = 33; }, "3", LevelRule::fieldsPresent},
        {"half a pest",
         [](LevelRecord& r) {
             r.pest = PestSetup{33, 0, 20};
         },
         "3", LevelRule::fieldsPresent},
        {"a crawler without seconds",
         [](LevelRecord& r) {
             r.crawler = CrawlerSetup{33, 2, 0, {}};
         },
         "3", LevelRule::fieldsPresent},
        {"cells spared by no crawler", [](LevelRecord& r) { r.crawler.excluded = {34}; }, "3",
         LevelRule::fieldsPresent},
        {"a crawler sparing a cell off the board",
         [](LevelRecord& r) {
             // Cells run from 1 to 99, so 0 falls off one end of the board and the crate on 100
             // further down falls off the other.
             r.crawler = CrawlerSetup{33, 2, 15, {0}};
         },
         "3", LevelRule::cellsOnBoard},
        {"dynamite on a ring hole", [](LevelRecord& r) { r.bomb = {1}; }, "1", LevelRule::noObstacleOnHole},
        {"pest and crawler on one candy",
         [](LevelRecord& r) {
             r.pest = PestSetup{33, 2, 20};
             r.crawler = CrawlerSetup{33, 2, 15, {}};
         },
         "5", LevelRule::onePiecePerCell},
        {"dynamite on a flask", [](LevelRecord& r) { r.bomb = {60}; }, "3", LevelRule::attachmentsOnCandies},
        {"pest on a pie",
         [](LevelRecord& r) {
             r.pest = PestSetup{30, 2, 20};
         },
         "5", LevelRule::attachmentsOnCandies},
        {"crawler on the keyhole",
         [](LevelRecord& r) {
             r.crawler = CrawlerSetup{40, 2, 15, {}};
         },
         "2", LevelRule::attachmentsOnCandies},
        {"four pulp layers",
         [](LevelRecord& r) {
             r.jelly.push_back({21, 4});
         },
         "3", LevelRule::fieldsPresent},
        {"crate off the board", [](LevelRecord& r) { r.twirl = {100}; }, "3", LevelRule::cellsOnBoard},
        {"owl landing off the board",
         [](LevelRecord& r) {
             r.parrot = ParrotSetup{33, 2, {}, {0}};
         },
         "3", LevelRule::cellsOnBoard},
        {"pulp on a hole",
         [](LevelRecord& r) {
             // Mode 2 and not 1, since mode 1 turns hole 50 back into a cell.
             r.jelly.push_back({50, 1});
         },
         "2", LevelRule::noObstacleOnHole},
        {"slime on a ring hole", [](LevelRecord& r) { r.frozen = {1}; }, "1", LevelRule::noObstacleOnHole},
        {"pulp boxed in by holes",
         [](LevelRecord& r) {
             // Cell 25 (column 3, row 3): holes left, right and below it, and one live cell above.
             r.blackhole.insert(r.blackhole.end(), {14, 36, 24, 27});
             // 14, 36 and 24 are the left, right and lower neighbours, and 27 closes the column
             // two cells above. That leaves a row of one and a column of two, 25 and 26, too short
             // for pulpWithinRuns.
             r.jelly.push_back({25, 1});
         },
         "3", LevelRule::pulpWithinRuns},
        {"pulp against the edge is still reachable",
         [](LevelRecord& r) {
             // With holes at 1 and 11, cell 2 stands in an upright run from 2 to 10, long enough
             // for the pulp rule. Getting keysNeedKeyhole as the fault proves that the pulp
             // passed.
             r.blackhole.push_back(12);
             r.jelly.push_back({2, 1});  // column 1 runs the full height beside the hole
             r.key.keyholes.clear();     // so the first rule broken is a later one
         },
         "3", LevelRule::keysNeedKeyhole},
        {"crate and pie together", [](LevelRecord& r) { r.twirl = {30}; }, "3", LevelRule::onePiecePerCell},
        {"cell listed twice", [](LevelRecord& r) { r.icing.push_back(30); }, "3", LevelRule::onePiecePerCell},
        {"net and dynamite together", [](LevelRecord& r) { r.bomb = {70}; }, "3", LevelRule::onePiecePerCell},
        {"net on a pie", [](LevelRecord& r) { r.lock.push_back(30); }, "3", LevelRule::attachmentsOnCandies},
        {"key on a flask", [](LevelRecord& r) { r.key.keys.push_back(60); }, "3",
         LevelRule::attachmentsOnCandies},
        {"keys without keyhole", [](LevelRecord& r) { r.key.keyholes.clear(); }, "3",
         LevelRule::keysNeedKeyhole},
        {"keyhole without keys", [](LevelRecord& r) { r.key.keys.clear(); }, "3",
         LevelRule::keyholeNeedsKeys},
        {"owl on a pie",
         [](LevelRecord& r) {
             r.parrot = ParrotSetup{30, 2, {}, {}};
         },
         "3", LevelRule::attachmentsOnCandies},
        {"orbs without key", [](LevelRecord& r) { r.orb.orbkey.clear(); }, "3", LevelRule::oneOrbKey},
        {"two orb keys", [](LevelRecord& r) { r.orb.orbkey.push_back(82); }, "3", LevelRule::oneOrbKey},
        {"more eggs than flasks", [](LevelRecord& r) { r.egg = 3; }, "3", LevelRule::eggsWithinFlasks},
        {"no goal",
         [](LevelRecord& r) {
             // The sound record has other goals, such as its score cap, so it is replaced by an
             // empty one. Pies and a move limit do not count as goals.
             r = LevelRecord{};
             r.id = "7";
             r.icing = {30};
             r.movesleft = 20;
         },
         "3", LevelRule::goalInEveryMode},
        {"pest takes the only goal in expert",
         [](LevelRecord& r) {
             // In mode 5 the pest takes away the score goal of 9000 and does not count as a goal
             // itself, so none is left.
             r = LevelRecord{};
             r.id = "7";
             r.pest = PestSetup{33, 2, 20};
             r.scorecap = 9000;
         },
         "5", LevelRule::goalInEveryMode},
        {"moves scale below one", [](LevelRecord& r) { r.movesleft = 1; }, "5", LevelRule::limitsAtLeastOne},
        {"no moves at all", [](LevelRecord& r) { r.movesleft = 0; }, "3", LevelRule::limitsAtLeastOne},
    };
    // The last two cases reach 0 moves by different ways: 1 * 0.85 rounds down to 0 in mode 5, and
    // the other sets 0 outright. Unlike -1, which means no limit, 0 is a limit below one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelRecord record = soundRecord();
        // The untouched record is checked in the case's own mode first, so the fault found
        // afterwards can come from breakIt alone.
        ASSERT_FALSE(checkLevel(record, 7, c.mode).has_value());
        c.breakIt(record);
        const std::optional<LevelFault> fault = checkLevel(record, 7, c.mode);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(ruleName(fault->rule), ruleName(c.rule)) << describe(*fault);
        EXPECT_EQ(fault->level, 7);
        EXPECT_EQ(fault->mode, c.mode);
    }
}

TEST(LevelCheck, RefusesALiveTopRowCellOverTheValueOfAHudBoxInUse) {
    // The HUD's third row of boxes reaches down into the board's top row, which is drawn above it. The boxes
    // in use, and so the slots they take, change with the record and the mode.
    struct Case {
        const char* what;
        std::function<void(LevelRecord&)> change;
        const char* mode;
        const char* expect;  // nullptr: the record keeps the rule
    };
    // The inner lambda takes cell by value because it outlives the call that made it. Top-row
    // cells are the multiples of 11, so 44 is the top of column 4; erasing its hole makes it live
    // again and puts it over a HUD box.
    auto reopen = [](int cell) { return [cell](LevelRecord& r) { std::erase(r.blackhole, cell); }; };
    // Score, Score Cap, Cat; the pest and the time limit are dropped outside mode "5", where the pest takes
    // the score goal instead and leaves two boxes.
    auto pestLevel = [](LevelRecord& r) {
        // The empty record has no holes, so 11 and 22 are both live. In mode 3 Cat is the third
        // box and takes the third row of the first HUD column, and the fault names cell 11. In
        // mode 5 Score and Cat fill two rows, and nothing reaches the board.
        r = LevelRecord{};
        r.id = "7";
        r.pest = PestSetup{33, 2, 20};
        r.ing = {65};
        r.expires = 200;
        r.scorecap = 9000;
    };
    // The sound record shows nine boxes: Score, Moves Left, Score Cap; Dark Pulp, Net, Bone frame; Eye ball,
    // Candy, Orb.
    const Case cases[] = {
        {"the sound record", [](LevelRecord&) {}, "3", nullptr},
        {"column 1 under the Score Cap", reopen(11), "3",
         "level 7 in mode \"3\": HUD values in sight (cell 11 over the Score Cap box)"},
        {"column 2 under the Score Cap", reopen(22), "1",
         "level 7 in mode \"1\": HUD values in sight (cell 22 over the Score Cap box)"},
        {"column 4 under the Bone frame", reopen(44), "5",
         "level 7 in mode \"5\": HUD values in sight (cell 44 over the Bone frame box)"},
        {"column 6 under the Orb", reopen(66), "3",
         "level 7 in mode \"3\": HUD values in sight (cell 66 over the Orb box)"},
        {"column 7 under the Orb", reopen(77), "4",
         "level 7 in mode \"4\": HUD values in sight (cell 77 over the Orb box)"},
        {"columns 3 and 5 lie between boxes",
         [](LevelRecord& r) {
             std::erase(r.blackhole, 1);  // cell 33 and 55 are live already; the ring hole changes nothing
         },
         "3", nullptr},
        {"without orbs the third column ends in its second row",
         [](LevelRecord& r) {
             // Eight boxes are left, so the third HUD column holds Eye ball and Candy with nothing
             // below them, and 66 and 77 may be live.
             r.orb = OrbSetup{};
             std::erase(r.blackhole, 66);
             std::erase(r.blackhole, 77);
         },
         "3", nullptr},
        {"a pest level in medium", pestLevel, "3",
         "level 7 in mode \"3\": HUD values in sight (cell 11 over the Cat box)"},
        {"a pest level in expert", pestLevel, "5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelRecord record = soundRecord();
        c.change(record);
        const std::optional<LevelFault> fault = checkLevel(record, 7, c.mode);
        if (!c.expect) {
            // The streamed describe(*fault) is evaluated when the check fails and not on a pass,
            // so an empty optional is not read.
            EXPECT_FALSE(fault.has_value()) << describe(*fault);
            continue;
        }
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(describe(*fault), c.expect);
    }
}

TEST(LevelCheck, RelaxKeepsHolesOffTheRingAsCellsSoThingsMayStandThere) {
    LevelRecord record = soundRecord();
    record.twirl = {50};  // 50 is a hole only outside mode "1"
    // 50 is the sound record's one hole off the ring. Mode 1 makes it an ordinary cell that can
    // hold a crate, while in mode 2 the same crate stands on a hole.
    EXPECT_FALSE(checkLevel(record, 7, "1").has_value());
    const std::optional<LevelFault> fault = checkLevel(record, 7, "2");
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(describe(*fault), "level 7 in mode \"2\": no obstacle on a hole (crate on cell 50, a hole)");
}

TEST(LevelPicture, ReadsCellsBottomFirstUpEachColumnAndNamesBadLines) {
    LevelRecord record;
    // The size is columns, then rows. It has to be set before reading, because the picture's lines
    // and their widths are measured against it.
    record.boardsize = {3, 2};
    // The top line is the board's top row, while numbers run upward: 1 and 2 in the first column,
    // 3 and 4 in the second, 5 and 6 in the third. So # at the top left is cell 2 and O at the
    // bottom right is cell 5. Indentation and the blank lines at both ends are skipped, and an
    // empty result means success.
    EXPECT_EQ(readLevelPicture(R"(
        # . C   | . . 3
        k K O   | 1 . .
    )",
                               record),
              "");
    EXPECT_EQ(record.blackhole, (std::vector<int>{2}));
    EXPECT_EQ(record.twirl, (std::vector<int>{6}));
    EXPECT_EQ(record.key.keys, (std::vector<int>{1}));
    EXPECT_EQ(record.key.keyholes, (std::vector<int>{3}));
    EXPECT_EQ(record.parrot.start, 5);
    // The list follows cell numbers and not reading order: the 3 on the upper line belongs to cell
    // 6 and comes after the 1 on the lower line.
    EXPECT_EQ(record.jelly, (std::vector<JellyCell>{{1, 1}, {6, 3}}));

    struct Case {
        const char* picture;
        const char* error;
    };
    // Line numbers count from 1 at the top. A wrong number of lines or a pulp side on just some of
    // them concerns the whole picture, so those messages name no line.
    const Case cases[] = {
        {". . .", "the picture has 1 lines for 2 rows"},
        {". . .\n. . . .", "line 2: the board side has 4 cells"},
        {". . ?\n. . .", "line 1: unknown board symbol '?'"},
        {". . . | . 4 .\n. . . | . . .", "line 1: unknown pulp symbol '4'"},
        {". . . | . . .\n. . .", "only some lines have a pulp side"},
        {"O . .\n. . O", "line 2: a second 'O'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Reading writes into the record, so each case gets a fresh one; an O left from an earlier
        // picture could otherwise be taken for the first of two.
        LevelRecord r;
        r.boardsize = {3, 2};
        EXPECT_EQ(readLevelPicture(c.picture, r), c.error);
    }
}

}  // namespace
}  // namespace wf
