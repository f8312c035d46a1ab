/*
 * Builds one level record from its table entry. The board picture is read into the record first,
 * because the later steps look at the start cells it marked: a design's owl, pest or crawler
 * settings are copied only when that start is above 0, and are otherwise ignored. The egg count
 * and the three limits are copied in any case, so a design that leaves a limit out passes on its
 * default of -1.
 */
#include "level/leveldesign.hpp"

#include <stdexcept>

#include "level/levelpicture.hpp"

namespace wf {

LevelRecord buildDesignedRecord(const std::string& where, int number, const LevelDesign& design) {
    LevelRecord record;
    record.id = std::to_string(number);
    // Tested before the read because a design's board is null by default.
    if (design.board == nullptr) throw std::logic_error(where + " has no board picture");
    if (std::string error = readLevelPicture(design.board, record); !error.empty())
        throw std::logic_error(where + ": " + error);
    // The picture marks where the owl, the pest and the crawler start; the rest of their setting is the
    // design's.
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

}  // namespace wf
