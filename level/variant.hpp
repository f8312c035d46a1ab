// What one revision of the board scene shows and how fast: its words, text faces and sizes, colours, panel
// layout, timings, sounds and the creatures it knows. The board scene reads every such value from its variant
// so that the older revisions that ship beside it are tables, not copies of the scene; where the code really
// takes another path the variant names the switch (`creatures`, `pestRule`, `debugmemory`,
// `scoreLineKeepsPlace`).
#pragma once

#include <array>
#include <string_view>

#include "engine/core/color.hpp"
#include "engine/core/easing.hpp"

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

// A text of an end panel: its size and colour (white where the panel gives none).
struct PanelText {
    double size = 25;
    engine::Color color{1, 1, 1, 1};
};

// The game-over panel.
struct EndPanelLook {
    std::string_view image = "skins/exitbox.png";
    PanelText message{30};
    PanelText lines{25};  // the level line and the score line
    double buttonsFrom = -110;
    bool insta = true;
};

// The completion panel and its bonus tally.
struct CompletionLook {
    std::string_view titleJoin = " Level-";
    PanelText title{28, {1, 1, 0, 1}};
    PanelText score{25};
    double plateAlpha = 0.5;
    double bonusSize = 16;
    // The bonus lines before their figure: score goal (and after it), pulp, cats, time, moves.
    std::array<std::string_view, 6> bonus{"Reached ",      " pts.",        "Dark pulp X ",
                                          "Candy cane X ", "Time left X ", "Moves left X "};
    PanelText banner{16, {0, 0, 0, 1}};
    double buttonsFrom = -122, buttonStep = 50;
    bool insta = true;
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

    // Texts of the level clock and the game-over messages.
    std::string_view expired;
    std::string_view outOfTime;
    std::string_view outOfSwaps = "You ran out of swaps.";
    // The score roller's step: the ceiling of gap x rollShare / rollOf.
    int rollShare = 2, rollOf = 5;

    // Sounds and voice.
    std::string_view panelSound;  // the objective panel arriving
    std::string_view pressSound;  // a panel button released
    std::string_view introSound;  // the panel leaving
    std::string_view introVoice;  // the voice group then
    std::string_view warnSound;   // each warning second

    // The end panels.
    EndPanelLook gameover;
    CompletionLook completion;

    // Paths that differ: the revisions without pests, crawlers and slime skip their placers, box and goal.
    bool creatures = true;
    // The pest rule: a pest level loses its time limit, and its pest or its score goal, by mode.
    bool pestRule = true;
    // A memory line under the HUD, as the revisions that kept their debug switch show; `debugTextureSize`
    // ends it with the largest texture size.
    bool debugmemory = false;
    double debugTextSize = 11;
    bool debugTextureSize = false;
    // The statistics block of the completion panel, the other debug switch.
    bool debugstats = false;

    // The turn.
    bool wrapTurnHolds = true;             // the first-stage turn of a wrappercandy holds the board
    bool noLiveCellEnds = true;            // a board without a playable cell is a game over
    bool swapBack = true;                  // a swap that matches nothing goes back
    bool meow = true;                      // a matching swap that moves a cat meows
    bool howl = true;                      // a swap with a Dracula piece howls
    bool batDust = true;                   // a hit bat that survives sheds dust
    bool crateBricks = true;               // a hit crate: bricks and smoke with `brick`; else `drums` alone
    std::string_view pieOut = "sweeping";  // the removal kind of a hit pie ("balloonpop": a burst)
    bool catLeap = true;                   // a delivered cat: the leap effect; else it flies off itself
    bool stopObstaclesAtCompletion = true;
    // The refill: a linear fall past the cell and a settle back; without it one move in `refillEasing`.
    bool refillSettles = true;
    engine::Easing refillEasing = engine::Easing::Linear;

    // Removal looks.
    bool ghosts = true;          // a removed "d" candy lets a ghost rise
    bool bellOnE = false;        // a removed "e" candy rings the bell
    bool draculaSwirl = false;   // a spent Dracula swirls itself instead of the burst
    bool crateFlies = false;     // a hit crate's second stage flies to the foot of the board
    bool eyeballBlooms = false;  // an eye ball leaves in a bloom instead of the pop

    // Piece looks.
    std::string_view pieImage = "movingimg/icing2.png";
    bool catWaddles = false;     // one swaying image instead of tail, body and face
    bool draculaPirate = false;  // `hoho` and the caped sprite instead of the Dracula face
    bool flaskBubble = true;
    bool eyeballStill = false;  // one still image a point past the tile
    // The step period of the owl face's turning; 0: it does not turn.
    double owlFaceTurnMs = 0;
};

// The board scene as the game plays it.
const BoardVariant& boardScene();
// The two older revisions that ship beside it: `level - Copy (2)` and the older `level - Copy`.
const BoardVariant& levelCopy2();
const BoardVariant& levelCopy();

}  // namespace wf
