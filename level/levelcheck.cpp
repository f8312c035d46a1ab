/*
 * Judges a level record against the design rules for one game mode and reports the first rule it
 * breaks, or nothing. `checkLevel` runs the fault finders in a fixed order and wraps the text of
 * the one that objects with the rule, the level number and the mode. The order matters: cell
 * numbers are proved to be on the board before later finders index tables with them, and the
 * sharing check fills the map of pieces that the attachment check reads. Holes, limits and the
 * score goal come from `playedIn`, so the verdict can differ between modes.
 */
#include "level/levelcheck.hpp"

#include <algorithm>

#include "level/boardmodel.hpp"
#include "level/hud.hpp"
#include "level/modescale.hpp"
#include "level/variant.hpp"

namespace wf {

namespace {

// `checkLevels` judges each record once per entry, so a fault that does not depend on the mode is
// reported five times.
constexpr std::string_view kModes[] = {"1", "2", "3", "4", "5"};

// The name is only a view, so it must point at text that outlives the list. The string literals
// used here do, which lets `layerFault` keep names after the temporary lists are gone.
struct Listed {
    std::string_view what;
    std::vector<int> cells;
};

// Pieces of their own take a cell; attachments ride on the candy in it.
std::vector<Listed> piecesOf(const LevelRecord& r) {
    // The names are more than message text: `candyFault` compares against "eye ball", so renaming
    // that entry changes what it accepts.
    return {{"cat", r.ing},  {"crate", r.twirl},   {"pie", r.icing},    {"mystery flask", r.mystery},
            {"bat", r.worm}, {"eye ball", r.bear}, {"orb", r.orb.orbs}, {"keyhole", r.key.keyholes}};
}

std::vector<Listed> attachmentsOf(const LevelRecord& r) {
    std::vector<Listed> out{{"net", r.lock},
                            {"slime", r.frozen},
                            {"key", r.key.keys},
                            {"orb key", r.orb.orbkey},
                            {"dynamite", r.bomb}};
    // Owl, pest and crawler have one cell each, and 0 or below means there is none. Adding them
    // regardless would make `cellsFault` report an absent one as off the board.
    if (r.parrot.start > 0) out.push_back({"owl", {r.parrot.start}});
    if (r.pest.cell > 0) out.push_back({"pest", {r.pest.cell}});
    if (r.crawler.cell > 0) out.push_back({"crawler", {r.crawler.cell}});
    return out;
}

std::vector<int> pulpCells(const LevelRecord& r) {
    std::vector<int> cells;
    for (const JellyCell& j : r.jelly)
        cells.push_back(j.cell);
    return cells;
}

std::string cellText(std::string_view what, int cell) {
    return std::string(what) + " on cell " + std::to_string(cell);
}

std::optional<std::string> fieldsFault(const LevelRecord& r, int number) {
    if (r.id != std::to_string(number)) return "caption \"" + r.id + "\" is not the level number";
    // Later steps lean on this size: `hudFault` places the columns around column 5, the middle of
    // 9.
    if (r.boardsize != LevelSize{9, 11}) return std::string("board is not 9 columns by 11 rows");
    if (r.tilesize.first < 1 || r.tilesize.second < 1) return std::string("tile size is not positive");
    // Start and skips must both be positive or neither, and a missing owl is written as start -1
    // exactly. Start 14 with 0 skips fails the first half; start 0 with 0 skips passes it and
    // fails the second.
    if ((r.parrot.start > 0) != (r.parrot.skips > 0) || (r.parrot.start <= 0 && r.parrot.start != -1))
        return std::string("owl has a start cell or skips without the other");
    if (r.parrot.start <= 0 && (!r.parrot.excluded.empty() || !r.parrot.included.empty()))
        return std::string("owl landing cells without an owl");
    // Any value other than 0, a negative one included, counts as a pest, and then all three must
    // be positive: cell 20 with 3 hits and 0 seconds is a fault.
    const bool pestAny = r.pest.cell != 0 || r.pest.hits != 0 || r.pest.seconds != 0;
    if (pestAny && (r.pest.cell <= 0 || r.pest.hits <= 0 || r.pest.seconds <= 0))
        return std::string("pest is neither whole nor all 0");
    // Excluded cells alone also count as a crawler, so a list left behind without one is a fault.
    const bool crawlerAny =
        r.crawler.cell != 0 || r.crawler.hits != 0 || r.crawler.seconds != 0 || !r.crawler.excluded.empty();
    if (crawlerAny && (r.crawler.cell <= 0 || r.crawler.hits <= 0 || r.crawler.seconds <= 0))
        return std::string("crawler is neither whole nor all 0");
    for (const JellyCell& j : r.jelly)
        if (j.layers < 1 || j.layers > 3) return "pulp of " + std::to_string(j.layers) + " layers";
    if (r.key.keyholes.size() > 1) return std::string("more than one keyhole");
    if (r.egg < 0) return std::string("negative egg count");
    return std::nullopt;
}

// Has to pass before `layerFault` and `candyFault`, which index by cell without a bounds check. It
// also covers the owl's and the crawler's landing and exclusion lists, which no later check looks
// at.
std::optional<std::string> cellsFault(const LevelRecord& r) {
    const BoardGrid grid{r.boardsize.first, r.boardsize.second};
    std::vector<Listed> all = piecesOf(r);
    for (Listed& l : attachmentsOf(r))
        all.push_back(std::move(l));
    all.push_back({"hole", r.blackhole});
    all.push_back({"pulp", pulpCells(r)});
    all.push_back({"owl landing exclusion", r.parrot.excluded});
    all.push_back({"owl landing preference", r.parrot.included});
    all.push_back({"crawler exclusion", r.crawler.excluded});
    for (const Listed& l : all)
        for (int cell : l.cells)
            if (!grid.onBoard(cell)) return cellText(l.what, cell) + ", off the board";
    return std::nullopt;
}

// `holes` are those of the mode being judged, not `r.blackhole`. The landing and exclusion lists
// are left out, so they may name a hole.
std::optional<std::string> holesFault(const LevelRecord& r, const std::vector<int>& holes) {
    std::vector<Listed> all = piecesOf(r);
    for (Listed& l : attachmentsOf(r))
        all.push_back(std::move(l));
    all.push_back({"pulp", pulpCells(r)});
    for (const Listed& l : all)
        for (int cell : l.cells)
            if (std::find(holes.begin(), holes.end(), cell) != holes.end())
                return cellText(l.what, cell) + ", a hole";
    return std::nullopt;
}

// Pulp stays where it was laid, so a cell that no run of three can cover could only be cleared by luck with a
// special; such pulp is a fault of the design.
std::optional<std::string> pulpFault(const LevelRecord& r, const std::vector<int>& holes) {
    const BoardGrid grid{r.boardsize.first, r.boardsize.second};
    // The range test comes first, so a column or row past the edge is never turned into a cell
    // number, and the walks in `span` end there.
    auto live = [&](int column, int row) {
        return column >= 1 && column <= grid.columns && row >= 1 && row <= grid.rows &&
               std::find(holes.begin(), holes.end(), grid.cellAt(column, row)) == holes.end();
    };
    // Length of the unbroken live stretch through a cell, along the row for (1, 0) and the column
    // for (0, 1). The cell itself is counted untested, because `holesFault` has already refused
    // pulp on a hole.
    auto span = [&](int column, int row, int dc, int dr) {
        int n = 1;
        for (int c = column - dc, w = row - dr; live(c, w); c -= dc, w -= dr)
            ++n;
        for (int c = column + dc, w = row + dr; live(c, w); c += dc, w += dr)
            ++n;
        return n;
    };
    for (const JellyCell& j : r.jelly) {
        const int column = grid.columnOf(j.cell), row = grid.rowOf(j.cell);
        // One direction is enough. Live neighbours left and right give 1 + 1 + 1 = 3 and pass; a
        // single one beside and a single one above give 2 and 2, a fault. Only holes and edges
        // shorten a span, pieces do not.
        if (span(column, row, 1, 0) < 3 && span(column, row, 0, 1) < 3)
            return cellText("pulp", j.cell) + ", which no run of three can cover";
    }
    return std::nullopt;
}

// Which listed thing takes each cell, or a fault when two of the same layer share one.
std::optional<std::string> layerFault(const std::vector<Listed>& layer,
                                      std::vector<std::string_view>& taken) {
    for (const Listed& l : layer) {
        for (int cell : l.cells) {
            // An empty view marks a free cell. A cell repeated within one list is caught too:
            // crates on 7 and 7 give "crate on cell 7, which already holds a crate".
            std::string_view& slot = taken[static_cast<std::size_t>(cell)];
            if (!slot.empty()) return cellText(l.what, cell) + ", which already holds a " + std::string(slot);
            slot = l.what;
        }
    }
    return std::nullopt;
}

// Each layer gets its own table, so a net over pulp is accepted while a net and a key on one cell
// are not. `pieceAt` is complete only when no fault comes back.
std::optional<std::string> sharingFault(const LevelRecord& r, std::vector<std::string_view>& pieceAt) {
    // Cells count from 1, so 9 x 11 = 99 cells need 100 entries and entry 0 stays empty.
    const std::size_t size = static_cast<std::size_t>(r.boardsize.first * r.boardsize.second) + 1;
    pieceAt.assign(size, {});
    if (auto fault = layerFault(piecesOf(r), pieceAt)) return fault;
    std::vector<std::string_view> attachmentAt(size);
    if (auto fault = layerFault(attachmentsOf(r), attachmentAt)) return fault;
    std::vector<std::string_view> pulpAt(size);
    if (auto fault = layerFault({{"pulp", pulpCells(r)}}, pulpAt)) return fault;
    std::vector<std::string_view> holeAt(size);
    return layerFault({{"hole", r.blackhole}}, holeAt);
}

// Reads the map `sharingFault` filled. A net on cell 30 passes if no listed piece or an eye ball
// is there, and fails over a crate.
std::optional<std::string> candyFault(const LevelRecord& r, const std::vector<std::string_view>& pieceAt) {
    for (const Listed& l : attachmentsOf(r)) {
        for (int cell : l.cells) {
            std::string_view piece = pieceAt[static_cast<std::size_t>(cell)];
            if (!piece.empty() && piece != "eye ball")
                return cellText(l.what, cell) + ", which holds a " + std::string(piece);
        }
    }
    return std::nullopt;
}

// Where the level start puts the board: column c of the top row is centred at x 153 + 35 (c - 5) and 32
// points wide, its pieces reaching up to y 92. A value in the HUD's third row reaches down to y 93 and is
// never wider than 40 points, centred on its box. The board is drawn above the HUD, so a live cell there
// hides the value; such a cell has to be a hole.
constexpr double kMiddleColumnX = 153, kColumnPitch = 35, kPieceHalfWidth = 16, kValueHalfWidth = 16;

std::optional<std::string> hudFault(const LevelRecord& r, const ModeLevel& played) {
    const BoardGrid grid{r.boardsize.first, r.boardsize.second};
    const BoardVariant& scene = boardScene();
    for (const HudSlot& slot : planhud(hudcounts(r, played), scene)) {
        if (slot.y != kHudLowRowY) continue;
        for (int column = 1; column <= grid.columns; ++column) {
            const double x = kMiddleColumnX + kColumnPitch * (column - 5);
            if (x + kPieceHalfWidth <= slot.x - kValueHalfWidth ||
                x - kPieceHalfWidth >= slot.x + kValueHalfWidth)
                continue;
            // Row `grid.rows` is the top one on the screen, the row next to the HUD.
            const int cell = grid.cellAt(column, grid.rows);
            if (std::find(played.blackhole.begin(), played.blackhole.end(), cell) == played.blackhole.end())
                return "cell " + std::to_string(cell) + " over the " +
                       std::string(scene.boxLabels[static_cast<std::size_t>(slot.box)]) + " box";
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view ruleName(LevelRule rule) {
    switch (rule) {
        case LevelRule::fieldsPresent:
            return "every field present";
        case LevelRule::cellsOnBoard:
            return "cells on the board";
        case LevelRule::noObstacleOnHole:
            return "no obstacle on a hole";
        case LevelRule::pulpWithinRuns:
            return "pulp within reach of a run";
        case LevelRule::onePiecePerCell:
            return "no two pieces in one cell";
        case LevelRule::attachmentsOnCandies:
            return "attachments only on candies";
        case LevelRule::keysNeedKeyhole:
            return "key cells only with a keyhole";
        case LevelRule::keyholeNeedsKeys:
            return "a keyhole only with key cells";
        case LevelRule::oneOrbKey:
            return "one orb key";
        case LevelRule::eggsWithinFlasks:
            return "eggs no more than flasks";
        case LevelRule::goalInEveryMode:
            return "at least one goal";
        case LevelRule::limitsAtLeastOne:
            return "every limit at least 1";
        case LevelRule::hudValuesInSight:
            return "HUD values in sight";
    }
    // Reached only by a value outside the enumerators above. With no default in the switch,
    // compilers that warn about unhandled enumerators can point out a new rule that lacks a name.
    return "unknown rule";
}

// For example: level 12 in mode "3": one orb key (2 orbs and 0 orb keys).
std::string describe(const LevelFault& fault) {
    return "level " + std::to_string(fault.level) + " in mode \"" + fault.mode +
           "\": " + std::string(ruleName(fault.rule)) + " (" + fault.detail + ")";
}

std::vector<std::string_view> goalsIn(const LevelRecord& r, std::string_view mode) {
    const ModeLevel played = playedIn(r, mode);
    std::vector<std::string_view> goals;
    // A cap of 0 still counts as a goal here; `checkLevel` refuses it afterwards under
    // `limitsAtLeastOne`.
    if (played.scorecap != -1) goals.push_back("Score Cap");
    // Crates alone are enough for this goal, even with no pulp listed.
    if (!r.jelly.empty() || !r.twirl.empty()) goals.push_back("Dark Pulp");
    if (!r.ing.empty()) goals.push_back("Cat");
    if (!r.lock.empty()) goals.push_back("Net");
    if (!r.worm.empty()) goals.push_back("Bat");
    if (!r.key.keys.empty() && !r.key.keyholes.empty()) goals.push_back("Bone frame");
    if (!r.bear.empty()) goals.push_back("Eye ball");
    // Eggs hide only when there are flasks enough for all of them.
    if (r.egg > 0 && static_cast<int>(r.mystery.size()) >= r.egg) goals.push_back("Candy");
    if (r.parrot.start > 0 && r.parrot.skips > 0) goals.push_back("Owl Skip");
    if (!r.orb.orbkey.empty()) goals.push_back("Orb");
    if (!r.frozen.empty() || r.crawler.cell > 0) goals.push_back("Slime");
    return goals;
}

std::optional<LevelFault> checkLevel(const LevelRecord& r, int number, std::string_view mode) {
    // Copies the mode, so the fault stays valid after the caller's view is gone.
    auto fault = [&](LevelRule rule, std::string detail) {
        return LevelFault{number, std::string(mode), rule, std::move(detail)};
    };
    if (auto f = fieldsFault(r, number)) return fault(LevelRule::fieldsPresent, *f);
    if (auto f = cellsFault(r)) return fault(LevelRule::cellsOnBoard, *f);
    const ModeLevel played = playedIn(r, mode);
    if (auto f = holesFault(r, played.blackhole)) return fault(LevelRule::noObstacleOnHole, *f);
    if (auto f = pulpFault(r, played.blackhole)) return fault(LevelRule::pulpWithinRuns, *f);
    std::vector<std::string_view> pieceAt;
    if (auto f = sharingFault(r, pieceAt)) return fault(LevelRule::onePiecePerCell, *f);
    if (auto f = candyFault(r, pieceAt)) return fault(LevelRule::attachmentsOnCandies, *f);
    if (!r.key.keys.empty() && r.key.keyholes.empty())
        return fault(LevelRule::keysNeedKeyhole, std::to_string(r.key.keys.size()) + " keys and no keyhole");
    // Without keys the level would show a keyhole that can never open.
    if (!r.key.keyholes.empty() && r.key.keys.empty())
        return fault(LevelRule::keyholeNeedsKeys,
                     "a keyhole on cell " + std::to_string(r.key.keyholes.front()) + " and no keys");
    // Orbs need exactly one orb key; without orbs, none or one is accepted. So 3 orbs with no key
    // fail, and so do 2 keys with no orbs.
    if (r.orb.orbkey.size() > 1 || (!r.orb.orbs.empty() && r.orb.orbkey.size() != 1))
        return fault(LevelRule::oneOrbKey, std::to_string(r.orb.orbs.size()) + " orbs and " +
                                               std::to_string(r.orb.orbkey.size()) + " orb keys");
    if (r.egg > static_cast<int>(r.mystery.size()))
        return fault(LevelRule::eggsWithinFlasks,
                     std::to_string(r.egg) + " eggs in " + std::to_string(r.mystery.size()) + " flasks");
    if (goalsIn(r, mode).empty()) return fault(LevelRule::goalInEveryMode, "nothing to achieve");
    // -1 means no limit and passes; 0 and other negative values do not.
    const std::pair<const char*, int> limits[] = {
        {"moves", played.movesleft}, {"seconds", played.expires}, {"score goal", played.scorecap}};
    for (const auto& [what, value] : limits)
        if (value != -1 && value < 1)
            return fault(LevelRule::limitsAtLeastOne, std::string(what) + " " + std::to_string(value));
    if (auto f = hudFault(r, played)) return fault(LevelRule::hudValuesInSight, *f);
    return std::nullopt;
}

// The position gives the level number, so records must lie in level order without gaps: index 4 is
// judged as level 5 and needs the caption "5".
std::vector<LevelFault> checkLevels(const std::vector<LevelRecord>& records) {
    std::vector<LevelFault> faults;
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::string_view mode : kModes)
            if (auto f = checkLevel(records[i], static_cast<int>(i) + 1, mode)) faults.push_back(*f);
    return faults;
}

}  // namespace wf
