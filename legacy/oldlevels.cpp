/*
 * Turns the designs of a superseded table into level records and a finished record back into the
 * current form. oldLevelTable picks the revision's designs and hands each with its level number to
 * buildRecord, which has buildDesignedRecord produce a current record and copies it across. The
 * creature fields the revision lacks stay without a value, and a design that draws such a creature
 * throws, so the caller gets no table at all.
 */
#include "legacy/oldlevels.hpp"

#include <stdexcept>

#include "legacy/olddesign.hpp"

namespace wf {

std::string_view moduleName(TableRevision revision) {
    switch (revision) {
        case TableRevision::copy2:
            return "levels - Copy (2)";
        case TableRevision::copy:
            return "levels - Copy";
        case TableRevision::orig:
            return "levels_orig";
    }
    return "";
}

std::vector<std::string_view> OldLevelRecord::fieldNames() const {
    std::vector<std::string_view> names{"id",    "boardsize", "tilesize", "blackhole", "jelly", "ing",
                                        "twirl", "icing",     "lock",     "mystery",   "worm",  "key",
                                        "bomb",  "bear",      "parrot",   "egg",       "orb"};
    // These test whether the field exists, not whether it holds anything: an empty `frozen` is
    // still named. The list is therefore 23 names for `copy2`, 21 for `orig` and 20 for `copy`.
    if (pest) names.push_back("pest");
    if (crawler) names.push_back("crawler");
    if (frozen) names.push_back("frozen");
    for (std::string_view limit : {"movesleft", "expires", "scorecap"})
        names.push_back(limit);
    return names;
}

LevelRecord OldLevelRecord::asLevelRecord() const {
    LevelRecord r;
    r.id = id;
    r.boardsize = boardsize;
    r.tilesize = tilesize;
    r.blackhole = blackhole;
    r.jelly = jelly;
    r.ing = ing;
    r.twirl = twirl;
    r.icing = icing;
    r.lock = lock;
    r.mystery = mystery;
    r.worm = worm;
    r.key = key;
    r.bomb = bomb;
    r.bear = bear;
    r.parrot = parrot;
    r.egg = egg;
    r.orb = orb;
    // Absent and empty become the same here, so the revision's field set cannot be told from the
    // result.
    r.pest = pest.value_or(PestSetup{});
    r.crawler = crawler.value_or(CrawlerSetup{});
    r.frozen = frozen.value_or(std::vector<int>{});
    r.movesleft = movesleft;
    r.expires = expires;
    r.scorecap = scorecap;
    return r;
}

namespace {

OldLevelRecord buildRecord(TableRevision revision, int number, const olddesign::Design& design) {
    const std::string where = std::string(moduleName(revision)) + " level " + std::to_string(number);
    const LevelRecord drawn = buildDesignedRecord(where, number, design);

    OldLevelRecord r;
    r.id = drawn.id;
    r.boardsize = drawn.boardsize;
    r.tilesize = drawn.tilesize;
    r.blackhole = drawn.blackhole;
    r.jelly = drawn.jelly;
    r.ing = drawn.ing;
    r.twirl = drawn.twirl;
    r.icing = drawn.icing;
    r.lock = drawn.lock;
    r.mystery = drawn.mystery;
    r.worm = drawn.worm;
    r.key = drawn.key;
    r.bomb = drawn.bomb;
    r.bear = drawn.bear;
    r.parrot = drawn.parrot;
    // The egg and the three limits come straight from the design; the other fields come from the
    // drawn record.
    r.egg = design.egg;
    r.orb = drawn.orb;
    r.movesleft = design.movesleft;
    r.expires = design.expires;
    r.scorecap = design.scorecap;

    // A revision that has no field for a creature cannot have drawn one.
    const bool hasPest = revision != TableRevision::copy;
    const bool hasCrawlerAndSlime = revision == TableRevision::copy2;
    if (!hasPest && drawn.pest.present())
        throw std::logic_error(where + " draws a pest its table has no field for");
    if (!hasCrawlerAndSlime && (drawn.crawler.present() || !drawn.frozen.empty()))
        throw std::logic_error(where + " draws a crawler or slime its table has no field for");
    // Assigned even when the level draws no pest, so the field is then present but empty.
    // fieldNames relies on that to give the same names for every level of a revision.
    if (hasPest) r.pest = drawn.pest;
    if (hasCrawlerAndSlime) {
        r.crawler = drawn.crawler;
        r.frozen = drawn.frozen;
    }
    return r;
}

}  // namespace

std::vector<OldLevelRecord> oldLevelTable(TableRevision revision) {
    std::vector<olddesign::Design> designs;
    switch (revision) {
        case TableRevision::copy2:
            designs = olddesign::copy2();
            break;
        case TableRevision::copy:
            designs = olddesign::copy();
            break;
        case TableRevision::orig:
            designs = olddesign::orig();
            break;
    }
    std::vector<OldLevelRecord> records;
    records.reserve(designs.size());
    // Position 0 becomes level 1, the numbering OldLevelTable::at undoes when it subtracts one.
    for (std::size_t i = 0; i < designs.size(); ++i)
        records.push_back(buildRecord(revision, static_cast<int>(i) + 1, designs[i]));
    return records;
}

}  // namespace wf
