// The match finder's scan on lines and on boards drawn as text: runs of three, four and five, where a new
// special's mark goes after a swipe and in a cascade, and how the column and row marks merge.
#include <gtest/gtest.h>

#include <string>

#include "level/matchfinder.hpp"
#include "tests/level/boardtext.hpp"

namespace wf {
namespace {

TEST(ScanLine, RunsAndTheSpecialsTheyLeave) {
    struct Case {
        const char* line;
        int placement, skipped;
        bool nocurrentmove;
        const char* expect;
    };
    const Case cases[] = {
        {"baaab", -1, -1, true, "bxxxb"},
        {"aaaa", -1, -1, true, "1xxx"},
        {"aaaaa", -1, -1, true, "wxxxx"},
        // Six leave their sixth, seven their last two; eight to ten go whole, eleven leaves one.
        {"aaaaaa", -1, -1, true, "wxxxxa"},
        {"aaaaaaa", -1, -1, true, "wxxxxaa"},
        {"aaaaaaaa", -1, -1, true, "wxxxxxxx"},
        {"aaaaaaaaaa", -1, -1, true, "wxxxxxxxxx"},
        {"aaaaaaaaaaa", -1, -1, true, "wxxxxxxxxxa"},
        // Two runs of three side by side read as five for the next kind's check; after "f" none follows.
        {"aaabbb", -1, -1, true, "wxxxxx"},
        {"eeefff", -1, -1, true, "xxxxxx"},
        {"aaabbbb", -1, -1, true, "1xxxxxx"},
        {"ab-aa", -1, -1, true, "ab-aa"},
        {"aa*a~aa", -1, -1, true, "aa*a~aa"},
        // After a swipe the special goes only to the moved cell, and never where a special stood.
        {"aaaa", 4, -1, false, "xxx1"},
        {"aaaab", 5, -1, false, "xxxxb"},
        {"aaaa", -1, 1, false, "x1xx"},
        {"aaaa", 4, 4, false, "xxxx"},
        {"aaaa", 2, 2, true, "1xxx"},
        {"baaaaa", 0, -1, false, "bxxxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScannedLine out = scanline(c.line, c.placement, c.skipped, c.nocurrentmove);
        EXPECT_EQ(out.marks, c.expect);
        EXPECT_EQ(out.hasrun, out.marks.find('x') != std::string::npos);
    }
}

// The marks of a board as a picture: "." no mark, else the mark's first letter.
std::string drawMarks(const BoardCells& board, const MarkMap& marks) {
    std::string out;
    for (int row = board.grid.rows; row >= 1; --row) {
        for (int column = 1; column <= board.grid.columns; ++column) {
            const std::string& m = markof(marks, board.grid.cellAt(column, row));
            out.push_back(m.empty() ? '.' : m[0]);
            if (column < board.grid.columns) out.push_back(' ');
        }
        out.push_back('\n');
    }
    return out;
}

struct BoardCase {
    const char* name;
    const char* board;
    std::vector<int> moved;                        // cells with `currentmove`
    std::vector<std::pair<int, char>> specialsAt;  // cells that hold a special
    const char* expect;
    int cascaders;
};

TEST(ScanBoard, MarksOfBothScansMerged) {
    const BoardCase cases[] = {
        {"a corner of two runs of three makes a wrappercandy",
         R"(b c d e f
            c d e f b
            a e f b c
            a f b c d
            a a a d e)",
         {},
         {},
         R"(. . . . .
            . . . . .
            x . . . .
            x . . . .
            L x x . .)",
         2},
        {"the crossing of a T",
         R"(b c a e f
            c d a f b
            a a a b c
            d f b c d
            e c d d e)",
         {},
         {},
         R"(. . x . .
            . . x . .
            x x L . .
            . . . . .
            . . . . .)",
         2},
        {"a cascade's run of four leaves its linecandy on the lowest cell",
         R"(b c d
            a d e
            a e f
            a f b
            a b c)",
         {},
         {},
         R"(. . .
            x . .
            x . .
            x . .
            1 . .)",
         1},
        {"a swipe's run of four leaves it on the moved cell",
         R"(b c d
            a d e
            a e f
            a f b
            a b c)",
         {4, 9},
         {},
         R"(. . .
            1 . .
            x . .
            x . .
            x . .)",
         1},
        {"a row of four ending at the left moved cell makes no special",
         R"(c d e f b
            a a a a b)",
         {7, 9},
         {},
         R"(. . . . .
            x x x x .)",
         1},
        {"the Dracula of a row of five stands where the column crosses it",
         R"(a b c d e
            a c d e f
            a a a a a)",
         {},
         {},
         R"(x . . . .
            x . . . .
            w x x x x)",
         2},
        {"a linecandy swapped into its own run of four fires instead of leaving a new one",
         R"(b
            a
            a
            a
            a)",
         {4},
         {{4, specials::linecandy}},
         R"(.
            x
            x
            x
            x)",
         1},
        {"a linecandy where a cascade's new one would stand fires",
         R"(a
            a
            a
            a)",
         {},
         {{1, specials::linecandy}},
         R"(x
            x
            x
            x)",
         1},
        {"a boneframe where a new linecandy would stand fires",
         R"(a
            a
            a
            a)",
         {},
         {{1, specials::boneframe}},
         R"(x
            x
            x
            x)",
         1},
        {"a square of nine candies of one kind is nine crossings",
         R"(c d e f
            b b b a
            b b b c
            b b b d)",
         {},
         {},
         R"(. . . .
            L L L .
            L L L .
            L L L .)",
         6},
        // Made again, the square would be the same square in the next pass, and so on for ever.
        {"a square of nine wrappercandies of one kind fires instead of being made again",
         R"(c d e f
            b b b a
            b b b c
            b b b d)",
         {},
         {{1, specials::wrappercandy},
          {2, specials::wrappercandy},
          {3, specials::wrappercandy},
          {5, specials::wrappercandy},
          {6, specials::wrappercandy},
          {7, specials::wrappercandy},
          {9, specials::wrappercandy},
          {10, specials::wrappercandy},
          {11, specials::wrappercandy}},
         R"(. . . .
            x x x .
            x x x .
            x x x .)",
         6},
        {"a linecandy at a crossing fires",
         R"(b c d e f
            c d e f b
            a e f b c
            a f b c d
            a a a d e)",
         {},
         {{1, specials::linecandy}},
         R"(. . . . .
            . . . . .
            x . . . .
            x . . . .
            x x x . .)",
         2},
        {"a wrappercandy where a cascade's new linecandy would stand fires",
         R"(a
            a
            a
            a)",
         {},
         {{1, specials::wrappercandy}},
         R"(x
            x
            x
            x)",
         1},
        {"a chargedpiece where a Dracula would stand fires",
         R"(a b c d e
            a c d e f
            a a a a a)",
         {},
         {{1, specials::chargedpiece}},
         R"(x . . . .
            x . . . .
            x x x x x)",
         2},
        {"a wrappercandy swapped into a crossing fires",
         R"(b c a e f
            c d a f b
            a a a b c
            d f b c d
            e c d d e)",
         {13, 18},
         {{13, specials::wrappercandy}},
         R"(. . x . .
            . . x . .
            x x x . .
            . . . . .
            . . . . .)",
         2},
        {"holes, cats, crates and slime break runs",
         R"(a a . a a
            a * a S b
            a a C a a)",
         {},
         {},
         R"(x . . . .
            x . . . .
            x . . . .)",
         1},
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoardCells board = test::parseBoard(c.board);
        for (int cell : c.moved)
            board[cell].currentmove = true;
        for (const auto& [cell, special] : c.specialsAt)
            board[cell].special = special;
        int cascaders = 0;
        const MarkMap marks = scanboard(board, cellkinds(board), c.moved.empty(), cascaders);
        EXPECT_EQ(drawMarks(board, marks), test::tidy(c.expect));
        EXPECT_EQ(cascaders, c.cascaders);
        for (int cell = 1; cell <= board.count(); ++cell)
            EXPECT_FALSE(board[cell].currentmove);
    }
}

TEST(ScanBoard, WhichMarksAct) {
    for (const char* mark : {"x", "1", "2", "3", "w", "L"})
        EXPECT_TRUE(ismarked(mark)) << mark;
    for (const char* mark : {"", "wasmystery", "z"})
        EXPECT_FALSE(ismarked(mark)) << mark;
}

}  // namespace
}  // namespace wf
