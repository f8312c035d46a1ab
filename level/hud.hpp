// The level's HUD as the level start lays it out: which boxes a level shows, their first values and slots,
// the settings button that fits beside them, and the text of the level clock. The plan is pure data so the
// layout rules are testable without drawing; `fillhudbox` draws one box into its group.
#pragma once

#include <string>
#include <vector>

#include "engine/core/display.hpp"
#include "level/levelrecord.hpp"
#include "level/modescale.hpp"
#include "level/variant.hpp"

namespace wf {

// What decides the boxes: the limits after the mode scaling and the level's goals.
struct HudCounts {
    int expires = -1;
    int movesleft = -1;
    int scorecap = -1;
    bool pulpOrCrates = false;  // the record lists pulp or crates
    int jellynumber = 0;        // still 0 when the HUD is built: the pulp is counted after it
    int cats = 0;
    int nets = 0;
    int bats = 0;
    bool keys = false;  // the record lists key cells
    int bearnumber = 0;
    int egg = 0;
    int parrotcount = 0;
    int orbcount = 0;
    int frozencount = 0;
};

// The counts of a record as a mode plays it, as the level start has them when it builds the HUD (the pulp not
// counted yet).
HudCounts hudcounts(const LevelRecord& record, const ModeLevel& played);

struct HudSlot {
    HudBox box = HudBox::score;
    std::string value;  // the first value
    double x = 0, y = 0;
};

// The boxes in the order they are placed, each in its slot: three to a column at y 29, 54 and 79, columns 80
// apart from `xscore` (a 13th and 14th box go beyond the content's right edge).
std::vector<HudSlot> planhud(const HudCounts& counts, const BoardVariant& variant, double xscore = 40,
                             double yscore = 29);

// The third row of slots. Its boxes end a point above the board's top row of tiles; a value there is still
// drawn down into the pieces of that row.
inline constexpr double kHudLowRowY = 79;

// True when that many boxes (the Score box counted) leave room only for the wide settings button.
bool widesettings(int boxes, const BoardVariant& variant);

// The Time left box's text for a number of seconds: minutes and seconds, two digits each ("05:00").
std::string clocktext(int seconds);

// Fills an empty box group: the box image, the value, the label's shadow (where the variant has one) and the
// label.
void fillhudbox(engine::Group& box, HudBox which, const std::string& value, const BoardVariant& variant,
                const std::vector<std::string>& fonts);

// What a goal box keeps besides its children: `checked` while its goal is ticked off.
struct HudBoxFields {
    bool checked = false;
};

// The value text of a filled box (its second child), or nullptr.
engine::Text* hudvalue(engine::Group& box);

}  // namespace wf
