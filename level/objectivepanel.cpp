/*
 * Turns a level's counts into numbered, worded lines: `objectivelines` walks the goals in a fixed
 * order, and a shared lambda skips goals that are not shown, numbers the rest and joins the
 * variant's text with the suffix from `ending`.
 */
#include "level/objectivepanel.hpp"

#include "app/format.hpp"

namespace wf {

namespace {

std::string ending(Ending rule, int count) {
    switch (rule) {
        case Ending::plural:
            // A count of 0 takes the singular form too: 3 gives "s.", while 1 and 0 give ".".
            return count > 1 ? "s." : ".";
        case Ending::ies:
            return count > 1 ? "ies." : "y.";
        case Ending::none:
            break;
    }
    return "";
}

}  // namespace

ObjectiveLines objectivelines(const GoalCounts& c, const BoardVariant& variant) {
    ObjectiveLines out;
    int number = 0;
    auto add = [&](Goal goal, bool shown, int count, const std::string& countText) {
        if (!shown) return;
        // The goal's enum value is the index into the variant's texts, so both must keep the same
        // order.
        const GoalText& text = variant.goals[static_cast<std::size_t>(goal)];
        std::string line = std::to_string(++number);
        line += text.before;
        if (text.count) line += countText;
        line += text.noun;
        line += ending(text.ending, count);
        out.goals.push_back(std::move(line));
    };

    if (c.scorecap > -1)
        add(Goal::score, true, c.scorecap, comma_value(c.scorecap));
    else if (variant.scoreLineKeepsPlace)
        out.goals.emplace_back();
    add(Goal::pulp, c.jellynumber > 0, c.jellynumber, std::to_string(c.jellynumber));
    add(Goal::cat, c.cats > 0, c.cats, std::to_string(c.cats));
    add(Goal::net, c.netcount > 0, c.netcount, std::to_string(c.netcount));
    add(Goal::bat, c.wormnumber > 0, c.wormnumber, std::to_string(c.wormnumber));
    add(Goal::key, c.keycount > 0, c.keycount, std::to_string(c.keycount));
    add(Goal::eyeball, c.bearnumber > 0, c.bearnumber, std::to_string(c.bearnumber));
    add(Goal::candy, c.egg > 0, c.egg, std::to_string(c.egg));
    add(Goal::owl, c.parrotcount > 0, c.parrotcount, std::to_string(c.parrotcount));
    add(Goal::orb, c.orbcount > 0, c.orbcount, std::to_string(c.orbcount));
    add(Goal::slime, variant.creatures && c.frozencount > 0, c.frozencount, std::to_string(c.frozencount));

    int limit = 0;
    if (c.expires > -1)
        out.challenge.push_back(std::to_string(++limit) + std::string(variant.timeLimit) +
                                FormatTime(c.expires));
    if (c.movesleft > -1)
        out.challenge.push_back(std::to_string(++limit) + std::string(variant.movesLimit) +
                                std::to_string(c.movesleft) + std::string(variant.movesAfter));
    return out;
}

}  // namespace wf
