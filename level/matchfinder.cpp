#include "level/matchfinder.hpp"

namespace wf {

bool ismarked(std::string_view mark) {
    return mark == "x" || mark == "1" || mark == "2" || mark == "3" || mark == "w" || mark == "L";
}

bool isbirthmark(std::string_view mark) {
    return mark == "1" || mark == "L" || mark == "w";
}

const std::string& markof(const MarkMap& marks, int cell) {
    static const std::string none;
    const auto it = marks.find(cell);
    return it == marks.end() ? none : it->second;
}

ScannedLine scanline(std::string_view line, int placement, int skipped, bool nocurrentmove) {
    if (nocurrentmove) placement = skipped = -1;
    std::string s(line);
    const std::size_t n = s.size();
    bool open = true;
    for (char kind : kinds::candykinds) {
        for (std::size_t length : {5u, 4u, 3u}) {
            const std::string run(length, kind);
            for (std::size_t at = s.find(run); at != std::string::npos; at = s.find(run, at + length))
                s.replace(at, length, std::string(length, 'x'));
            if (!open || length == 3 || s.find(std::string(length, 'x')) == std::string::npos) continue;
            // The new special takes the first "x" of the whole line that the move allows, which may lie in
            // another kind's run replaced earlier.
            for (std::size_t i = 0; i < n; ++i) {
                const int position = static_cast<int>(i) + 1;
                if (s[i] == 'x' && (placement == position || placement == -1) && skipped != position) {
                    s[i] = length == 4 ? '1' : 'w';
                    open = false;
                    break;
                }
            }
        }
    }
    ScannedLine out;
    out.hasrun = s.find('x') != std::string::npos;
    out.marks = std::move(s);
    return out;
}

std::vector<char> cellkinds(const BoardCells& board) {
    std::vector<char> out(static_cast<std::size_t>(board.count()));
    for (int cell = 1; cell <= board.count(); ++cell) {
        const BoardCell& c = board[cell];
        out[static_cast<std::size_t>(cell - 1)] =
            (c.isfrozen != 0 || c.iskeyhole != '\0') ? kinds::blocker : c.ctypeid;
    }
    return out;
}

namespace {

bool isMarkChar(char c) {
    return c == 'x' || c == '1' || c == 'w';
}

}  // namespace

MarkMap scanboard(BoardCells& board, const std::vector<char>& kinds, bool nocurrentmove, int& cascaders) {
    const BoardGrid& g = board.grid;
    const auto kindAt = [&](int cell) {
        const char k = kinds[static_cast<std::size_t>(cell - 1)];
        return k == kinds::none ? ' ' : k;
    };
    std::map<int, char> columnmarks, rowmarks;
    // The placement position carries over from line to line and from the column scan into the row scan: a
    // line without a moved cell keeps the position of the last moved cell seen.
    int placement = 0;
    const auto scan = [&](const std::vector<int>& cells, std::map<int, char>& into) {
        int skipped = -1;
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const BoardCell& c = board[cells[i]];
            line.push_back(kindAt(cells[i]));
            if (c.currentmove) placement = static_cast<int>(i) + 1;
            if (c.special != specials::none) skipped = static_cast<int>(i) + 1;
        }
        const ScannedLine result = scanline(line, placement, skipped, nocurrentmove);
        if (nocurrentmove) placement = -1;
        if (result.hasrun) ++cascaders;
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (isMarkChar(result.marks[i])) into[cells[i]] = result.marks[i];
    };
    for (int column = 1; column <= g.columns; ++column) {
        std::vector<int> cells;
        for (int row = 1; row <= g.rows; ++row)
            cells.push_back(g.cellAt(column, row));
        scan(cells, columnmarks);
    }
    for (int row = 1; row <= g.rows; ++row) {
        std::vector<int> cells;
        for (int column = 1; column <= g.columns; ++column)
            cells.push_back(g.cellAt(column, row));
        scan(cells, rowmarks);
    }

    MarkMap marks;
    for (int cell = 1; cell <= g.count(); ++cell) {
        const auto c = columnmarks.count(cell) ? std::string(1, columnmarks[cell]) : std::string();
        const auto r = rowmarks.count(cell) ? std::string(1, rowmarks[cell]) : std::string();
        std::string mark;
        if (c != "w") mark = r;
        if (mark.empty())
            mark = c;
        else if ((c == "1" || c == "x") && r != "w")
            mark = "L";
        BoardCell& b = board[cell];
        b.currentmove = false;
        if (ismarked(mark) && b.special == specials::boneframe) mark = "x";
        if (!mark.empty()) marks[cell] = mark;
    }
    // A special that a new special's mark would replace fires instead. Replacing it would throw away what it
    // holds, and a block of one kind's specials would be made again as the same block in every pass: nine
    // wrappercandies in a square are each in a row run and a column run, and the turn would never end.
    for (auto& [cell, mark] : marks)
        if (isbirthmark(mark) && board[cell].special != specials::none) mark = "x";
    return marks;
}

}  // namespace wf
