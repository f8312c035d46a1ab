// The owl on a headless board: what knocks it off its candy, its skips and points, and where it lands once
// the turn has settled. Level 12 seats the owl at (5, 6), wants four skips and prefers to land in rows 7 to 9
// of columns 3 to 7. Virtual time only.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "effects/animate.hpp"
#include "level/boardpiece.hpp"
#include "level/hud.hpp"
#include "tests/level/turnfixture.hpp"

namespace wf {
namespace {

class OwlTest : public LevelTurnTest {
  protected:
    static constexpr int kLevel = 12;
    void SetUp() override {
        LevelTurnTest::SetUp();
        startAndPlay("3", kLevel);
        layQuietBoard();
        owl = cellAt(5, 6);
    }
    engine::Handle<engine::Group> owlgroup() {
        const auto groups = board().getlevelgroups();
        return groups[groups.size() - 3];
    }
    // The cells whose piece carries the owl.
    std::vector<int> perches() {
        std::vector<int> out;
        for (int cell = 1; cell <= cells().count(); ++cell)
            if (auto piece = board().pieceAt(cell); piece && piecefields(*piece).isparrot != '\0')
                out.push_back(cell);
        return out;
    }
    bool preferred(int cell) {
        const int column = cells().grid.columnOf(cell), row = cells().grid.rowOf(cell);
        return column >= 3 && column <= 7 && row >= 7 && row <= 9;
    }

    // Makes the owl's candy the swiped piece of a column run beside it; nothing when the cells there cannot
    // take one.
    std::optional<std::pair<int, SwipeDirection>> knockowl(int cell) {
        const BoardGrid& g = cells().grid;
        const int column = g.columnOf(cell), row = g.rowOf(cell);
        board().setcandy(cell, 'a');
        for (SwipeDirection d : {SwipeDirection::right, SwipeDirection::left}) {
            const int next = column + (d == SwipeDirection::right ? 1 : -1);
            if (next < 1 || next > g.columns || !canSwipe(cells()[cell], d)) continue;
            for (const auto& [r1, r2] :
                 {std::pair{row + 1, row + 2}, {row - 1, row - 2}, {row - 1, row + 1}}) {
                if (r1 < 1 || r2 < 1 || r1 > g.rows || r2 > g.rows) continue;
                const int a = g.cellAt(next, r1), b = g.cellAt(next, r2);
                if (!plain(a) || !plain(b) || !plain(g.cellAt(next, row))) continue;
                board().setcandy(a, 'a');
                board().setcandy(b, 'a');
                return std::pair{cell, d};
            }
        }
        return std::nullopt;
    }

    // Hands `take` every preferred cell and every cell above them that falls into one, then knocks the owl
    // off with a row run through it (the columns drop by one and fresh candies come in at the top, far above)
    // and lets the turn settle: the owl, one skip down, has landed on `landed`, away from all of them.
    void landAwayFromThePreferredCells(const std::function<void(int)>& take, int& landed) {
        for (int cell = 1; cell <= cells().count(); ++cell) {
            const int column = cells().grid.columnOf(cell), row = cells().grid.rowOf(cell);
            if (column < 3 || column > 7 || row < 7 || cells()[cell].isBlackhole) continue;
            take(cell);
        }
        put(4, 6, 'c');
        put(5, 6, 'c');
        put(6, 5, 'c');
        swipeCell(cellAt(6, 5), SwipeDirection::up);
        ASSERT_TRUE(settle());
        EXPECT_EQ(status().parrotcount, 3);
        const std::vector<int> at = perches();
        ASSERT_EQ(at.size(), 1u);
        EXPECT_FALSE(preferred(at[0])) << at[0];
        landed = at[0];
    }

    int owl = 0;
};

TEST_F(OwlTest, TheOwlSitsOnItsCandyWithItsSheetBuilt) {
    EXPECT_EQ(status().parrotcount, 4);
    EXPECT_EQ(perches(), std::vector<int>{owl});
    EXPECT_EQ(cells()[owl].isparrot, '1');
    auto face = attachment(*board().pieceAt(owl), attachments::owl).as<engine::Image>();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->path(), "movingimg/parrotface4.png");
    EXPECT_TRUE(face->isVisible);
    EXPECT_TRUE(game_->get<animate>().hasOwlSheet());
    EXPECT_EQ(owlgroup()->numChildren(), 0);
    EXPECT_EQ(boxValue(HudBox::owlskip), "0 / 4");
    // A level without an owl has no sheet.
    startAndPlay("3", 5);
    EXPECT_FALSE(game_->get<animate>().hasOwlSheet());
}

TEST_F(OwlTest, RunsClearsBlastsAndCombinationsKnockTheOwlOffAndItLandsWhereItPrefers) {
    struct Case {
        const char* name;
        std::function<std::pair<int, SwipeDirection>()> arrange;
        bool hit;
        std::optional<std::int64_t> points;  // of the first pass, where the board allows exact points
    };
    const Case cases[] = {
        {"a run through the owl",
         [this] {
             put(5, 6, 'a');  // the quiet kind would meet its like three rows up
             return std::pair{prepareColumnRun(owl, 'a'), SwipeDirection::left};
         },
         true, 3 * 50 + 100},
        {"a run beside the owl",
         [this] {
             return std::pair{prepareColumnRun(cellAt(4, 5), 'b'), SwipeDirection::left};
         },
         false, 3 * 50},
        {"a row clear",
         [this] {
             return std::pair{prepareSpecialRun(2, 6, 'b', specials::linecandy, "horizontal"),
                              SwipeDirection::left};
         },
         true, std::nullopt},
        {"a column clear",
         [this] {
             return std::pair{prepareSpecialRun(5, 2, 'a', specials::linecandy, "vertical"),
                              SwipeDirection::left};
         },
         true, std::nullopt},
        {"a wrap blast",
         [this] {
             return std::pair{prepareSpecialRun(4, 5, 'b', specials::wrappercandy), SwipeDirection::left};
         },
         true, std::nullopt},
        {"two linecandies combined",
         [this] {
             put(5, 4, 'a', specials::linecandy, "horizontal");
             put(5, 5, 'b', specials::linecandy, "vertical");
             return std::pair{cellAt(5, 5), SwipeDirection::down};
         },
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            startAndPlay("3", kLevel);
            layQuietBoard();
        }
        const auto [from, direction] = c.arrange();
        ASSERT_NE(from, 0);
        const std::int64_t before = status().scorebuffer;
        swipeCell(from, direction);
        advance(550);  // the removals have ended, the refill has not yet brought a cascade
        if (c.points) {
            EXPECT_EQ(status().scorebuffer - before, *c.points);
        }
        if (c.hit) {
            // In the air: its shadow and its flapping sprite.
            ASSERT_EQ(owlgroup()->numChildren(), 2);
            EXPECT_TRUE(owlgroup()->child(2).as<engine::Sprite>());
            EXPECT_EQ(status().parrotcount, 3);
        }
        ASSERT_TRUE(settle());
        const std::vector<int> at = perches();
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(cells()[at[0]].isparrot, '1');
        EXPECT_TRUE(attachment(*board().pieceAt(at[0]), attachments::owl)->isVisible);
        EXPECT_EQ(owlgroup()->numChildren(), 0);
        EXPECT_FALSE(owlgroup()->data<OwlGroupFields>().animating);
        if (c.hit) {
            EXPECT_TRUE(preferred(at[0])) << at[0];
            EXPECT_EQ(boxValue(HudBox::owlskip), "1 / 4");
        } else {
            EXPECT_EQ(at[0], owl) << "an owl that was not hit stays";
            EXPECT_EQ(status().parrotcount, 4);
            EXPECT_EQ(boxValue(HudBox::owlskip), "0 / 4");
        }
        EXPECT_EQ(status().animationcount, 0);
    }
}

TEST_F(OwlTest, WithItsPreferredCellsTakenTheOwlLandsOnAnyOtherOpenCandy) {
    // Each of them holds a linecandy of its quiet kind, which the owl never lands on.
    int landed = 0;
    ASSERT_NO_FATAL_FAILURE(landAwayFromThePreferredCells(
        [this](int cell) {
            const char kind = cells()[cell].ctypeid;
            ASSERT_TRUE(board().setcandy(cell, kind, specials::linecandy, "vertical"));
        },
        landed));
    EXPECT_EQ(piecefields(*board().pieceAt(landed)).special, specials::none);
}

TEST_F(OwlTest, TheOwlNeverLandsOnACandyThatCarriesAMarker) {
    // Each of them holds a candy whose piece carries one marker, each marker on several of them (the owl's
    // own aside: it would be a second owl).
    const std::function<void(PieceFields&)> markers[] = {
        [](PieceFields& p) { p.istwirl = '1'; }, [](PieceFields& p) { p.isicing = '1'; },
        [](PieceFields& p) { p.islock = '1'; },  [](PieceFields& p) { p.ismystery = 'm'; },
        [](PieceFields& p) { p.iskey = '1'; },   [](PieceFields& p) { p.iskeyhole = 'a'; },
        [](PieceFields& p) { p.isbear = 'b'; },  [](PieceFields& p) { p.isegg = '1'; },
        [](PieceFields& p) { p.isorb = 't'; },   [](PieceFields& p) { p.isorbkey = '1'; },
        [](PieceFields& p) { p.isworm = 1; },    [](PieceFields& p) { p.ispest = 1; },
        [](PieceFields& p) { p.iscrawler = 1; }, [](PieceFields& p) { p.isfrozen = 1; },
    };
    std::size_t next = 0;
    int landed = 0;
    ASSERT_NO_FATAL_FAILURE(landAwayFromThePreferredCells(
        [&](int cell) { markers[next++ % std::size(markers)](piecefields(*board().pieceAt(cell))); },
        landed));
}

TEST_F(OwlTest, TheLastSkipSendsTheOwlAwayForGood) {
    // A cascade may knock the owl off once more by chance; each knock counts at least one skip.
    for (int knock = 1; knock <= 4 && status().parrotcount > 0; ++knock) {
        SCOPED_TRACE(knock);
        const std::vector<int> at = perches();
        ASSERT_EQ(at.size(), 1u);
        layQuietBoard();
        const int left = status().parrotcount;
        const auto move = knockowl(at[0]);
        ASSERT_TRUE(move) << at[0];
        swipeCell(move->first, move->second);
        ASSERT_TRUE(settle());
        EXPECT_LT(status().parrotcount, left);
        EXPECT_EQ(boxValue(HudBox::owlskip), std::to_string(4 - status().parrotcount) + " / 4");
    }
    ASSERT_EQ(status().parrotcount, 0);
    advance(2500);
    EXPECT_TRUE(perches().empty());
    EXPECT_FALSE(owlgroup().valid()) << "the owl's group flew off with it";
    EXPECT_EQ(status().animationcount, 0);
}

}  // namespace
}  // namespace wf
