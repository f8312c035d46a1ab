#include "level/matchfinder.hpp"

#include <bit>
#include <cstdint>
#include <stdexcept>

namespace wf {

namespace {

// The code a mark keeps in its cell's byte: the single-letter marks as themselves.
constexpr char kNoMark = '\0';
constexpr char kWasMystery = 'm';
constexpr std::string_view kWasMysteryMark = "wasmystery";

void checkScanSize(const BoardGrid& g) {
    if (g.columns < 0 || g.rows < 0 || g.count() > kScanCells || g.columns > kScanLine || g.rows > kScanLine)
        throw std::length_error("board too large for the match finder");
}

// One line's marks: bit i stands for position i + 1.
struct LineMarks {
    std::uint32_t runs = 0;  // the positions marked "x"
    int special = -1;        // the bit of the new special's mark, -1 for none
    char mark = kNoMark;     // "1" or "w"
};

// True when `bits` holds `length` set bits in a row.
bool holdsRun(std::uint32_t bits, int length) {
    std::uint32_t starts = bits;
    for (int i = 1; i < length; ++i)
        starts &= bits >> i;
    return starts != 0;
}

std::uint32_t span(int from, int length) {
    return ((std::uint32_t{1} << length) - 1) << from;
}

// The line's runs, found on its bytes. The patterns of each kind replace the kind's runs longest first and
// from the start of the line, so a run of m candies splits into m / 5 blocks of five from its first cell and
// a tail: four or three of it are a block too, one or two stay. The checks for a new special run in the order
// of the replacements, on the blocks replaced so far, so a later kind's check sees an earlier kind's blocks.
LineMarks scanKinds(const char* line, int n, int placement, int skipped, bool nocurrentmove) {
    if (nocurrentmove) placement = skipped = -1;
    // blocks[kind][0] the blocks of five, [1] of four, [2] of three.
    std::uint32_t blocks[kinds::candykinds.size()][3] = {};
    bool any = false;
    for (int i = 0; i < n;) {
        const char kind = line[i];
        int end = i + 1;
        while (end < n && line[end] == kind)
            ++end;
        if (kinds::isCandy(kind) && end - i >= 3) {
            std::uint32_t(&b)[3] = blocks[kind - 'a'];
            int at = i;
            for (; end - at >= 5; at += 5)
                b[0] |= span(at, 5);
            if (end - at == 4) b[1] |= span(at, 4);
            if (end - at == 3) b[2] |= span(at, 3);
            any = true;
        }
        i = end;
    }
    LineMarks out;
    if (!any) return out;
    bool open = true;
    for (const auto& b : blocks) {
        for (int step = 0; step < 3; ++step) {
            out.runs |= b[step];
            const int length = 5 - step;
            if (!open || length == 3 || !holdsRun(out.runs, length)) continue;
            // The new special takes the first "x" of the whole line that the move allows, which may lie in
            // another kind's run replaced earlier.
            for (std::uint32_t rest = out.runs; rest != 0; rest &= rest - 1) {
                const int bit = std::countr_zero(rest);
                const int position = bit + 1;
                if ((placement == position || placement == -1) && skipped != position) {
                    out.special = bit;
                    out.mark = length == 4 ? '1' : 'w';
                    open = false;
                    break;
                }
            }
        }
    }
    if (out.special >= 0) out.runs &= ~(std::uint32_t{1} << out.special);
    return out;
}

}  // namespace

std::string_view MarkMap::of(int cell) const {
    if (cell < 1 || cell > kScanCells) return {};
    const char& code = codes_[static_cast<std::size_t>(cell)];
    if (code == kNoMark) return {};
    if (code == kWasMystery) return kWasMysteryMark;
    return {&code, 1};
}

void MarkMap::set(int cell, std::string_view mark) {
    if (cell < 1 || cell > kScanCells) throw std::invalid_argument("mark for a cell off the board");
    char code = kNoMark;
    if (mark == kWasMysteryMark)
        code = kWasMystery;
    else if (ismarked(mark))
        code = mark[0];
    else if (!mark.empty())
        throw std::invalid_argument("unknown mark \"" + std::string(mark) + "\"");
    codes_[static_cast<std::size_t>(cell)] = code;
}

bool ismarked(std::string_view mark) {
    return mark == "x" || mark == "1" || mark == "2" || mark == "3" || mark == "w" || mark == "L";
}

bool isbirthmark(std::string_view mark) {
    return mark == "1" || mark == "L" || mark == "w";
}

ScannedLine scanline(std::string_view line, int placement, int skipped, bool nocurrentmove) {
    if (line.size() > static_cast<std::size_t>(kScanLine))
        throw std::length_error("line too long for the match finder");
    const LineMarks found =
        scanKinds(line.data(), static_cast<int>(line.size()), placement, skipped, nocurrentmove);
    ScannedLine out;
    out.marks = line;
    for (std::uint32_t rest = found.runs; rest != 0; rest &= rest - 1)
        out.marks[static_cast<std::size_t>(std::countr_zero(rest))] = 'x';
    if (found.special >= 0) out.marks[static_cast<std::size_t>(found.special)] = found.mark;
    out.hasrun = found.runs != 0;
    return out;
}

CellKinds cellkinds(const BoardCells& board) {
    checkScanSize(board.grid);
    CellKinds out{};
    for (int cell = 1; cell <= board.count(); ++cell) {
        const BoardCell& c = board[cell];
        out[static_cast<std::size_t>(cell - 1)] =
            (c.isfrozen != 0 || c.iskeyhole != '\0') ? kinds::blocker : c.ctypeid;
    }
    return out;
}

MarkMap scanboard(BoardCells& board, const CellKinds& kinds, bool nocurrentmove, int& cascaders) {
    const BoardGrid& g = board.grid;
    checkScanSize(g);
    // Entry n - 1 for cell n: the mark character each scan leaves, '\0' for none.
    std::array<char, kScanCells> columnmarks{}, rowmarks{};
    // The placement position carries over from line to line and from the column scan into the row scan: a
    // line without a moved cell keeps the position of the last moved cell seen.
    int placement = 0;
    const auto scan = [&](int first, int stride, int length, std::array<char, kScanCells>& into) {
        char line[kScanLine];
        int skipped = -1;
        for (int i = 0; i < length; ++i) {
            const int cell = first + i * stride;
            const BoardCell& c = board[cell];
            line[i] = kinds[static_cast<std::size_t>(cell - 1)];
            if (c.currentmove) placement = i + 1;
            if (c.special != specials::none) skipped = i + 1;
        }
        const LineMarks found = scanKinds(line, length, placement, skipped, nocurrentmove);
        if (nocurrentmove) placement = -1;
        if (found.runs != 0) ++cascaders;
        for (std::uint32_t rest = found.runs; rest != 0; rest &= rest - 1)
            into[static_cast<std::size_t>(first - 1 + std::countr_zero(rest) * stride)] = 'x';
        if (found.special >= 0)
            into[static_cast<std::size_t>(first - 1 + found.special * stride)] = found.mark;
    };
    for (int column = 1; column <= g.columns; ++column)
        scan(g.cellAt(column, 1), 1, g.rows, columnmarks);
    for (int row = 1; row <= g.rows; ++row)
        scan(g.cellAt(1, row), g.rows, g.columns, rowmarks);

    MarkMap marks;
    for (int cell = 1; cell <= g.count(); ++cell) {
        const char c = columnmarks[static_cast<std::size_t>(cell - 1)];
        const char r = rowmarks[static_cast<std::size_t>(cell - 1)];
        char mark = c != 'w' ? r : kNoMark;
        if (mark == kNoMark)
            mark = c;
        else if ((c == '1' || c == 'x') && r != 'w')
            mark = 'L';
        BoardCell& b = board[cell];
        b.currentmove = false;
        if (mark == kNoMark) continue;
        if (b.special == specials::boneframe) mark = 'x';
        // A special that a new special's mark would replace fires instead. Replacing it would throw away what
        // it holds, and a block of one kind's specials would be made again as the same block in every pass:
        // nine wrappercandies in a square are each in a row run and a column run, and the turn would never
        // end.
        if ((mark == '1' || mark == 'L' || mark == 'w') && b.special != specials::none) mark = 'x';
        marks.set(cell, std::string_view(&mark, 1));
    }
    return marks;
}

}  // namespace wf
