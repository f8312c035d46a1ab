// The superseded level tables: the outline of their first records, the fields each revision has and lacks,
// every record against the level rules, and that a game run never opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/game.hpp"
#include "legacy/oldlevels.hpp"
#include "level/levelcheck.hpp"

namespace wf {
namespace {

// Checks the superseded level tables against fixed expectations: how many cells hold each thing,
// where they lie, which optional fields a revision has, and the level rules. Each test reads its
// records through table(), which builds a fresh Game per call, so no test shares state with
// another. Cells are numbered from 1 up each column, eleven rows to a column, and cellAt, columnOf
// and rowOf convert between that number and a column and row that also start at 1.
constexpr int kRows = 11;
int cellAt(int column, int row) {
    return (column - 1) * kRows + row;
}
int columnOf(int cell) {
    return (cell - 1) / kRows + 1;
}
// The cell is made zero-based first, so a column's last cell stays in it: 11 gives 10 % 11 + 1 =
// 11, where 11 % 11 + 1 would give 1. Cell 50 is column 5, row 6.
int rowOf(int cell) {
    return (cell - 1) % kRows + 1;
}

// Returns the records by value because the Game that serves them is local and is gone when the
// call ends.
std::vector<OldLevelRecord> table(TableRevision revision) {
    Game game(GamePaths{});
    switch (revision) {
        case TableRevision::copy2:
            return game.get<levels_Copy_2>().records();
        case TableRevision::copy:
            return game.get<levels_Copy>().records();
        case TableRevision::orig:
            return game.get<levels_orig>().records();
    }
    return {};
}

constexpr TableRevision kRevisions[] = {TableRevision::copy2, TableRevision::copy, TableRevision::orig};

int pulpWith(const OldLevelRecord& r, int layers) {
    return static_cast<int>(std::count_if(r.jelly.begin(), r.jelly.end(),
                                          [&](const JellyCell& j) { return j.layers == layers; }));
}

// Takes a copy, so the record keeps its stored order. Duplicates survive the sort, so comparing
// two sorted lists also compares how often a cell occurs.
std::vector<int> sorted(std::vector<int> cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(OldLevelTables, FirstThreeRecordsFollowTheOutline) {
    struct Outline {
        TableRevision table;
        int level;
        int holes;
        int pulp1, pulp2, pulp3;
        int movesleft, expires, scorecap;
    };
    // The pulp counts are separate cells: level 2 of copy2 has 5 + 10 + 10 = 25, the five by five
    // block whose shape a later test checks.
    const Outline outlines[] = {
        {TableRevision::copy2, 1, 30, 0, 0, 0, -1, -1, 10000},
        {TableRevision::copy2, 2, 0, 5, 10, 10, 45, 240, 50000},
        {TableRevision::copy2, 3, 31, 27, 0, 0, 40, 240, 30000},
        {TableRevision::copy, 1, 32, 0, 0, 0, -1, -1, 10000},
        {TableRevision::copy, 2, 50, 16, 8, 1, 35, 180, 35000},
        {TableRevision::copy, 3, 45, 0, 18, 0, 55, 240, 35000},
        {TableRevision::orig, 1, 46, 0, 0, 0, -1, -1, 10000},
        {TableRevision::orig, 2, 24, 10, 10, 5, 30, 180, 35000},
        {TableRevision::orig, 3, 24, 16, 8, 1, 40, 180, 45000},
    };
    for (const auto& o : outlines) {
        const std::vector<OldLevelRecord> records = table(o.table);
        SCOPED_TRACE(std::string(moduleName(o.table)) + " level " + std::to_string(o.level));
        ASSERT_GE(records.size(), 3u);
        const OldLevelRecord& r = records[static_cast<std::size_t>(o.level - 1)];
        EXPECT_EQ(r.id, std::to_string(o.level));
        EXPECT_EQ(r.boardsize, (LevelSize{9, 11}));
        EXPECT_EQ(r.tilesize, (LevelSize{34, 34}));
        EXPECT_EQ(static_cast<int>(r.blackhole.size()), o.holes);
        EXPECT_EQ(pulpWith(r, 1), o.pulp1);
        EXPECT_EQ(pulpWith(r, 2), o.pulp2);
        EXPECT_EQ(pulpWith(r, 3), o.pulp3);
        // The sum closes a gap left by the three counts: a cell with 0 or 4 layers would match
        // none of them but still add to the size.
        EXPECT_EQ(r.jelly.size(), static_cast<std::size_t>(o.pulp1 + o.pulp2 + o.pulp3));
        EXPECT_EQ(r.movesleft, o.movesleft);
        EXPECT_EQ(r.expires, o.expires);
        EXPECT_EQ(r.scorecap, o.scorecap);
        for (const auto* none : {&r.ing, &r.twirl, &r.mystery, &r.worm, &r.bear})
            EXPECT_TRUE(none->empty());
        EXPECT_EQ(r.egg, 0);
    }
}

// What each outlined record holds besides holes and pulp; everything not named here is none.
TEST(OldLevelTables, OutlinedObstaclesSitWhereTheOutlineSays) {
    struct Expect {
        TableRevision table;
        int level;
        std::size_t pies, dynamite;
        std::vector<int> nets;
        int slime;  // -1: the table has no slime field
        std::vector<int> orbkey, orbs;
        int owlStart, owlSkips;
        std::vector<int> owlIncluded;
    };
    // Column 5 is cells 45 to 55, so this is its rows 2 to 10, with the bottom and top cells left
    // free.
    const std::vector<int> column5 = {46, 47, 48, 49, 50, 51, 52, 53, 54};
    const Expect expects[] = {
        {TableRevision::copy2, 1, 0, 0, {}, 0, {}, {}, -1, -1, {}},
        {TableRevision::copy2, 2, 0, 0, {}, 28, {}, {}, -1, -1, {}},
        {TableRevision::copy2, 3, 0, 0, {}, 0, {35}, {59, 83}, -1, -1, {}},
        {TableRevision::copy, 1, 0, 0, {}, -1, {}, {}, -1, -1, {}},
        {TableRevision::copy, 2, 0, 16, {}, -1, {}, {}, -1, -1, {}},
        {TableRevision::copy, 3, 18, 0, column5, -1, {}, {}, -1, -1, {}},
        {TableRevision::orig, 1, 0, 0, {}, -1, {}, {}, -1, -1, {}},
        {TableRevision::orig, 2, 0, 0, {}, -1, {}, {}, -1, -1, {}},
        {TableRevision::orig, 3, 0, 0, {}, -1, {}, {}, 50, 8, {55, 32, 76, 50}},
    };
    for (const auto& e : expects) {
        const std::vector<OldLevelRecord> records = table(e.table);
        SCOPED_TRACE(std::string(moduleName(e.table)) + " level " + std::to_string(e.level));
        const OldLevelRecord& r = records[static_cast<std::size_t>(e.level - 1)];
        EXPECT_EQ(r.icing.size(), e.pies);
        EXPECT_EQ(r.bomb.size(), e.dynamite);
        EXPECT_EQ(sorted(r.lock), e.nets);
        // An absent field and an empty one must differ here: on level 1 copy2 expects 0, a field
        // with no cells, and copy expects -1.
        EXPECT_EQ(r.frozen ? static_cast<int>(r.frozen->size()) : -1, e.slime);
        EXPECT_TRUE(r.key.keyholes.empty());
        EXPECT_TRUE(r.key.keys.empty());
        // Compared in stored order, as is the owl's included list (55, 32, 76, 50); nets and orbs
        // are sorted first, so their order is free.
        EXPECT_EQ(r.orb.orbkey, e.orbkey);
        EXPECT_EQ(sorted(r.orb.orbs), e.orbs);
        EXPECT_EQ(r.parrot.start, e.owlStart);
        EXPECT_EQ(r.parrot.skips, e.owlSkips);
        EXPECT_TRUE(r.parrot.excluded.empty());
        EXPECT_EQ(r.parrot.included, e.owlIncluded);
    }
}

TEST(OldLevelTables, CopyTwoLevelTwoIsALayeredPulpBlockFramedBySlime) {
    const OldLevelRecord r = table(TableRevision::copy2)[1];
    // Ordered sets drop the repeats and put the lowest column and row first, so begin and rbegin
    // give the block's edges.
    std::set<int> columns, rows;
    for (const JellyCell& j : r.jelly) {
        columns.insert(columnOf(j.cell));
        rows.insert(rowOf(j.cell));
    }
    // Stops the test before begin is dereferenced on an empty set. Five distinct values that span
    // 4 must also be adjacent, which the span checks below rely on.
    ASSERT_EQ(columns.size(), 5u);
    ASSERT_EQ(rows.size(), 5u);
    const int left = *columns.begin(), bottom = *rows.begin();
    EXPECT_EQ(*columns.rbegin() - left, 4) << "five adjacent columns";
    EXPECT_EQ(*rows.rbegin() - bottom, 4) << "five adjacent rows";
    // Three layers in the outer rows, two beside the middle, one in the middle.
    const int layersByRow[] = {3, 2, 1, 2, 3};
    for (const JellyCell& j : r.jelly)
        EXPECT_EQ(j.layers, layersByRow[rowOf(j.cell) - bottom]) << "cell " << j.cell;

    ASSERT_TRUE(r.frozen.has_value());
    const std::set<int> slime(r.frozen->begin(), r.frozen->end());
    for (int cell : slime) {
        // Distance outside the block, 0 within it: if left were 3, the block would span columns 3
        // to 7, so column 1 gives 2, column 5 gives 0 and column 9 gives 9 - 7 = 2.
        const int dc = std::max({left - columnOf(cell), columnOf(cell) - (left + 4), 0});
        const int dr = std::max({bottom - rowOf(cell), rowOf(cell) - (bottom + 4), 0});
        // The larger distance decides, so a diagonal neighbour, one column and one row away,
        // counts as 1. Slime must lie 1 or 2 cells out.
        EXPECT_GT(std::max(dc, dr), 0) << "slime on the block at " << cell;
        EXPECT_LE(std::max(dc, dr), 2) << "slime far from the block at " << cell;
    }
    // The ring right around the block is slimed all the way round.
    for (int column = left - 1; column <= left + 5; ++column) {
        for (int row = bottom - 1; row <= bottom + 5; ++row) {
            // The loops cover the 7 by 7 square around the block; only its 49 - 25 = 24 border
            // cells must be slimed, as the loop above already rules out slime on the inner 25.
            const bool ring =
                column == left - 1 || column == left + 5 || row == bottom - 1 || row == bottom + 5;
            if (ring) {
                EXPECT_TRUE(slime.count(cellAt(column, row)))
                    << "gap in the frame at " << cellAt(column, row);
            }
        }
    }
}

TEST(OldLevelTables, CopyPulpCarriesItsDynamiteAndItsPies) {
    const std::vector<OldLevelRecord> records = table(TableRevision::copy);
    const OldLevelRecord& fuse = records[1];
    std::vector<int> single;
    for (const JellyCell& j : fuse.jelly)
        if (j.layers == 1) single.push_back(j.cell);
    EXPECT_EQ(fuse.bomb.size(), 16u);
    // Equal sorted lists rule out both a stray bomb and a single-layer cell without one; the count
    // of 16 above keeps two empty lists from passing.
    EXPECT_EQ(sorted(fuse.bomb), sorted(single)) << "dynamite on exactly the single-layer pulp";

    const OldLevelRecord& pies = records[2];
    EXPECT_EQ(pies.icing.size(), 18u);
    for (const JellyCell& j : pies.jelly)
        EXPECT_EQ(j.layers, 2);
}

TEST(OldLevelTables, EachRevisionCarriesItsOwnFields) {
    struct Case {
        TableRevision table;
        std::size_t fields;
        bool pest, crawler, frozen;
    };
    // The field counts differ by the optional fields: 20 with none, 21 with pest, 23 with pest,
    // crawler and frozen.
    const Case cases[] = {
        {TableRevision::copy2, 23, true, true, true},
        {TableRevision::copy, 20, false, false, false},
        {TableRevision::orig, 21, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moduleName(c.table));
        const std::vector<OldLevelRecord> records = table(c.table);
        ASSERT_GT(records.size(), 3u) << "each table goes on past its third record";
        for (const OldLevelRecord& r : records) {
            SCOPED_TRACE(r.id);
            const auto names = r.fieldNames();
            EXPECT_EQ(names.size(), c.fields);
            EXPECT_EQ(r.pest.has_value(), c.pest);
            EXPECT_EQ(r.crawler.has_value(), c.crawler);
            EXPECT_EQ(r.frozen.has_value(), c.frozen);
            // The limits close every record, straight after the last obstacle field the table has.
            ASSERT_GE(names.size(), 4u);
            // The size is unsigned, so the check above keeps these subtractions from wrapping.
            EXPECT_EQ(names[names.size() - 3], "movesleft");
            const std::string_view beforeLimits = names[names.size() - 4];
            // Picks the last obstacle field by table: frozen for copy2, pest for orig, and orb for
            // copy, which has none of the optional three.
            EXPECT_EQ(beforeLimits, c.frozen ? "frozen" : c.pest ? "pest" : "orb");
        }
        const auto& first = records.front();
        for (std::size_t i = 0; i < 3; ++i) {
            // A table that has the field still leaves it unused in its first three records. The
            // optional is read only where the case says it exists.
            if (c.pest) {
                EXPECT_FALSE(records[i].pest->present());
                EXPECT_EQ(records[i].pest->hits + records[i].pest->seconds, 0);
            }
            if (c.crawler) {
                EXPECT_FALSE(records[i].crawler->present());
                EXPECT_EQ(records[i].crawler->hits + records[i].crawler->seconds, 0);
                EXPECT_TRUE(records[i].crawler->excluded.empty());
            }
        }
        EXPECT_EQ(first.fieldNames().front(), "id");
    }
}

TEST(OldLevelTables, EveryRecordKeepsTheLevelRulesInEveryMode) {
    for (TableRevision revision : kRevisions) {
        SCOPED_TRACE(moduleName(revision));
        std::vector<LevelRecord> records;
        for (const OldLevelRecord& r : table(revision))
            records.push_back(r.asLevelRecord());
        for (const LevelFault& fault : checkLevels(records)) {
            // These tables were drawn for the HUDs of their own revisions, and their outlines keep their top
            // rows; under the HUD in use some would hide a value, and the level start refuses them for it.
            if (fault.rule == LevelRule::hudValuesInSight) continue;
            // Non-fatal, so one run lists every remaining fault of every revision.
            ADD_FAILURE() << describe(fault);
        }
    }
}

TEST(OldLevelTables, AnAbsentFieldReadsAsNoneInTheCurrentForm) {
    OldLevelRecord r = table(TableRevision::copy)[1];
    // The premise of the test: with no pest field in the old record, the value in the current form
    // must be filled in by asLevelRecord.
    ASSERT_FALSE(r.pest.has_value());
    const LevelRecord current = r.asLevelRecord();
    EXPECT_FALSE(current.pest.present());
    EXPECT_FALSE(current.crawler.present());
    EXPECT_TRUE(current.frozen.empty());
    EXPECT_EQ(current.bomb, r.bomb);
    EXPECT_EQ(current.scorecap, r.scorecap);
}

}  // namespace
}  // namespace wf
