// The turn tests' fixture: a level in play with a quiet board laid over it, candies put where a case needs
// them, swipes by cell, and virtual time run until the turn has settled.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/objectfields.hpp"
#include "level/boardpiece.hpp"
#include "level/candyrules.hpp"
#include "level/hintsearch.hpp"
#include "level/hud.hpp"
#include "level/swipe.hpp"
#include "tests/level/scenefixture.hpp"

namespace wf {

class LevelTurnTest : public LevelSceneTest {
  protected:
    const BoardCells& cells() { return board().cells(); }
    const LevelStatus& status() { return board().getlevelstatus(); }
    int cellAt(int column, int row) { return cells().grid.cellAt(column, row); }

    // Every plain candy gets a kind from a pattern in which no swap can make a run: along a row the kinds
    // step by one, up a column by two.
    void layQuietBoard() {
        for (int cell = 1; cell <= cells().count(); ++cell) {
            const int c = cells().grid.columnOf(cell), r = cells().grid.rowOf(cell);
            board().setcandy(cell, kinds::candykinds[static_cast<std::size_t>((c + 2 * r) % 6)]);
        }
    }
    void put(int column, int row, char kind, char special = specials::none,
             const std::string& direction = {}) {
        ASSERT_TRUE(board().setcandy(cellAt(column, row), kind, special, direction)) << column << "," << row;
    }
    void swipeCell(int cell, SwipeDirection direction) {
        const engine::Point p = at(cell);
        const double d = 25;
        switch (direction) {
            case SwipeDirection::left:
                return swipe(p.x, p.y, p.x - d, p.y);
            case SwipeDirection::right:
                return swipe(p.x, p.y, p.x + d, p.y);
            case SwipeDirection::up:
                return swipe(p.x, p.y, p.x, p.y - d);
            case SwipeDirection::down:
                return swipe(p.x, p.y, p.x, p.y + d);
        }
    }
    // Runs virtual time until the turn has settled: nothing holds the board, no swap, refill or match is
    // pending, and the board has judged it. False when that takes more than `limitMs`.
    bool settle(double limitMs = 20000) {
        for (double t = 0; t < limitMs; t += 100) {
            advance(100);
            const LevelStatus& s = status();
            const TurnPhase& turn = board().turn();
            if (s.animationcount == 0 && !turn.swapping() && !turn.cascading() && !turn.gotmatch() &&
                turn.cascadecount() == 0 && board().settled())
                return true;
        }
        return false;
    }
    // Runs single frames until the first pass's refill starts, once every removal has ended; the points
    // earned by then, or -1 when no refill starts within `limitMs`. Points read here come from that pass
    // alone, before new candies can make runs of their own.
    std::int64_t pointsWhenTheRefillStarts(double limitMs = 5000) {
        for (double t = 0; t < limitMs; t += 1000.0 / 60) {
            advance(1);
            if (board().turn().cascading()) return status().scorebuffer;
        }
        return -1;
    }
    // Every live cell holds a piece and a kind, and the cell's kind is its piece's.
    void expectBoardFilled() {
        for (int cell = 1; cell <= cells().count(); ++cell) {
            const BoardCell& c = cells()[cell];
            if (c.isBlackhole) continue;
            SCOPED_TRACE(cell);
            auto piece = board().pieceAt(cell);
            ASSERT_TRUE(piece);
            EXPECT_NE(c.ctypeid, kinds::none);
            // The keyhole's cell keeps its candy's kind while its piece joins no match.
            EXPECT_EQ(piecefields(*piece).ctypeid, c.iskeyhole != '\0' ? kinds::blocker : c.ctypeid);
            EXPECT_EQ(piecefields(*piece).index, cell);
        }
    }
    bool plain(int cell) {
        if (!cells().grid.onBoard(cell)) return false;
        const BoardCell& c = cells()[cell];
        return kinds::isCandy(c.ctypeid) && c.islock == '\0' && c.isfrozen == 0 && c.ismystery == '\0' &&
               c.iskey == '\0' && c.iskeyhole == '\0' && c.isbear == '\0' && c.isegg == '\0' &&
               c.isparrot == '\0' && c.isorbkey == '\0' && c.ispest == 0 && c.iscrawler == 0;
    }
    // Makes the next swipe complete a column run of `kind` from `cell` up: the cell above gets the kind, and
    // so does the candy right of the cell two above, which is then swiped left into the run. `cell` itself
    // gets the kind when it is plain (a netted candy keeps its own). Returns the cell to swipe, 0 when the
    // cells there cannot take it or a candy of the kind beside the run would lengthen it.
    int prepareColumnRun(int cell, char kind) {
        const BoardGrid& g = cells().grid;
        if (g.rowOf(cell) + 2 > g.rows || g.columnOf(cell) == g.columns) return 0;
        const int above = cell + 1, top = cell + 2, from = top + g.rows;
        if (!plain(above) || !plain(top) || !plain(from) || !cells()[from].canswipe_left) return 0;
        // The run is to be three long: a candy of the kind just below or just above it would lengthen it.
        const auto kindAt = [&](int n) {
            return g.onBoard(n) && g.columnOf(n) == g.columnOf(cell) ? cells()[n].ctypeid : '\0';
        };
        if (kindAt(cell - 1) == kind || kindAt(top + 1) == kind) return 0;
        if (plain(cell)) board().setcandy(cell, kind);
        board().setcandy(above, kind);
        board().setcandy(from, kind);
        return from;
    }
    // A column run up from (column, row) whose lowest candy is the special given, for the next swipe left;
    // returns the cell to swipe, 0 when the cells there cannot take it.
    int prepareSpecialRun(int column, int row, char kind, char special, const std::string& direction = {}) {
        const int from = prepareColumnRun(cellAt(column, row), kind);
        if (from != 0) put(column, row, kind, special, direction);
        return from;
    }
    // Prepares a column run of 'a' up from the cell left of the first cell `which` picks where one fits;
    // returns that cell and the cell to swipe left, zeros when none fits.
    std::pair<int, int> prepareRunBeside(const std::function<bool(const BoardCell&)>& which) {
        for (int cell = 1; cell <= cells().count(); ++cell) {
            const int left = cells().grid.left(cell);
            if (!which(cells()[cell]) || !left) continue;
            if (const int swiped = prepareColumnRun(left, 'a')) return {cell, swiped};
        }
        return {0, 0};
    }
    int pulpAt(int cell) {
        auto pulp = board().getlevelgroups()[3]->child(cell).as<engine::Group>();
        return pulp ? pulp->child(1)->data<PulpFields>().set : -1;
    }

    // A swipe that makes a run of three, found on a copy of the cells; nothing when none.
    std::optional<std::pair<int, SwipeDirection>> findSwap() {
        const BoardGrid& g = cells().grid;
        for (int cell = 1; cell <= g.count(); ++cell) {
            for (SwipeDirection d : {SwipeDirection::right, SwipeDirection::up}) {
                if (!canSwipe(cells()[cell], d)) continue;
                const int other = partnerCell(g, cell, d);
                if (!kinds::isCandy(cells()[cell].ctypeid) || !kinds::isCandy(cells()[other].ctypeid))
                    continue;
                BoardCells copy = cells();
                // Slime and the keyhole join no run, whatever kind their cell keeps.
                for (int n = 1; n <= copy.count(); ++n)
                    if (copy[n].isfrozen != 0 || copy[n].iskeyhole != '\0') copy[n].ctypeid = kinds::blocker;
                std::swap(copy[cell].ctypeid, copy[other].ctypeid);
                if (firstrunofthree(copy) != 0) return std::pair{cell, d};
            }
        }
        return std::nullopt;
    }
    // Plays matching swaps until the level has ended, at most `moves` of them.
    void playOut(int moves) {
        for (int n = 0; n < moves && status().status == "playing"; ++n) {
            const auto swap = findSwap();
            if (!swap) {
                advance(6000);  // the no-move search reshuffles the board
                continue;
            }
            swipeCell(swap->first, swap->second);
            ASSERT_TRUE(settle());
        }
    }
    // The panel's texts in drawing order, those of its bonus lines included.
    std::vector<std::string> panelTexts() {
        std::vector<std::string> out;
        const std::function<void(engine::Group&)> walk = [&](engine::Group& group) {
            for (int i = 1; i <= group.numChildren(); ++i) {
                engine::DisplayHandle child = group.child(i);
                if (auto text = child.as<engine::Text>()) out.push_back(text->text());
                if (auto inner = child.as<engine::Group>()) walk(*inner);
            }
        };
        walk(*board().endpanel());
        return out;
    }
    engine::DisplayHandle panelButton(const std::string& id) {
        for (int i = 1; i <= board().endpanel()->numChildren(); ++i) {
            engine::DisplayHandle child = board().endpanel()->child(i);
            if (const ObjectFields* f = findFields(*child); f && f->isbutton && f->id == id) return child;
        }
        return {};
    }
    void tapButton(const std::string& id) {
        engine::DisplayHandle button = panelButton(id);
        ASSERT_TRUE(button) << id;
        const engine::Point p = button->localToContent();
        tapAt(p.x, p.y);
    }
};

}  // namespace wf
