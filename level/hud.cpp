/*
 * Turns a level's record into its row of HUD boxes. The limits and goals are first reduced to
 * counts, the counts then decide which boxes appear and in which slot, and each box is drawn into
 * a group of its own. The order of drawing matters afterwards, because the value text is found
 * again by its place among the group's children. Nothing here is stored between calls.
 */
#include "level/hud.hpp"

#include "app/format.hpp"

namespace wf {

namespace {

// The top slot's y is reached by one step from here, and a column is full once y passes the third slot.
constexpr double kFirstY = 4;
constexpr double kSlotStep = 25;
constexpr double kLastSlotY = kHudLowRowY;
constexpr double kColumnStep = 80;

std::string outOf(int total) {
    return "0 / " + std::to_string(total);
}

// Positions count from 1. Position 0 wraps to a huge index and so fails the bounds test like one
// past the end; both give the empty name. That name is static so the returned reference stays
// valid.
const std::string& fontAt(const std::vector<std::string>& fonts, int position) {
    static const std::string none;
    const auto index = static_cast<std::size_t>(position - 1);
    return index < fonts.size() ? fonts[index] : none;
}

}  // namespace

// The three limits come from `played`, the goals from the record. `jellynumber` keeps its default
// of 0.
HudCounts hudcounts(const LevelRecord& record, const ModeLevel& played) {
    HudCounts c;
    c.expires = played.expires;
    c.movesleft = played.movesleft;
    c.scorecap = played.scorecap;
    c.pulpOrCrates = !record.jelly.empty() || !record.twirl.empty();
    c.cats = static_cast<int>(record.ing.size());
    c.nets = static_cast<int>(record.lock.size());
    c.bats = static_cast<int>(record.worm.size());
    c.keys = !record.key.keys.empty();
    c.bearnumber = static_cast<int>(record.bear.size());
    c.egg = record.egg;
    // Skips count only when the record gives a start above 0; otherwise the box stays away.
    c.parrotcount = record.parrot.start > 0 ? record.parrot.skips : 0;
    c.orbcount = static_cast<int>(record.orb.orbs.size() + record.orb.orbkey.size());
    // The crawler counts as one more slimed cell: 6 cells and a crawler give 7.
    c.frozencount = static_cast<int>(record.frozen.size()) + (record.crawler.cell > 0 ? 1 : 0);
    return c;
}

std::vector<HudSlot> planhud(const HudCounts& c, const BoardVariant& variant, double xscore, double yscore) {
    std::vector<std::pair<HudBox, std::string>> boxes;
    boxes.emplace_back(HudBox::score, "0");
    // A limit of -1 means none, so a limit of 0 still gets its box. The text is a fixed
    // placeholder, whatever `expires` holds.
    if (c.expires > -1) boxes.emplace_back(HudBox::timeleft, "00:00");
    if (c.movesleft > -1) boxes.emplace_back(HudBox::movesleft, std::to_string(c.movesleft));
    if (c.scorecap > -1) boxes.emplace_back(HudBox::scorecap, comma_value(c.scorecap));
    // The flag decides here, not the total: with `jellynumber` still 0 a test on it would drop the
    // box. It starts as "0 / 0".
    if (c.pulpOrCrates) boxes.emplace_back(HudBox::pulp, outOf(c.jellynumber));
    if (c.cats > 0) boxes.emplace_back(HudBox::cat, outOf(c.cats));
    if (c.nets > 0) boxes.emplace_back(HudBox::net, outOf(c.nets));
    if (c.bats > 0) boxes.emplace_back(HudBox::bat, outOf(c.bats));
    if (c.keys) boxes.emplace_back(HudBox::boneframe, "0 / 1");
    if (c.bearnumber > 0) boxes.emplace_back(HudBox::eyeball, outOf(c.bearnumber));
    if (c.egg > 0) boxes.emplace_back(HudBox::candy, outOf(c.egg));
    if (c.parrotcount > 0) boxes.emplace_back(HudBox::owlskip, outOf(c.parrotcount));
    if (c.orbcount > 0) boxes.emplace_back(HudBox::orb, outOf(c.orbcount));
    // Slime shows the plain number left, not a tally out of a total.
    if (variant.creatures && c.frozencount > 0)
        boxes.emplace_back(HudBox::slime, std::to_string(c.frozencount));

    std::vector<HudSlot> slots;
    double x = xscore, y = kFirstY;
    for (auto& [box, value] : boxes) {
        y += kSlotStep;
        // With the default arguments y runs 29, 54, 79; the fourth box would reach 104, so it goes
        // to x 120, y 29 instead.
        if (y > kLastSlotY) {
            y = yscore;
            x += kColumnStep;
        }
        slots.push_back({box, std::move(value), x, y});
    }
    return slots;
}

bool widesettings(int boxes, const BoardVariant& variant) {
    return boxes >= variant.wideButtonFrom;
}

// Minutes are not wrapped into hours: 125 gives "02:05" and 6000 gives "100:00".
std::string clocktext(int seconds) {
    auto twoDigits = [](int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); };
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

void fillhudbox(engine::Group& box, HudBox which, const std::string& value, const BoardVariant& variant,
                const std::vector<std::string>& fonts) {
    const std::string image{which == HudBox::slime ? variant.slimeBoxImage : variant.boxImage};
    box.newImage(image, variant.boxWidth, variant.boxHeight);
    const std::string label{variant.boxLabels[static_cast<std::size_t>(which)]};
    // The value must be the second child, straight after the image, since `hudvalue` looks it up
    // by that position.
    box.newText({.text = value,
                 .y = 5,
                 .face = fontAt(fonts, variant.boxValue.face),
                 .size = variant.boxValue.size,
                 .align = engine::TextAlign::Center,
                 .color = variant.boxValue.color});
    // Added before the label so that the label lies over it, half a point to the left and half a
    // point lower.
    if (variant.labelShadow)
        box.newText({.text = label,
                     .x = -0.5,
                     .y = -5.5,
                     .face = fontAt(fonts, variant.boxLabel.face),
                     .size = variant.boxLabel.size,
                     .align = engine::TextAlign::Center,
                     .color = variant.labelShadowColor});
    box.newText({.text = label,
                 .y = -6,
                 .face = fontAt(fonts, variant.boxLabel.face),
                 .size = variant.boxLabel.size,
                 .align = engine::TextAlign::Center,
                 .color = variant.boxLabel.color});
}

// Gives nullptr when there is no second child or it is not a text, so callers must test the result
// before using it.
engine::Text* hudvalue(engine::Group& box) {
    engine::DisplayHandle second = box.child(2);
    return second ? dynamic_cast<engine::Text*>(second.get()) : nullptr;
}

}  // namespace wf
