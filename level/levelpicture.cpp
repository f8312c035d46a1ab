/*
 * Turns a text drawing of a board into the cell lists and single cells of a level record. The text
 * is first split into its non-blank lines, then each line into a board side and an optional pulp
 * side after a '|'. The shape is checked in full against the record's board size before a second
 * pass writes anything, cell by cell. The first problem stops the reading and comes back as a
 * message.
 */
#include "level/levelpicture.hpp"

#include <cctype>
#include <vector>

#include "level/boardmodel.hpp"

namespace wf {

namespace {

// Drops all whitespace, so a picture may space its symbols out: "# . C" gives "#.C", three cells.
std::string symbolsOf(std::string_view text) {
    std::string out;
    // The cast matters: isspace is undefined for a negative char, which a non-ASCII byte can be.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// The views point into the caller's text, so they hold only as long as it does. Blank lines are
// skipped, so the line numbers in messages count only the lines kept.
std::vector<std::string_view> pictureLines(std::string_view picture) {
    std::vector<std::string_view> lines;
    while (!picture.empty()) {
        std::size_t end = picture.find('\n');
        std::string_view line = picture.substr(0, end);
        if (!symbolsOf(line).empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        picture.remove_prefix(end + 1);
    }
    return lines;
}

// Puts one board symbol of `cell` into the record; false for a symbol with no meaning.
bool placeSymbol(char symbol, int cell, LevelRecord& r) {
    // Case matters here: 'K' and 'k' fill different lists, as do 'O' and 'o'.
    switch (symbol) {
        case '.':
            return true;
        case '#':
            r.blackhole.push_back(cell);
            return true;
        case '*':
            r.ing.push_back(cell);
            return true;
        case 'C':
            r.twirl.push_back(cell);
            return true;
        case 'P':
            r.icing.push_back(cell);
            return true;
        case 'N':
            r.lock.push_back(cell);
            return true;
        case 'M':
            r.mystery.push_back(cell);
            return true;
        case 'B':
            r.worm.push_back(cell);
            return true;
        case 'K':
            r.key.keyholes.push_back(cell);
            return true;
        case 'k':
            r.key.keys.push_back(cell);
            return true;
        case 'D':
            r.bomb.push_back(cell);
            return true;
        case 'E':
            r.bear.push_back(cell);
            return true;
        case 'O':
            // A single cell, not a list: a second one would overwrite the first, so the caller
            // checks for repeats beforehand.
            r.parrot.start = cell;
            return true;
        case 'o':
            r.orb.orbs.push_back(cell);
            return true;
        case 'Q':
            r.orb.orbkey.push_back(cell);
            return true;
        case 'S':
            r.frozen.push_back(cell);
            return true;
        case 'X':
            r.pest.cell = cell;
            return true;
        case 'W':
            r.crawler.cell = cell;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Returns an empty string on success. The board size must be set beforehand, and the lists are
// appended to, not cleared. A failure in the cell pass leaves the cells read before it in the
// record.
std::string readLevelPicture(std::string_view picture, LevelRecord& record) {
    const BoardGrid grid{record.boardsize.first, record.boardsize.second};
    const std::vector<std::string_view> lines = pictureLines(picture);
    if (static_cast<int>(lines.size()) != grid.rows)
        return "the picture has " + std::to_string(lines.size()) + " lines for " + std::to_string(grid.rows) +
               " rows";
    int withPulp = 0;
    for (std::string_view line : lines)
        if (line.find('|') != std::string_view::npos) ++withPulp;
    if (withPulp != 0 && withPulp != grid.rows) return "only some lines have a pulp side";

    std::vector<std::string> boards, pulps;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        std::string_view line = lines[i];
        std::size_t bar = line.find('|');
        // Without a bar, `bar` is npos and the substr takes the whole line.
        std::string board = symbolsOf(line.substr(0, bar));
        std::string pulp = bar == std::string_view::npos ? std::string() : symbolsOf(line.substr(bar + 1));
        if (static_cast<int>(board.size()) != grid.columns)
            return where + "the board side has " + std::to_string(board.size()) + " cells";
        if (bar != std::string_view::npos && static_cast<int>(pulp.size()) != grid.columns)
            return where + "the pulp side has " + std::to_string(pulp.size()) + " cells";
        boards.push_back(std::move(board));
        pulps.push_back(std::move(pulp));
    }

    // Cell order runs up each column, so the lines are read bottom first within each column.
    for (int column = 1; column <= grid.columns; ++column) {
        for (int row = 1; row <= grid.rows; ++row) {
            const std::size_t line = static_cast<std::size_t>(grid.rows - row);
            const std::size_t at = static_cast<std::size_t>(column - 1);
            const int cell = grid.cellAt(column, row);
            const std::string where = "line " + std::to_string(line + 1) + ": ";
            const char symbol = boards[line][at];
            // Must come before placeSymbol, which sets these fields. A value above 0 counts as
            // taken, even one the record arrived with.
            if ((symbol == 'O' && record.parrot.start > 0) || (symbol == 'X' && record.pest.cell > 0) ||
                (symbol == 'W' && record.crawler.cell > 0))
                return where + "a second '" + std::string(1, symbol) + "'";
            if (!placeSymbol(symbol, cell, record)) return where + "unknown board symbol '" + symbol + "'";
            if (pulps[line].empty()) continue;
            const char layers = pulps[line][at];
            if (layers == '.') continue;
            if (layers < '1' || layers > '3') return where + "unknown pulp symbol '" + layers + "'";
            // The digit becomes a number: '3' - '0' is 3 layers.
            record.jelly.push_back(JellyCell{cell, layers - '0'});
        }
    }
    return {};
}

}  // namespace wf
