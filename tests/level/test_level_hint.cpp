// The search for a possible move on boards drawn as text: runs completed at the neighbour's cell, special
// partners, and the boards it finds dead.
#include <gtest/gtest.h>

#include <optional>

#include "level/hintsearch.hpp"
#include "level/swipeflags.hpp"
#include "tests/level/boardtext.hpp"

namespace wf {
namespace {

struct HintCase {
    const char* name;
    const char* board;
    std::vector<std::pair<int, char>> specialsAt;
    std::optional<Hint> expect;
};

TEST(HintSearch, TheFirstPossibleMoveInCellOrder) {
    // Three rows: cell = (column - 1) x 3 + row.
    const HintCase cases[] = {
        {"a candy that completes a run two cells further on",
         R"(c d e f
            b c d e
            a b a a)",
         {},
         Hint{1, {7, 10}}},
        {"a dead board",
         R"(a b c
            d e f
            a b c)",
         {},
         std::nullopt},
        {"a Dracula next to a plain candy",
         R"(a b c
            d e f
            z b c)",
         {{1, specials::dracula}},
         Hint{1, {4}}},
        // Two specials count only when the pair really combines: two chargedpieces or two bone frames make
        // nothing, so a board whose only such pair is theirs is dead and gets reshuffled.
        {"two chargedpieces side by side make no combination",
         R"(a b c
            d e f
            a b c)",
         {{5, specials::chargedpiece}, {8, specials::chargedpiece}},
         std::nullopt},
        {"two bone frames side by side make no combination",
         R"(a b c
            d e f
            a b c)",
         {{5, specials::boneframe}, {8, specials::boneframe}},
         std::nullopt},
        {"a linecandy beside a chargedpiece crosses",
         R"(a b c
            d e f
            a b c)",
         {{5, specials::linecandy}, {8, specials::chargedpiece}},
         Hint{5, {8}}},
        {"a pair that does not combine still counts the run the move makes",
         R"(c d e f
            b c d e
            a b a a)",
         {{1, specials::chargedpiece}, {4, specials::chargedpiece}},
         Hint{1, {7, 10}}},
        {"a netted candy counts as a member of the run",
         R"(d e f
            b c a
            a N b)",
         {},
         Hint{8, {4, 1}}},
        {"the keyhole keeps its candy's kind out of every run",
         R"(d e f
            b c a
            a K b)",
         {},
         std::nullopt},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardCells board = test::parseBoard(c.board);
        for (const auto& [cell, special] : c.specialsAt)
            board[cell].special = special;
        setswipeflags(board);
        const std::optional<Hint> found = findhint(board);
        EXPECT_EQ(found.has_value(), c.expect.has_value());
        if (found && c.expect) {
            EXPECT_EQ(found->cell, c.expect->cell);
            EXPECT_EQ(found->cells, c.expect->cells);
        }
    }
}

}  // namespace
}  // namespace wf
