// The match finder's scan on lines and on boards drawn as text: runs of three, four and five, where a new
// special's mark goes after a swipe and in a cascade, and how the column and row marks merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

#include "level/matchfinder.hpp"
#include "tests/level/boardtext.hpp"

namespace wf {
namespace {

// Each row feeds one line of text to scanline and compares the whole returned string, so both the
// cells a run takes and the spot of a new special are pinned. Characters that belong to no run
// must come back unchanged, as the "b" at both ends of "baaab" does.
TEST(ScanLine, RunsAndTheSpecialsTheyLeave) {
    struct Case {
        const char* line;
        // Both are positions counted from 1. A placement of -1 lets the special go to any cell of
        // a run and 0 to none, while skipped names one cell that may not take it. With
        // nocurrentmove set, both are ignored: "aaaa" with 2 and 2 still gives "1xxx".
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
        // A run has at least three cells and a line gets at most one special, so an "x" is left
        // wherever a run was found, even when its first cell became "1" or "w".
        EXPECT_EQ(out.hasrun, out.marks.find('x') != std::string::npos);
    }
}

// The marks of a board as a picture: "." no mark, else the mark's first letter.
std::string drawMarks(const BoardCells& board, const MarkMap& marks) {
    // Row 1 is the bottom row, so rows are written from the highest down to give the picture the
    // same way up as the board text.
    std::string out;
    for (int row = board.grid.rows; row >= 1; --row) {
        for (int column = 1; column <= board.grid.columns; ++column) {
            const std::string_view m = markof(marks, board.grid.cellAt(column, row));
            // Only the first letter is drawn, so "wasmystery" would look the same as "w" here;
            // tests that must tell them apart compare the full mark.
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
    // Cells are numbered up each column from the bottom left, so on a board of five rows 4 is
    // column 1, row 4 and 9 is column 2, row 4. An empty list makes the board scan as a cascade.
    std::vector<int> moved;                        // cells with `currentmove`
    std::vector<std::pair<int, char>> specialsAt;  // cells that hold a special
    const char* expect;
    // Counts the columns and rows that hold a run, not the runs or the marked cells: the square of
    // nine gives three columns and three rows, hence 6.
    int cascaders;
};

// Each case runs the column scan and the row scan together, so it also pins what happens to a cell
// both of them mark, and to a mark that lands on a special already there.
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
        // The cell kinds are taken after the moved flags and specials are laid, so the scan sees
        // the finished board. No moved cells means nocurrentmove, which frees the new special to
        // stand on the first cell of a run.
        const MarkMap marks = scanboard(board, cellkinds(board), c.moved.empty(), cascaders);
        // The raw strings carry the indentation of this source, which drawMarks never writes, so
        // the expected picture is tidied before the two are compared.
        EXPECT_EQ(drawMarks(board, marks), test::tidy(c.expect));
        EXPECT_EQ(cascaders, c.cascaders);
        // The scan has to take down the moved flags itself; one left standing would steer the
        // special of a later pass to a cell that no longer moved.
        for (int cell = 1; cell <= board.count(); ++cell)
            EXPECT_FALSE(board[cell].currentmove);
    }
}

// "w" acts and "wasmystery" does not, so a mark has to be judged by its whole text and not by its
// first letter.
TEST(ScanBoard, WhichMarksAct) {
    for (const char* mark : {"x", "1", "2", "3", "w", "L"})
        EXPECT_TRUE(ismarked(mark)) << mark;
    for (const char* mark : {"", "wasmystery", "z"})
        EXPECT_FALSE(ismarked(mark)) << mark;
}

// The seven marks go to cells 10 to 16, which leaves 9 and 17 as unmarked neighbours. Reading a
// cell off the board gives an empty mark, while writing there, or writing an unknown mark, throws.
TEST(ScanBoard, MarkMapKeepsEveryMarkOfThePass) {
    MarkMap marks;
    const char* written[] = {"x", "1", "2", "3", "w", "L", "wasmystery"};
    for (int i = 0; i < 7; ++i)
        marks.set(10 + i, written[i]);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(markof(marks, 10 + i), written[i]);
    // Cleared and never marked read the same, as does a number off the board.
    marks.set(10, "");
    for (int cell : {10, 9, 17, 0, -3, kScanCells + 1})
        EXPECT_EQ(markof(marks, cell), "") << cell;
    EXPECT_THROW(marks.set(5, "z"), std::invalid_argument);
    EXPECT_THROW(marks.set(5, "xx"), std::invalid_argument);
    EXPECT_THROW(marks.set(kScanCells + 1, "x"), std::invalid_argument);
    marks.clear();
    EXPECT_EQ(markof(marks, 11), "");
}

// The scan as the rules describe it, on text: each kind's patterns replaced longest first, the new special's
// check after each replacement of five and of four, then the merge.
std::string referenceLine(std::string line, int placement, int skipped, bool nocurrentmove) {
    // A cascade has no moved cell to favour, so both positions are dropped and the first "x" of
    // the line takes the special. A special already standing there is dealt with later, in the
    // merge.
    if (nocurrentmove) placement = skipped = -1;
    const int n = static_cast<int>(line.size());
    // Stays true until the line has its special; after that, later runs are only turned to "x".
    bool open = true;
    // The order of the kinds shows in the result. "aaabbb" is six "x" once b is done, and the
    // check made for c, a kind not even in the line, then writes "w". In "eeefff" no kind follows
    // f, so no special appears.
    for (char kind : std::string("abcdef")) {
        for (int length : {5, 4, 3}) {
            // Matches are taken from the left and do not overlap, and replaced cells can't match
            // again. Eight of a kind lose five, then their last three at length 3; seven lose five
            // and keep two, too few for any pattern.
            for (int i = 0; i + length <= n;) {
                if (line.compare(static_cast<std::size_t>(i), static_cast<std::size_t>(length),
                                 std::string(static_cast<std::size_t>(length), kind)) == 0) {
                    for (int k = i; k < i + length; ++k)
                        line[static_cast<std::size_t>(k)] = 'x';
                    i += length;
                } else {
                    ++i;
                }
            }
            // Three in a row earn no special of their own, so this length only replaces. Their "x"
            // cells still count in the checks of the kinds that follow.
            if (!open || length == 3) continue;
            // The streak is measured over the whole line and over the "x" of all kinds so far, not
            // just the run replaced last.
            int streak = 0, longest = 0;
            for (char c : line) {
                streak = c == 'x' ? streak + 1 : 0;
                longest = std::max(longest, streak);
            }
            if (longest < length) continue;
            // The special takes the first "x" that qualifies anywhere in the line, which need not
            // lie in the long streak: in a cascade "aaa-bbbb" becomes "1xx-xxxx". If no cell
            // qualifies, the line stays open and a later check may still place one.
            for (int position = 1; position <= n; ++position) {
                char& c = line[static_cast<std::size_t>(position - 1)];
                if (c == 'x' && (placement == -1 || placement == position) && skipped != position) {
                    c = length == 4 ? '1' : 'w';
                    open = false;
                    break;
                }
            }
        }
    }
    return line;
}

// The expected result for a whole board, in the terms scanboard reports it. Entry 0 of the marks
// is unused, as cells count from 1.
struct ReferenceScan {
    std::vector<std::string> marks;  // entry n for cell n
    int cascaders = 0;
};

// Scans every column, then every row, as text through referenceLine, and merges the two sets of
// marks cell by cell. It only reads the board, so the moved flags are still there for the real
// scan afterwards.
ReferenceScan referenceBoard(const BoardCells& board, bool nocurrentmove) {
    const BoardGrid& g = board.grid;
    // A frozen cell or a keyhole reads as "~", which is none of the six kinds, so it breaks a run
    // even though the cell still holds a candy's kind.
    const auto kindOf = [&](int cell) {
        const BoardCell& c = board[cell];
        return c.isfrozen != 0 || c.iskeyhole != '\0' ? '~' : c.ctypeid;
    };
    ReferenceScan out;
    std::vector<char> columnmarks(static_cast<std::size_t>(g.count()) + 1, ' ');
    std::vector<char> rowmarks = columnmarks;
    // Shared by all lines and never reset: a line without a moved cell uses the position left by
    // the last line that had one. It starts at 0, which matches no cell, so until a moved cell is
    // met no line gets a special after a swipe.
    int placement = 0;
    const auto scanLine = [&](const std::vector<int>& cells, std::vector<char>& into) {
        // Unlike the placement, this starts afresh for each line. When a line holds several
        // specials only the last is skipped; the merge catches a new special put on one of the
        // others.
        int skipped = -1;
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const BoardCell& c = board[cells[i]];
            line.push_back(kindOf(cells[i]));
            // The later of two moved cells in a line wins. With columns 4 and 5 of a row moved,
            // the placement is 5, so a run over columns 1 to 4 gets no special.
            if (c.currentmove) placement = static_cast<int>(i) + 1;
            if (c.special != specials::none) skipped = static_cast<int>(i) + 1;
        }
        const std::string result = referenceLine(line, placement, skipped, nocurrentmove);
        // Adds one per line however many runs it holds.
        if (result.find('x') != std::string::npos) ++out.cascaders;
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (result[i] == 'x' || result[i] == '1' || result[i] == 'w') into[cells[i]] = result[i];
    };
    // Columns have to come before rows, because the placement they leave carries over into the row
    // scan.
    for (int column = 1; column <= g.columns; ++column) {
        std::vector<int> cells;
        // Going up from row 1 makes the position in the line equal the row, so a cascade's special
        // falls on the lowest cell of a run.
        for (int row = 1; row <= g.rows; ++row)
            cells.push_back(g.cellAt(column, row));
        scanLine(cells, columnmarks);
    }
    for (int row = 1; row <= g.rows; ++row) {
        std::vector<int> cells;
        for (int column = 1; column <= g.columns; ++column)
            cells.push_back(g.cellAt(column, row));
        scanLine(cells, rowmarks);
    }
    out.marks.assign(static_cast<std::size_t>(g.count()) + 1, "");
    // A "w" from either scan beats a crossing, and a crossing beats a "1": a cell that is "1" in
    // its column and "x" in its row becomes "L".
    for (int cell = 1; cell <= g.count(); ++cell) {
        const std::string c = columnmarks[cell] == ' ' ? "" : std::string(1, columnmarks[cell]);
        const std::string r = rowmarks[cell] == ' ' ? "" : std::string(1, rowmarks[cell]);
        std::string mark;
        if (c == "w" || r == "w")
            mark = "w";
        else if (!c.empty() && !r.empty())
            mark = "L";
        else
            mark = c.empty() ? r : c;
        const char special = board[cell].special;
        if (!mark.empty() && special == specials::boneframe) mark = "x";
        // A cell that already holds a special can't receive a new one, so the mark falls back to a
        // plain "x".
        if ((mark == "1" || mark == "L" || mark == "w") && special != specials::none) mark = "x";
        out.marks[static_cast<std::size_t>(cell)] = mark;
    }
    return out;
}

// Random boards rich in runs: few kinds, any of them, with holes, cats, Draculas, blockers, slime, keyholes,
// specials and moved cells scattered through them.
BoardCells randomBoard(std::mt19937& random) {
    std::uniform_int_distribution<int> percent(0, 99);
    // About half the boards are the full 9 by 11; the others can be as small as a single cell,
    // where no run fits.
    const bool full = percent(random) < 50;
    const int columns = full ? 9 : std::uniform_int_distribution<int>(1, 9)(random);
    const int rows = full ? 11 : std::uniform_int_distribution<int>(1, 11)(random);
    BoardCells board(BoardGrid{columns, rows});
    std::string palette = "abcdef";
    // Shuffled before it is cut, so that a short palette can be any set of kinds and not just the
    // first letters. This matters because the scan treats the kinds in a fixed order.
    std::shuffle(palette.begin(), palette.end(), random);
    palette.resize(static_cast<std::size_t>(std::uniform_int_distribution<int>(1, 6)(random)));
    const std::string others = std::string("-*~z") + kinds::none;
    const std::string specialcodes = "12345z";
    for (BoardCell& c : board.cells) {
        c.ctypeid = percent(random) < 88 ? palette[static_cast<std::size_t>(random() % palette.size())]
                                         : others[static_cast<std::size_t>(random() % others.size())];
        // Drawn without regard to the cell's kind, so holes and blockers can carry specials as
        // well, and these must still count when the skipped position is found.
        if (percent(random) < 15)
            c.special = specialcodes[static_cast<std::size_t>(random() % specialcodes.size())];
        if (percent(random) < 3) c.isfrozen = 1;
        if (percent(random) < 3) c.iskeyhole = 'a';
    }
    return board;
}

// Compares scanboard with referenceBoard cell by cell on 20000 boards. The seed is fixed, but the
// standard leaves the results of its distributions and of shuffle to the library, so the boards
// can differ between toolchains.
TEST(ScanBoard, AgreesWithTheRulesOnRandomBoards) {
    std::mt19937 random(2024);
    int marked = 0, births = 0;
    for (int round = 0; round < 20000; ++round) {
        BoardCells board = randomBoard(random);
        // Chosen apart from the moved cells, so a swipe without any and a cascade with some are
        // scanned too.
        const bool nocurrentmove = random() % 2 == 0;
        for (int moved = static_cast<int>(random() % 3); moved > 0; --moved)
            board[1 + static_cast<int>(random() % static_cast<unsigned>(board.count()))].currentmove = true;
        // Has to run before scanboard, which clears the moved flags that the reference reads for
        // its placement.
        const ReferenceScan expect = referenceBoard(board, nocurrentmove);
        const CellKinds kinds = cellkinds(board);
        int cascaders = 0;
        const MarkMap marks = scanboard(board, kinds, nocurrentmove, cascaders);
        ASSERT_EQ(cascaders, expect.cascaders) << "round " << round;
        for (int cell = 1; cell <= board.count(); ++cell) {
            ASSERT_EQ(markof(marks, cell), expect.marks[static_cast<std::size_t>(cell)])
                << "round " << round << " cell " << cell;
            ASSERT_FALSE(board[cell].currentmove);
            const std::string_view m = expect.marks[static_cast<std::size_t>(cell)];
            marked += m.empty() ? 0 : 1;
            // Counts the marks that leave a new special, so that the rarer rules are known to have
            // been reached as well.
            births += m == "1" || m == "L" || m == "w" ? 1 : 0;
        }
    }
    // The boards must really exercise the rules, not agree on emptiness.
    EXPECT_GT(marked, 100000);
    EXPECT_GT(births, 10000);
}

// Checks scanline directly, with positions a board would seldom produce. The numbers come straight
// from the generator, without a distribution, so the lines are the same with every standard
// library.
TEST(ScanLine, AgreesWithTheRulesOnRandomLines) {
    std::mt19937 random(7);
    // Repeating a letter raises its share: a and b each fill 5 of the 22 places, which makes runs
    // common enough to matter in lines of at most 11 cells.
    const std::string alphabet = "abcdefabcdefaaabbb-*~z";
    for (int round = 0; round < 50000; ++round) {
        const int n = 1 + static_cast<int>(random() % 11);
        std::string line;
        for (int i = 0; i < n; ++i)
            line.push_back(alphabet[static_cast<std::size_t>(random() % alphabet.size())]);
        // Ranges from -1 to n, and so covers any cell, no cell and each position of the line;
        // skipped is drawn the same way, so the two can coincide.
        const int placement = static_cast<int>(random() % static_cast<unsigned>(n + 2)) - 1;
        const int skipped = static_cast<int>(random() % static_cast<unsigned>(n + 2)) - 1;
        const bool nocurrentmove = random() % 4 == 0;
        const std::string expect = referenceLine(line, placement, skipped, nocurrentmove);
        const ScannedLine out = scanline(line, placement, skipped, nocurrentmove);
        ASSERT_EQ(out.marks, expect) << line << " P " << placement << " E " << skipped;
        ASSERT_EQ(out.hasrun, expect.find('x') != std::string::npos) << line;
    }
}

}  // namespace
}  // namespace wf
