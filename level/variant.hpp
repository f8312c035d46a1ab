// What one revision of the board scene shows and how fast: its words, text faces and sizes, colours, panel
// layout, timings, sounds and the creatures it knows. The board scene reads every such value from its variant
// so that the older revisions that ship beside it are tables, not copies of the scene; where the code really
// takes another path the variant names the switch (`creatures`, `pestRule`, `debugmemory`,
// `scoreLineKeepsPlace`).
#pragma once

#include <array>
#include <string_view>

#include "engine/core/color.hpp"

namespace wf {

// The HUD boxes in the order `buildhud` places them.
enum class HudBox {
    score,
    timeleft,
    movesleft,
    scorecap,
    pulp,
    cat,
    net,
    bat,
    boneframe,
    eyeball,
    candy,
    owlskip,
    orb,
    slime,
    kCount
};
inline constexpr int kHudBoxCount = static_cast<int>(HudBox::kCount);

// The goals of the objective panel, in the order its lines are listed.
enum class Goal { score, pulp, cat, net, bat, key, eyeball, candy, owl, orb, slime, kCount };
inline constexpr int kGoalCount = static_cast<int>(Goal::kCount);

// How a goal line ends after its count.
enum class Ending {
    plural,  // "s." above 1, else "."
    none,    // nothing after the noun
    ies,     // "ies." above 1, else "y."
};

// One goal line: the running number, then `before`, the count (when `count`), `noun` and the ending.
struct GoalText {
    std::string_view before;
    bool count = true;
    std::string_view noun;
    Ending ending = Ending::none;
};

struct TextLook {
    int face = 4;  // 1-based position in the font list
    double size = 13;
    engine::Color color{1, 1, 1, 1};
};

struct BoardVariant {
    std::string_view name;

    // Mode labels for "1" to "5"; a mode the game does not know keeps `defaultLabel`.
    std::array<std::string_view, 5> modelabels;
    std::string_view defaultLabel;

    // The HUD: its title, the boxes and their labels.
    std::string_view titleJoin;  // between the mode label and the level caption
    TextLook title;
    double titleY = 7;
    double titleShiftWide = -75;  // where the title moves beside the wide settings button
    std::array<std::string_view, kHudBoxCount> boxLabels;
    std::string_view boxImage;
    std::string_view slimeBoxImage;
    double boxWidth = 78, boxHeight = 25;
    TextLook boxValue;
    TextLook boxLabel;
    bool labelShadow = true;  // a light copy under the label; without it the label takes the warning tint
    engine::Color labelShadowColor{0.8f, 0.8f, 0.8f, 1};
    int wideButtonFrom = 11;  // boxes (the Score box counted) from which the wide settings button is used

    // The objective panel.
    std::string_view panelImage;
    double panelWidth = 310, panelHeight = 450;
    std::string_view headingJoin;  // between the mode label and the level number
    TextLook heading;
    double headingY = -200;
    std::string_view plateImage;
    double plateWidth = 260, plateHeight = 22, plateAlpha = 0.7;
    double plateY = -160;
    std::string_view objectiveWord;
    std::string_view challengeWord;
    TextLook plateText;
    TextLook goalLine;
    double goalX = -120;
    double lineStep = 18;
    double challengeGap = 24;     // from the last goal line to the Challenge plate
    double challengeLineGap = 5;  // from the plate to the line before the first challenge line
    std::array<GoalText, kGoalCount> goals;
    std::string_view timeLimit;   // ". Time limit "
    std::string_view movesLimit;  // ". Limited to "
    std::string_view movesAfter;  // " swaps."
    // Without a score goal, the first line's place stays empty in some revisions.
    bool scoreLineKeepsPlace = false;
    std::string_view playImage;
    double playSize = 60, playY = 207;
    double promotionY = 127;

    // Timings in ms.
    double tickMs = 200;
    double clockMs = 1000;
    double rollMs = 20;
    double panelRiseMs = 300;  // the play button's first step: 30 points up
    double panelRise = 30;
    double panelLeaveMs = 300;  // then down off the screen
    double panelLeaveY = 800;
    double dropMs = 200, bounceMs = 100, bounce = 50;  // the board coming down
    double hudFadeMs = 500;
    double pulseMs = 200;  // the last seconds' pulse of the Time left box
    double pulseScale = 1.5;
    int warnFrom = 10;  // seconds left from which the clock warns
    double boardStartY = -600;

    // Texts of the level clock.
    std::string_view expired;
    std::string_view outOfTime;

    // Sounds and voice.
    std::string_view panelSound;  // the objective panel arriving
    std::string_view pressSound;  // a panel button released
    std::string_view introSound;  // the panel leaving
    std::string_view introVoice;  // the voice group then
    std::string_view warnSound;   // each warning second

    // Paths that differ: the revisions without pests, crawlers and slime skip their placers, box and goal.
    bool creatures = true;
    // The pest rule: a pest level loses its time limit, and its pest or its score goal, by mode.
    bool pestRule = true;
    // A memory line under the HUD, as the revisions that kept their debug switch show.
    bool debugmemory = false;
    double debugTextSize = 11;
};

// The board scene as the game plays it.
const BoardVariant& boardScene();

}  // namespace wf
