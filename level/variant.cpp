/*
 * Supplies the value tables for three revisions of the board scene, each built on the first call
 * of its function and then handed out by const reference. The tables form a chain: levelCopy()
 * starts from a copy of levelCopy2(), which starts from a copy of boardScene(), and each overrides
 * what differs. A value changed in boardScene() therefore reaches both older revisions unless one
 * of them sets that field itself. Fields set nowhere here keep the defaults of the BoardVariant
 * declaration.
 */
#include "level/variant.hpp"

namespace wf {

const BoardVariant& boardScene() {
    // Designated initialisers must follow the declaration order of BoardVariant, so a new field
    // has to be placed here as it stands there. The text fields are views of string literals,
    // which live as long as the program, so copying the table is enough to share them.
    static const BoardVariant scene{
        .name = "level",
        .modelabels = {"Relax", "Easy", "Medium", "Hard", "Expert"},
        .defaultLabel = "Easy",
        .titleJoin = " - Level ",
        .title = {.face = 4, .size = 18, .color = {0.9f, 0.9f, 0, 1}},
        .boxLabels = {"Score", "Time left", "Moves Left", "Score Cap", "Dark Pulp", "Cat", "Net", "Bat",
                      "Bone frame", "Eye ball", "Candy", "Owl Skip", "Orb", "Slime"},
        .boxImage = "skins/hudbox2.png",
        .slimeBoxImage = "skins/hudbox2_slime.png",
        .boxValue = {.face = 1, .size = 13, .color = {1, 1, 1, 1}},
        .boxLabel = {.face = 4, .size = 13, .color = {0.1f, 0.1f, 0.1f, 1}},
        .panelImage = "skins/menuback.png",
        .headingJoin = " Level - ",
        .heading = {.face = 4, .size = 30, .color = {0.8f, 0.8f, 0.8f, 1}},
        .plateImage = "skins/indent.png",
        .objectiveWord = "Objective",
        .challengeWord = "Challenge",
        .plateText = {.face = 4, .size = 26, .color = {0.8f, 0.8f, 0, 1}},
        .goalLine = {.face = 4, .size = 20, .color = {1, 1, 1, 1}},
        .goals = {{
            {". Must score ", true, " points.", Ending::none},
            {". Remove ", true, " dark pulps.", Ending::none},
            {". Bring down ", true, " cat", Ending::plural},
            {". Free ", true, " item from web", Ending::plural},
            {". Collect ", true, " bat", Ending::plural},
            {". Get the Bone Frame.", false, "", Ending::none},
            {". Remove ", true, " eye ball", Ending::none},
            {". Find ", true, " cand", Ending::ies},
            {". Skip owl ", true, " times.", Ending::none},
            {". Remove ", true, " Orb", Ending::plural},
            {". Remove ", true, " slimed item", Ending::plural},
        }},
        .timeLimit = ". Time limit ",
        .movesLimit = ". Limited to ",
        .movesAfter = " swaps.",
        .playImage = "skins/btnplay.png",
        .expired = "Expired",
        .outOfTime = "You ran out of time.",
        .panelSound = "plank",
        .pressSound = "select",
        .introSound = "levelintro",
        .introVoice = "intro",
        .warnSound = "timebeat",
    };
    return scene;
}

namespace {

// Both colours are shared by the older revisions: the red by labels, headings, plates and end
// panels, the green by goal lines and the completion score. Changing one recolours all those
// places together.
constexpr engine::Color kDarkRed{0.8f, 0, 0, 1};
constexpr engine::Color kGreen{0, 0.6f, 0, 1};

}  // namespace

// The lambda lets the copy be altered freely before it becomes the const static; later calls skip
// it and return the same object.
const BoardVariant& levelCopy2() {
    static const BoardVariant revision = [] {
        BoardVariant v = boardScene();
        v.name = "level - Copy (2)";
        v.modelabels = {"RELAX", "EASY", "MEDIUM", "HARD", "EXPERT"};
        v.titleJoin = " - LEVEL ";
        v.title = {.face = 4, .size = 15, .color = {0.8f, 0.8f, 0.8f, 1}};
        // The labels go by position in HudBox order. A list that is too short still compiles and
        // leaves its last labels empty, so a new box needs its text inserted at the matching
        // place.
        v.boxLabels = {"Score", "Time left", "Moves Left", "Score Cap", "Dark Pulp",    "Candy Cane", "Net",
                       "Angel", "Wreath",    "na",         "Star",      "Penguin Skip", "Orb",        ""};
        v.boxValue = {.face = 4, .size = 10, .color = {1, 1, 1, 1}};
        v.boxLabel = {.face = 4, .size = 10, .color = kDarkRed};
        v.labelShadow = false;
        v.heading = {.face = 4, .size = 20, .color = kDarkRed};
        v.plateText = {.face = 4, .size = 18, .color = kDarkRed};
        v.plateWidth = 160;
        v.goalLine = {.face = 4, .size = 15, .color = kGreen};
        // One entry per Goal, in that order. For two cats on the first line, the third entry gives
        // "1. Bring down 2 Candy canes.": the number, the text before, the count, the noun and the
        // plural ending. An entry with `count` false carries its whole sentence in its first text.
        v.goals = {{
            {". Must score ", true, " points.", Ending::none},
            {". Remove ", true, " dark pulps.", Ending::none},
            {". Bring down ", true, " Candy cane", Ending::plural},
            {". Free ", true, " item from net", Ending::plural},
            {". Remove ", true, " angel", Ending::plural},
            {". Get the Wreath.", false, "", Ending::none},
            {". Get na", false, "", Ending::none},
            {". Find ", true, " Star", Ending::plural},
            {". Skip Penguin ", true, " times.", Ending::none},
            {". Remove ", true, " Orb", Ending::plural},
            {"", false, "", Ending::none},
        }};
        v.scoreLineKeepsPlace = true;
        v.expired = "EXPIRED";
        v.outOfTime = "YOU RAN OUT OF TIME.";
        v.outOfSwaps = "YOU RAN OUT OF SWAPS.";
        // This replaces the whole panel look, not single fields: a member left out would fall back
        // to the default of EndPanelLook, not to what boardScene() set.
        v.gameover = {.image = "skins/bigwhitebox.png",
                      .message = {20, kDarkRed},
                      .lines = {15, kDarkRed},
                      .buttonsFrom = -80,
                      .insta = false};
        // As with the game-over panel, the whole struct is replaced. The first two bonus texts
        // enclose one figure, so a score goal of 5000 reads "REACHED 5000 PTS."; the other four
        // stand before theirs.
        v.completion = {
            .titleJoin = " Level-",
            .title = {18, kDarkRed},
            .score = {18, kGreen},
            .plateAlpha = 0.8,
            .bonusSize = 12,
            .bonus = {"REACHED ", " PTS.", "DARK PULP X ", "CANDY CANE X ", "TIME LEFT X ", "MOVES LEFT X "},
            .banner = {12, kDarkRed},
            .buttonsFrom = -110,
            .buttonStep = 55,
            .insta = false};
        v.creatures = false;
        v.pestRule = false;
        v.debugmemory = true;
        v.debugTextSize = 11;
        v.debugTextureSize = true;
        v.debugstats = true;
        v.wrapTurnHolds = false;
        v.noLiveCellEnds = false;
        v.swapBack = false;
        v.meow = false;
        v.howl = false;
        v.batDust = false;
        v.crateBricks = false;
        v.pieOut = "balloonpop";
        v.catLeap = false;
        v.stopObstaclesAtCompletion = false;
        v.refillSettles = false;
        // Takes effect only together with `refillSettles` false above, since the settling fall
        // does not use this easing.
        v.refillEasing = engine::Easing::InOutBounce;
        v.ghosts = false;
        v.bellOnE = true;
        v.draculaSwirl = true;
        v.crateFlies = true;
        v.eyeballBlooms = true;
        v.pieImage = "movingimg/icing.png";
        v.catWaddles = true;
        v.draculaPirate = true;
        v.flaskBubble = false;
        v.eyeballStill = true;
        // Its spin names no period: it turns at the pace of the board's other turning images.
        v.owlFaceTurnMs = 200;
        return v;
    }();
    return revision;
}

const BoardVariant& levelCopy() {
    // The older revision differs from the later one in its memory line and in the pace of its roller and
    // its refill.
    static const BoardVariant revision = [] {
        // Calling levelCopy2() builds that table first if need be, and the copy keeps the changes
        // below out of it.
        BoardVariant v = levelCopy2();
        v.name = "level - Copy";
        v.debugTextSize = 15;
        // `debugmemory` stays true from the copied table, so the memory line is still shown, only
        // without its texture size.
        v.debugTextureSize = false;
        // For a gap of 12 the step is the ceiling of 12 / 5, which is 3, where the default share
        // of 2 gives 5. The ceiling keeps the step at 1 or more while a gap remains.
        v.rollShare = 1;
        v.rollOf = 5;
        v.refillEasing = engine::Easing::OutBounce;
        return v;
    }();
    return revision;
}

}  // namespace wf
