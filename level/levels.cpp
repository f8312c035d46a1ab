#include "level/levels.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "level/levelpicture.hpp"

namespace wf {

namespace {

// One designed level: its board picture (symbols in level/levelpicture.hpp) and what a picture cannot show.
struct LevelDesign {
    const char* board = nullptr;
    int movesleft = -1;
    int expires = -1;
    int scorecap = -1;
    int owlSkips = -1;
    std::vector<int> owlExcluded{};
    std::vector<int> owlIncluded{};
    int egg = 0;
    int pestHits = 0;
    int pestSeconds = 0;
    int crawlerHits = 0;
    int crawlerSeconds = 0;
    std::vector<int> crawlerExcluded{};
};

// Cell number of a column (from the left) and row (from the bottom) on the 9 by 11 board.
constexpr int at(int column, int row) {
    return (column - 1) * 11 + row;
}

// clang-format off
std::vector<LevelDesign> designs() {
    return {
// 1. The pumpkin: only holes, and a score to reach at leisure.
{.board = R"(
    # # # # . # # # #
    # # . . . . . # #
    # . . . . . . . #
    . . . . . . . . .
    . . # . . . # . .
    . . . . . . . . .
    . . . . . . . . .
    . . # . . . # . .
    . . . . . . . . .
    # . . . . . . . #
    # # . . . . . # #
)", .scorecap = 10000},

// 2. Slime pit: pulp above and below a slimed waist.
{.board = R"(
    # # . . . . . # #   | . . . . . . . . .
    # . . . . . . . #   | . 1 1 1 1 1 1 1 .
    . . . . . . . . .   | 1 1 2 3 3 3 2 1 1
    . . . . . . . . .   | 1 1 2 3 3 3 2 1 1
    S . S . S . S . S   | . . . . . . . . .
    # S S S S S S S #   | . . . . . . . . .
    # # S S S S S # #   | . . . . . . . . .
    . S . S . S . S .   | . . . . . . . . .
    . . . . S . . . .   | 1 2 2 2 1 2 2 2 1
    # . . . . . . . #   | . 1 1 . . . 1 1 .
    # # . . # . . # #   | . . . . . . . . .
)", .movesleft = 55, .expires = 300, .scorecap = 40000},

// 3. The pie cellar: keys scattered above, the keyhole in the far corner behind a wall of pies.
{.board = R"(
    # # # . k . # # #   | . . . . . . . . .
    # # P . k . P # #   | . . . . . . . . .
    # . k . . . k . #   | . . . . . . . . .
    . . . P . P . . .   | 2 2 2 . . . 2 2 2
    k P . # . # . P k   | . . . . . . . . .
    # P . . k . . . .   | . . 2 2 . 2 2 2 .
    # # P . . . . P k   | . . . . . . . . .
    # # # P . k . P .   | . . . . 2 . . . 2
    # # # P P k P P .   | . . . . . . . . 2
    # # # # P P P P k   | . . . . . . . . 2
    # # # # # P P P K   | . . . . . . . . .
)", .movesleft = 70, .expires = 420, .scorecap = 40000},
    };
}
// clang-format on

LevelRecord buildRecord(int number, const LevelDesign& design) {
    LevelRecord record;
    record.id = std::to_string(number);
    if (design.board == nullptr) throw std::logic_error("level " + record.id + " has no board picture");
    if (std::string error = readLevelPicture(design.board, record); !error.empty())
        throw std::logic_error("level " + record.id + ": " + error);
    if (record.parrot.start > 0) {
        record.parrot.skips = design.owlSkips;
        record.parrot.excluded = design.owlExcluded;
        record.parrot.included = design.owlIncluded;
    }
    record.egg = design.egg;
    if (record.pest.cell > 0) {
        record.pest.hits = design.pestHits;
        record.pest.seconds = design.pestSeconds;
    }
    if (record.crawler.cell > 0) {
        record.crawler.hits = design.crawlerHits;
        record.crawler.seconds = design.crawlerSeconds;
        record.crawler.excluded = design.crawlerExcluded;
    }
    record.movesleft = design.movesleft;
    record.expires = design.expires;
    record.scorecap = design.scorecap;
    return record;
}

}  // namespace

levels::levels(Game&) {
    const std::vector<LevelDesign> all = designs();
    records_.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        records_.push_back(buildRecord(static_cast<int>(i) + 1, all[i]));
}

const LevelRecord* levels::at(int number) const {
    if (number < 1 || number > count()) return nullptr;
    return &records_[static_cast<std::size_t>(number - 1)];
}

}  // namespace wf
