// The three superseded level tables that ship beside the current one, `levels - Copy (2)`, `levels - Copy`
// and `levels_orig`, each a plain list of level records indexed by level number. Nothing in the game
// obtains them: the board scene and the menus read `levels`. Their records have the fields of the current
// record in the same order and form, less the ones the older revisions never had: `levels - Copy` has no
// pest, crawler or slime, `levels_orig` a pest but no crawler or slime. A missing field reads as absent (no
// value), never as empty. Made by the game on first use (`game.get<levels_orig>()`), and never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/levelrecord.hpp"

namespace wf {

class Game;

// Which revision a table is, newest first.
enum class TableRevision { copy2, copy, orig };

// The name the game knows a revision's module by.
std::string_view moduleName(TableRevision revision);

// One record of a superseded table: the current record's fields, the last three of the obstacles optional.
struct OldLevelRecord {
    std::string id;
    LevelSize boardsize{9, 11};
    LevelSize tilesize{34, 34};
    std::vector<int> blackhole;
    std::vector<JellyCell> jelly;
    std::vector<int> ing;
    std::vector<int> twirl;
    std::vector<int> icing;
    std::vector<int> lock;
    std::vector<int> mystery;
    std::vector<int> worm;
    KeySetup key;
    std::vector<int> bomb;
    std::vector<int> bear;
    ParrotSetup parrot;
    int egg = 0;
    OrbSetup orb;
    std::optional<PestSetup> pest;           // in `levels - Copy (2)` and `levels_orig`
    std::optional<CrawlerSetup> crawler;     // in `levels - Copy (2)` only
    std::optional<std::vector<int>> frozen;  // in `levels - Copy (2)` only
    int movesleft = -1;
    int expires = -1;
    int scorecap = -1;

    // The names of the fields the record carries, in their order.
    std::vector<std::string_view> fieldNames() const;
    // The record in the current form, an absent field read as none, for the record checker.
    LevelRecord asLevelRecord() const;
};

// Every record of a revision, level 1 first.
std::vector<OldLevelRecord> oldLevelTable(TableRevision revision);

// A superseded table as a module of its own.
template <TableRevision R>
class OldLevelTable {
  public:
    static constexpr TableRevision kRevision = R;

    explicit OldLevelTable(Game&) : records_(oldLevelTable(R)) {}

    static std::string_view name() { return moduleName(R); }
    const std::vector<OldLevelRecord>& records() const { return records_; }
    int count() const { return static_cast<int>(records_.size()); }
    // The record of level `number` (1-based); nullptr below 1 or past the last level.
    const OldLevelRecord* at(int number) const {
        if (number < 1 || number > count()) return nullptr;
        return &records_[static_cast<std::size_t>(number - 1)];
    }

  private:
    std::vector<OldLevelRecord> records_;
};

// `levels - Copy (2)`, `levels - Copy` and `levels_orig`.
using levels_Copy_2 = OldLevelTable<TableRevision::copy2>;
using levels_Copy = OldLevelTable<TableRevision::copy>;
using levels_orig = OldLevelTable<TableRevision::orig>;

}  // namespace wf
