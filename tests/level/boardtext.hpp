// Boards drawn as text for the rules tests. Rows from the top, one symbol per cell separated by spaces:
//   a-f  candy kinds        .  hole            *  cat           _  empty cell waiting for the refill
//   C    crate              P  pie             B  bat (3 hits)  K  keyhole (its candy was 'a')
//   N    netted 'a' candy   S  slimed 'a'      o  orb           +  (drawBoard only) a new candy
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "level/boardmodel.hpp"

namespace wf::test {

// Turns board pictures into BoardCells and back, so that a rules test can state a board and its
// expected outcome as text. parseBoard builds the board, drawBoard prints one, and tidy puts an
// expected picture into drawBoard's layout so that the two strings can be compared. parseBoard and
// tidy both read through boardLines, which drops spaces, tabs, carriage returns and blank lines,
// so pictures may be indented freely.
inline std::vector<std::string> boardLines(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        std::string symbols;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r') symbols.push_back(c);
        if (!symbols.empty()) lines.push_back(symbols);
    }
    return lines;
}

// The first line sets the width: a shorter line further down throws std::out_of_range from at, and
// text without symbols gives a 0 by 0 grid.
inline BoardCells parseBoard(std::string_view text) {
    const std::vector<std::string> lines = boardLines(text);
    const int rows = static_cast<int>(lines.size());
    const int columns = rows == 0 ? 0 : static_cast<int>(lines.front().size());
    BoardCells board(BoardGrid{columns, rows});
    for (int row = 1; row <= rows; ++row) {
        // Text runs from the top but rows count from the bottom: with 3 lines, row 1 reads
        // lines[2] and row 3 reads lines[0].
        const std::string& line = lines[static_cast<std::size_t>(rows - row)];
        for (int column = 1; column <= columns; ++column) {
            BoardCell& c = board[board.grid.cellAt(column, row)];
            const char s = line.at(static_cast<std::size_t>(column - 1));
            switch (s) {
                case '.':
                    makeblackhole(board, c.index);
                    break;
                case '*':
                    c.ctypeid = kinds::cat, c.eng = 'a';
                    break;
                case '_':
                    c.ctypeid = kinds::none;
                    break;
                case 'C':
                    c.ctypeid = kinds::blocker, c.istwirl = '1';
                    break;
                case 'P':
                    c.ctypeid = kinds::blocker, c.isicing = '1';
                    break;
                case 'B':
                    c.ctypeid = kinds::blocker, c.isworm = 3;
                    break;
                case 'K':
                    c.ctypeid = 'a', c.iskeyhole = 'a';
                    break;
                case 'N':
                    c.ctypeid = 'a', c.islock = '1';
                    break;
                case 'S':
                    c.ctypeid = 'a', c.isfrozen = 1;
                    break;
                case 'o':
                    c.ctypeid = kinds::blocker, c.isorb = 't';
                    break;
                default:
                    // Any other symbol is stored as the kind itself, so the candies need no cases
                    // of their own.
                    c.ctypeid = s;
                    break;
            }
        }
    }
    return board;
}

// The board in parseBoard's symbols; cells listed in `fresh` show '+'.
inline std::string drawBoard(const BoardCells& board, const std::vector<int>& fresh = {}) {
    std::string out;
    for (int row = board.grid.rows; row >= 1; --row) {
        for (int column = 1; column <= board.grid.columns; ++column) {
            const int cell = board.grid.cellAt(column, row);
            const BoardCell& c = board[cell];
            char s = c.ctypeid;
            // Marks are tested before the kind because a marked cell may still hold a candy: a
            // netted one has kind 'a' and would otherwise print as 'a'. When a cell has several
            // marks, the first in this chain wins. A bat prints as B whatever its number of hits.
            if (c.isBlackhole)
                s = '.';
            else if (c.eng != '\0')
                s = '*';
            else if (c.istwirl != '\0')
                s = 'C';
            else if (c.isicing != '\0')
                s = 'P';
            else if (c.isworm != 0)
                s = 'B';
            else if (c.iskeyhole != '\0')
                s = 'K';
            else if (c.islock != '\0')
                s = 'N';
            else if (c.isfrozen != 0)
                s = 'S';
            else if (c.isorb != '\0')
                s = 'o';
            else if (s == kinds::none)
                s = '_';
            // Runs after the chain so that '+' replaces whatever symbol the cell had.
            for (int f : fresh)
                if (f == cell) s = '+';
            out.push_back(s);
            // No space follows the last column; tidy spaces its lines the same way, and a
            // difference would break the comparison.
            if (column < board.grid.columns) out.push_back(' ');
        }
        out.push_back('\n');
    }
    return out;
}

// A picture in drawBoard's layout, for comparing with it.
inline std::string tidy(std::string_view text) {
    std::string out;
    for (const std::string& line : boardLines(text)) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            out.push_back(line[i]);
            if (i + 1 < line.size()) out.push_back(' ');
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace wf::test
