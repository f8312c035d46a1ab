#include "level/variant.hpp"

namespace wf {

const BoardVariant& boardScene() {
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

}  // namespace wf
