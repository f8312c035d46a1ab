// The board scene on a headless game: level start and teardown, the objective panel and its play button, the
// level clock, the back key, the animation counter's holds across restarts, and swipes on the pieces. Virtual
// time only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/platform/platform.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/hud.hpp"
#include "level/level.hpp"
#include "level/levelcheck.hpp"
#include "level/levelexits.hpp"
#include "level/levels.hpp"
#include "level/revisions.hpp"
#include "tests/level/scenefixture.hpp"

namespace wf {
namespace {

TEST_F(LevelSceneTest, FreeTwiceInARowLeavesTheSameEmptyState) {
    ASSERT_TRUE(board().jumpstart("3", 2));
    advance(500);
    auto snapshot = [&] {
        const LevelStatus& s = board().getlevelstatus();
        std::vector<int> children;
        for (const auto& group : board().getlevelgroups())
            children.push_back(group ? group->numChildren() : -1);
        return std::make_tuple(s.status, s.levelmode, s.levelid, s.animationcount, s.jellynumber,
                               board().cells().count(), board().boardTick().running(), children,
                               engine().stage().numChildren(), board().returnboardconfig().mysteryitems,
                               board().returnboardconfig().bottom.size(),
                               platform_->state()["level"].is_null());
    };
    const std::uint64_t generation = board().generation();
    board().free();
    const auto once = snapshot();
    board().free();
    EXPECT_EQ(snapshot(), once);
    EXPECT_EQ(board().generation(), generation + 2);

    const LevelStatus& s = board().getlevelstatus();
    EXPECT_EQ(s.status, "");
    EXPECT_EQ(s.levelmodelabel, "Easy");
    EXPECT_EQ(board().getlevelgroups().size(), 25u);
    for (const auto& group : board().getlevelgroups())
        EXPECT_EQ(group->numChildren(), 0);
    EXPECT_TRUE(platform_->state()["level"].is_null());
    advance(1000);  // nothing left running acts on the freed board
    EXPECT_EQ(snapshot(), once);
}

// Storage lies below the level table, which hands itself over when it is made; every board scene makes it, so
// a completion in any of them unlocks the next level, and the last level unlocks none.
TEST_F(LevelSceneTest, EveryBoardSceneHandsStorageTheLevelTable) {
    for (const bool revision : {false, true}) {
        SCOPED_TRACE(revision ? "a revision" : "the board scene in use");
        game_.reset();
        game_ = std::make_unique<Game>(*platform_);
        gameconfig& config = game_->get<gameconfig>();
        ASSERT_EQ(config.HasNextLevel(1), std::nullopt) << "no table before a board scene is made";
        if (revision)
            game_->get<levelCopy2Scene>();
        else
            board();
        const int last = game_->get<levels>().count();
        EXPECT_EQ(config.HasNextLevel(1), 2);
        EXPECT_EQ(config.HasNextLevel(last - 1), last);
        EXPECT_EQ(config.HasNextLevel(last), std::nullopt);
    }
}

TEST_F(LevelSceneTest, BackKeyAndSettingsButtonOnTheObjectivePanelOpenTheOptions) {
    int opened = 0;
    game_->get<LevelExits>().options = [&](level& opener) {
        EXPECT_EQ(&opener, &board());
        ++opened;
        board().pausetime();
        board().getlevelstatus().status = "options";
    };
    int older = 0;
    engine::ListenerHandle olderKeys = engine().addKeyListener([&](const engine::KeyEvent& k) {
        older += k.phase == "up";
        return true;
    });

    ASSERT_TRUE(board().jumpstart("3", 1));
    advance(100);
    ASSERT_GT(board().objectivepanel()->numChildren(), 0);  // the panel is still coming down
    key("back");
    EXPECT_EQ(opened, 1);
    key("menu");  // the panel is open: the status is no longer "playing"
    EXPECT_EQ(opened, 1);
    board().getlevelstatus().status = "playing";
    board().resumetime();
    key("back");
    EXPECT_EQ(opened, 2);

    // The settings button is touchable under the panel too, while its group is above half alpha.
    board().getlevelstatus().status = "playing";
    tapAt(283, 69);
    EXPECT_EQ(opened, 3);
    board().getlevelstatus().status = "playing";
    board().settingsbutton()->alpha = 0.5;
    tapAt(283, 69);
    EXPECT_EQ(opened, 3);

    board().free();
    key("back");
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(older, 0);  // between levels the board still reports the key as handled
    olderKeys.remove();
}

TEST_F(LevelSceneTest, ALevelPastTheTableIsRefusedAndTheRunningLevelStays) {
    EXPECT_FALSE(board().jumpstart("3", game_->get<levels>().count() + 1));
    EXPECT_TRUE(platform_->state()["level"].is_null());
    ASSERT_TRUE(board().jumpstart("3", 1));
    const std::uint64_t generation = board().generation();
    EXPECT_FALSE(board().jumpstart("3", 0));
    EXPECT_FALSE(board().jumpstart("2", 61));
    EXPECT_EQ(board().generation(), generation);
    EXPECT_EQ(board().getlevelstatus().levelid, 1);
    EXPECT_EQ(board().getlevelstatus().status, "playing");
    EXPECT_EQ(board().cells().count(), 99);
}

TEST_F(LevelSceneTest, TheModeScalesTheLimitsAndAnUnknownModeScalesNothing) {
    struct Case {
        const char* mode;
        const char* label;
        int moves, expires, scorecap;
        int bombLow, bombHigh;  // the dynamite range after the start
    };
    // Level 2: 55 moves, 300 s, 40000 points. The range stays as the last strict mode set it.
    const Case cases[] = {
        {"7", "Easy", 55, 300, 40000, 30, 120},    {"1", "Relax", 66, -1, 32000, 30, 120},
        {"5", "Expert", 46, 255, 46000, 60, 120},  {"2", "Easy", 63, -1, 34000, 60, 120},
        {"3", "Medium", 55, 300, 40000, 100, 180}, {"x", "Easy", 55, 300, 40000, 100, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(board().jumpstart(c.mode, 2));
        const LevelStatus& s = board().getlevelstatus();
        EXPECT_EQ(s.levelmode, c.mode);
        EXPECT_EQ(s.levelmodelabel, c.label);
        EXPECT_EQ(board().currentlevel().movesleft, c.moves);
        EXPECT_EQ(board().currentlevel().expires, c.expires);
        EXPECT_EQ(board().currentlevel().scorecap, c.scorecap);
        EXPECT_EQ(s.hastimer, c.expires > -1);
        EXPECT_EQ(board().returnboardconfig().bombrange, (LevelSize{c.bombLow, c.bombHigh}));
        EXPECT_EQ(boxValue(HudBox::movesleft), std::to_string(c.moves));
        EXPECT_EQ(board().hudbox(HudBox::timeleft)->numChildren() > 0, c.expires > -1);
    }
}

TEST_F(LevelSceneTest, EveryLevelStartsWithoutARunOfThreeAndWithItsSetUpInPlace) {
    const levels& table = game_->get<levels>();
    for (const char* mode : {"1", "3", "5"}) {
        for (int id = 1; id <= table.count(); ++id) {
            SCOPED_TRACE(std::string("mode ") + mode + " level " + std::to_string(id));
            ASSERT_TRUE(board().jumpstart(mode, id));
            const LevelRecord& record = *table.at(id);
            const BoardCells& cells = board().cells();
            EXPECT_EQ(firstrunofthree(cells), 0);
            int holes = 0, slimed = 0, cats = 0, flasks = 0;
            for (int n = 1; n <= cells.count(); ++n) {
                const BoardCell& c = cells[n];
                holes += c.isBlackhole;
                slimed += c.isfrozen;
                cats += c.eng == 'a';
                flasks += c.ismystery == 'm';
                auto piece = board().pieceAt(n);
                ASSERT_TRUE(piece);
                const PieceFields& p = *findpiecefields(*piece);
                EXPECT_EQ(p.index, n);
                if (c.iskeyhole == '\0' && !c.isBlackhole) {
                    EXPECT_EQ(p.ctypeid, c.ctypeid) << n;
                }
                // No swipe leads into a hole, a net or slime.
                if (c.isBlackhole || c.islock || c.isfrozen) {
                    EXPECT_FALSE(c.has_left && cells[n - cells.grid.rows].canswipe_right) << n;
                    EXPECT_FALSE(c.has_down && cells[n - 1].canswipe_up) << n;
                }
                EXPECT_FALSE((c.islock || c.isfrozen) && piece->hasTouchListener()) << n;
            }
            int expectHoles = 0;
            for (int cell : record.blackhole)
                expectHoles += std::string(mode) != "1" || isOuterRing(cell);
            EXPECT_EQ(holes, expectHoles);
            EXPECT_EQ(slimed, static_cast<int>(record.frozen.size()));
            EXPECT_EQ(cats, static_cast<int>(record.ing.size()));
            EXPECT_EQ(flasks, static_cast<int>(record.mystery.size()));
            int pulp = 4 * static_cast<int>(record.twirl.size());
            for (const JellyCell& j : record.jelly)
                pulp += j.layers;
            EXPECT_EQ(board().getlevelstatus().jellynumber, pulp);
            EXPECT_EQ(board().getlevelstatus().netcount, static_cast<int>(record.lock.size()));
            EXPECT_EQ(board().getlevelstatus().keycount, static_cast<int>(record.key.keys.size()));
        }
    }
}

TEST_F(LevelSceneTest, ObjectivePanelListsTheGoalsAndLimitsOfATimedLevel) {
    ASSERT_TRUE(board().jumpstart("3", 2));
    advance(600);
    std::vector<std::string> texts;
    for (const auto& child : board().objectivepanel()->children())
        if (auto* t = dynamic_cast<const engine::Text*>(child.get())) texts.push_back(t->text());
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Medium Level - 2", "Objective", "1. Must score 40,000 points.",
                                        "2. Remove 60 dark pulps.", "3. Remove 22 slimed items.", "Challenge",
                                        "1. Time limit 00:05:00", "2. Limited to 55 swaps."}));
    EXPECT_EQ(boxValue(HudBox::pulp), "0 / 60");
    EXPECT_EQ(boxValue(HudBox::slime), "22");
    EXPECT_EQ(boxValue(HudBox::timeleft), "00:00");
}

TEST_F(LevelSceneTest, PlayButtonBringsTheBoardDownFadesTheHudInAndRunsTheClockToItsEnd) {
    ASSERT_TRUE(board().jumpstart("3", 2));
    engine::Group& boardgroup = *board().getlevelgroups()[4];
    engine::Group& hud = *board().getlevelgroups()[0];
    advance(600);
    EXPECT_EQ(boardgroup.y, -600);
    EXPECT_DOUBLE_EQ(hud.alpha, 0.01);
    tapAt(kPlayX, kPlayY);
    tapAt(kPlayX, kPlayY);  // a second touch during the exit does nothing
    advance(600);
    EXPECT_EQ(board().objectivepanel()->numChildren(), 0);
    advance(420);
    EXPECT_DOUBLE_EQ(boardgroup.y, 285);
    EXPECT_FALSE(board().levelClock().running());  // the clock waits for the HUD
    advance(520);
    EXPECT_DOUBLE_EQ(hud.alpha, 1);
    ASSERT_TRUE(board().levelClock().running());
    EXPECT_EQ(boxValue(HudBox::timeleft), "00:00");
    advance(1000);
    EXPECT_EQ(boxValue(HudBox::timeleft), "05:00");

    // The options panel holds the clock still; resuming goes on from where it stood.
    board().pausetime();
    advance(10000);
    EXPECT_EQ(boxValue(HudBox::timeleft), "05:00");
    board().resumetime();
    advance(1000);
    EXPECT_EQ(boxValue(HudBox::timeleft), "04:59");

    advance(289000);
    EXPECT_EQ(boxValue(HudBox::timeleft), "00:10");
    EXPECT_EQ(board().getlevelstatus().status, "playing");
    advance(9000);
    EXPECT_EQ(boxValue(HudBox::timeleft), "00:01");
    EXPECT_EQ(board().getlevelstatus().status, "playing");
    advance(1000);  // 301 ticks after the clock started
    EXPECT_EQ(boxValue(HudBox::timeleft), "Expired");
    EXPECT_EQ(board().getlevelstatus().status, "gameover");
    EXPECT_FALSE(board().levelClock().running());
    EXPECT_EQ(board().getlevelstatus().elapsed, 300);
}

TEST_F(LevelSceneTest, SwipesOnPiecesBecomeMovesOnlyWhereTheyMaySwap) {
    startAndPlay("3", 1);
    const BoardCells& cells = board().cells();
    // Level 1: cell 50 (column 5, row 6) has live neighbours on every side.
    ASSERT_TRUE(cells[50].canswipe_right && cells[50].canswipe_up);
    const engine::Point p = board().pieceAt(50)->localToContent();

    tapAt(p.x, p.y);
    EXPECT_FALSE(board().lastmove());
    swipe(p.x, p.y, p.x + 10, p.y - 10);
    EXPECT_FALSE(board().lastmove());

    swipe(p.x, p.y, p.x + 11, p.y + 4);
    ASSERT_TRUE(board().lastmove());
    EXPECT_EQ(board().lastmove()->cell, 50);
    EXPECT_EQ(board().lastmove()->partner, 61);
    EXPECT_EQ(board().getlevelstatus().lastdirection, "horizontal");
    EXPECT_TRUE(board().turn().swapping());
    advance(4000);  // the exchange, and the swap back or the cascade
    EXPECT_FALSE(board().turn().swapping());

    swipe(p.x, p.y, p.x - 20, p.y - 20);  // a diagonal is vertical: upwards on the screen
    EXPECT_EQ(board().lastmove()->partner, 51);
    EXPECT_EQ(board().getlevelstatus().lastdirection, "vertical");

    // Cell 2 lies beside the hole at cell 1: a swipe into the hole starts nothing.
    ASSERT_TRUE(cells[1].isBlackhole);
    const engine::Point q = at(2);
    swipe(q.x, q.y, q.x, q.y + 20);
    EXPECT_EQ(board().lastmove()->partner, 51);
}

TEST_F(LevelSceneTest, AHeldBoardIgnoresSwipesAndAHoldFromBeforeARestartIsIgnored) {
    startAndPlay("3", 1);
    const engine::Point p = at(50);
    AnimationHold hold = board().addanimation();
    swipe(p.x, p.y, p.x + 20, p.y);
    EXPECT_FALSE(board().lastmove());
    board().giveback(hold);
    swipe(p.x, p.y, p.x + 20, p.y);
    ASSERT_TRUE(board().lastmove());

    // An effect of the last level ends after the restart: the new level's holds still hold.
    AnimationHold old = board().ext_hold();
    ASSERT_TRUE(board().jumpstart("3", 1));
    EXPECT_EQ(board().getlevelstatus().animationcount, 0);
    AnimationHold fresh = board().addanimation();
    board().ext_release(old);
    EXPECT_EQ(board().getlevelstatus().animationcount, 1);
    board().giveback(fresh);
    board().giveback(fresh);
    board().ext_updateanimation(-1);
    EXPECT_EQ(board().getlevelstatus().animationcount, 0);
}

TEST_F(LevelSceneTest, StateShowsTheStatusAndEveryCell) {
    ASSERT_TRUE(board().jumpstart("1", 2));
    const engine::Json level = platform_->state()["level"];
    ASSERT_TRUE(level.is_object());
    EXPECT_EQ(level["status"], "playing");
    EXPECT_EQ(level["levelmodelabel"], "Relax");
    EXPECT_EQ(level["movesleft"], 66);
    EXPECT_EQ(level["expires"], -1);
    ASSERT_EQ(level["cells"].size(), 99u);
    int slimed = 0;
    for (std::size_t i = 0; i < 99; ++i) {
        const engine::Json& cell = level["cells"][i];
        EXPECT_EQ(cell["index"], static_cast<int>(i) + 1);
        const BoardCell& c = board().cells()[static_cast<int>(i) + 1];
        EXPECT_EQ(cell["ctypeid"], std::string(c.ctypeid == '\0' ? "" : std::string(1, c.ctypeid)));
        EXPECT_EQ(cell["isBlackhole"], c.isBlackhole);
        slimed += cell["isfrozen"].get<int>();
    }
    EXPECT_EQ(slimed, 22);
}

// The goals' totals as the level start sets them: level 6 nets eight candies, level 8 hides four eggs, and
// the crawler slimes as many cells at once as the mode says.
TEST_F(LevelSceneTest, StateReportsTheGoalTotalsOfTheRunningLevel) {
    struct Case {
        const char* mode;
        int id;
        int netnumber, eggnumber, maxfreeze;
    };
    const Case cases[] = {{"3", 6, 8, 0, 2}, {"1", 6, 8, 0, 0}, {"5", 8, 0, 4, 4}, {"2", 8, 0, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.id));
        ASSERT_TRUE(board().jumpstart(c.mode, c.id));
        const engine::Json level = platform_->state()["level"];
        ASSERT_TRUE(level.is_object());
        EXPECT_EQ(level["netnumber"], c.netnumber);
        EXPECT_EQ(level["eggnumber"], c.eggnumber);
        EXPECT_EQ(level["maxfreeze"], c.maxfreeze);
    }
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// The board is drawn above the HUD: where a value of the HUD's lowest row of boxes meets a live piece of the
// board's top row, the piece hides it. Checked on the drawn objects of every level, in the mode with a time
// limit and in the one without.
TEST_F(LevelSceneTest, NoLevelHidesAHudValueUnderItsTopRow) {
    for (const char* mode : {"1", "3"}) {
        for (int id = 1; id <= game_->get<levels>().count(); ++id) {
            SCOPED_TRACE(std::string("level ") + std::to_string(id) + " mode " + mode);
            startAndPlay(mode, id);
            const BoardCells& cells = board().cells();
            int lowBoxes = 0;
            for (int box = 0; box < kHudBoxCount; ++box) {
                auto group = board().hudbox(static_cast<HudBox>(box));
                if (!group || group->numChildren() < 2 || group->y < kHudLowRowY) continue;
                ++lowBoxes;
                const engine::Bounds value = group->child(2)->contentBounds();
                for (int column = 1; column <= cells.grid.columns; ++column) {
                    const int cell = cells.grid.cellAt(column, cells.grid.rows);
                    if (cells[cell].isBlackhole) continue;
                    const engine::Bounds piece = board().pieceAt(cell)->contentBounds();
                    const bool meets = piece.xMin < value.xMax && value.xMin < piece.xMax &&
                                       piece.yMin < value.yMax && value.yMin < piece.yMax;
                    EXPECT_FALSE(meets) << "cell " << cell << " over box " << box;
                }
            }
            // Level 2 in the medium mode fills the third row of two columns (Moves Left, Slime): the check
            // must have looked at something.
            if (id == 2 && std::string(mode) == "3") {
                EXPECT_EQ(lowBoxes, 2);
            }
        }
    }
}

// Where a HUD box and a tile of the board's top row come near, the painted parts of their pictures: the box
// art (skins/hudbox2.png, 234 x 75) is clear for 2 of its pixels round the edge, the tile art
// (movingimg/jelly2.png, 152 x 152) for 3.
engine::Bounds paintedBox(const engine::DisplayObject& image) {
    engine::Bounds b = image.contentBounds();
    const double dx = b.width() * 2 / 234, dy = b.height() * 2 / 75;
    return {b.xMin + dx, b.yMin + dy, b.xMax - dx, b.yMax - dy};
}
engine::Bounds paintedTile(const engine::DisplayObject& image) {
    engine::Bounds b = image.contentBounds();
    const double d = b.width() * 3 / 152;
    return {b.xMin + d, b.yMin + d, b.xMax - d, b.yMax - d};
}

// No tile of the top row reaches into a HUD box in use, in any level, in the modes whose HUDs differ (a time
// limit or none, the pest's own goals); and no tile of the bottom row leaves the screen.
TEST_F(LevelSceneTest, NoTopRowTileRunsIntoAHudBoxAndTheBoardStaysOnTheScreen) {
    int nearBoxes = 0;
    for (const char* mode : {"1", "3", "5"}) {
        for (int id = 1; id <= game_->get<levels>().count(); ++id) {
            SCOPED_TRACE(std::string("level ") + std::to_string(id) + " mode " + mode);
            startAndPlay(mode, id);
            const BoardCells& cells = board().cells();
            engine::Group& pulp = *board().getlevelgroups()[3];
            auto tile = [&](int cell) {
                return paintedTile(*pulp.child(cell).as<engine::Group>()->child(1));
            };
            for (int box = 0; box < kHudBoxCount; ++box) {
                auto group = board().hudbox(static_cast<HudBox>(box));
                if (!group || group->numChildren() < 2) continue;
                const engine::Bounds frame = paintedBox(*group->child(1));
                for (int column = 1; column <= cells.grid.columns; ++column) {
                    const int cell = cells.grid.cellAt(column, cells.grid.rows);
                    if (cells[cell].isBlackhole) continue;
                    const engine::Bounds t = tile(cell);
                    if (t.xMin >= frame.xMax || frame.xMin >= t.xMax) continue;
                    nearBoxes += group->y >= kHudLowRowY;
                    EXPECT_GE(t.yMin, frame.yMax) << "cell " << cell << " into box " << box;
                }
            }
            for (int column = 1; column <= cells.grid.columns; ++column) {
                const int cell = cells.grid.cellAt(column, 1);
                if (cells[cell].isBlackhole) continue;
                EXPECT_LE(tile(cell).yMax, 480) << "cell " << cell;
            }
        }
    }
    // Most levels have a live top-row cell in column 3 or 5, under the corners of the third row's boxes
    // (level 2 of the medium mode: column 3 under Moves Left and Slime, column 5 under Slime): the check met
    // them.
    EXPECT_GT(nearBoxes, 100);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// A record from outside the table that breaks a level rule never reaches the board: the level start refuses
// it before tearing the running level down, and the same start with a sound record goes ahead.
TEST_F(LevelSceneTest, ARecordThatBreaksALevelRuleIsRefusedBeforePlay) {
    LevelRecord crateOnHole = *game_->get<levels>().at(5);
    crateOnHole.twirl.push_back(crateOnHole.blackhole.front());
    LevelRecord keysAlone = *game_->get<levels>().at(3);
    keysAlone.key.keyholes.clear();
    // The superseded tables are the legacy folder's, so their records are tried in its tests.
    ASSERT_NO_FATAL_FAILURE(expectRefusedBeforePlay({
        {"a crate on a hole", crateOnHole, "3"},
        {"keys without a keyhole", keysAlone, "4"},
    }));
    const std::uint64_t running = board().generation();
    // A sound record from outside the table starts as any level does.
    const LevelRecord sound = *game_->get<levels>().at(5);
    EXPECT_TRUE(board().jumpstart("3", 5, sound));
    EXPECT_NE(board().generation(), running);
    EXPECT_EQ(board().getlevelstatus().levelid, 5);
}

}  // namespace
}  // namespace wf
