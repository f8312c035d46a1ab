// The records the board scene keeps for the running level: its status (`LevelStatus`, the record other
// modules read through `getlevelstatus`), the board geometry (`BoardConfig`) and the working copy of the
// level record with its limits as the game mode plays them (`currentlevel`). Plain data; `level` owns one of
// each.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "effects/boardlook.hpp"
#include "engine/core/display.hpp"
#include "level/boardmodel.hpp"
#include "level/levelrecord.hpp"

namespace wf {

// The owl's landing cells: `active` is set whenever the level has an owl, even with no cells listed.
struct CellSet {
    std::set<int> cells;
    bool active = false;
    bool contains(int cell) const { return cells.count(cell) > 0; }
};

// The running level's status. `free` replaces it by a fresh record with these defaults. Where the turn stands
// (the swap, the pass and the refill with their counts) is the turn's phase's, `level::turn`.
struct LevelStatus {
    // The mode text "1" to "5" once a level has started; the fresh record names the first mode.
    std::string levelmode = "1";
    std::string levelmodelabel = "Easy";  // "Relax", "Easy", "Medium", "Hard" or "Expert"
    int levelid = 0;
    std::string levelcaption;  // the level record's `id`
    bool nocurrentmove = true;
    std::string lastdirection;  // "horizontal" or "vertical": the axis of the last move
    // "playing", "options", "reshuffling", "encore", "completed", "gameover"; empty while no level runs.
    std::string status;
    int cascaders = 0;
    int moves = 0;
    std::int64_t score = 0;        // the score shown, rolled towards `scorebuffer`
    std::int64_t scorebuffer = 0;  // the score earned
    int elapsed = 0;               // seconds counted by the level clock
    int ingdone = 0;               // cats delivered
    int jellynumber = 0;           // pulp units to remove: layers plus 4 per crate
    int jellycount = 0;
    int netcount = 0;  // nets placed at the start
    int keycount = 0;  // keys on the board
    int bearnumber = 0;
    int bearcount = 0;
    int eggcount = 0;
    bool hasmovesleft = false;
    bool hastimer = false;
    bool hasscorecap = false;
    bool endwatchscore = false;
    int wrapcount = 0;
    int wrapmax = 3;
    int matchsoundmax = 3;
    int matchsound = 0;
    int jellysoundmax = 3;
    int jellysound = 0;
    int wormmax = 3;
    int matchpitch = 0;  // which match sound a cascade step plays
    int currentkeyholeidx = 0;
    int keyholecount = 0;  // 1 while the bone-frame goal is open
    engine::Handle<engine::Group> keyholeobj;
    double pulpalpha = 0.9;  // alpha of a cell background without pulp
    int ghostmax = 5;
    int ghostcount = 0;
    int animationcount = 0;  // holds on the board; above 0 the board ignores moves
    int parrotcount = 0;     // owl skips still needed
    int orbcount = 0;        // orbs and orb keys left
    int frozencount = 0;     // slimed cells left, plus one while a crawler lives
    CellSet parrotexlude;
    CellSet parrotinclude;
    CellSet crawlerexlude;
    int wormnumber = 0;  // bats to collect
    int wormcount = 0;
};

// The board's geometry and settings, one record for the module's life; the piece and tile sizes and the
// cells' ends, the part the effects read, come from `BoardLook`.
struct BoardConfig : BoardLook {
    double xindent = 35, yindent = 35;  // cell pitch: tile size + 1
    // The board's centre lies this far below the content centre: low enough that the top row's tiles clear
    // the HUD's third row of boxes, with a point or two to spare at the foot of the screen.
    double ytopindent = 45;
    double xscore = 40, yscore = 29;  // the first HUD slot
    std::vector<int> bottom;          // each column's lowest live cell: where cats are delivered
    std::vector<std::string> mysteryitems = kPlaceholderItems();
    LevelSize bombrange{30, 120};  // dynamite countdowns in seconds; set by the strict modes, never reset
    int delaycascade = 50;

    // What `free` leaves in `mysteryitems`; every level start replaces it before use.
    static std::vector<std::string> kPlaceholderItems() {
        return {"1", "L", "w", "LOCK", "CRATE", "PIE", "DROPITEM", "WORM"};
    }
};

// The running level's working record: the level record's lists (shared, never written) and the limits as the
// mode plays them; `movesleft` and `expires` count down in play. Never reset by `free`.
struct CurrentLevel {
    const LevelRecord* record = nullptr;
    std::string id;
    std::vector<int> bomb;  // empty where the mode drops dynamite
    PestSetup pest;         // all 0 where the mode drops the pest
    int netnumber = 0;      // nets to free
    int maxfreeze = 0;      // cells the crawler slimes at once
    int movesleft = -1;
    int expires = -1;
    int scorecap = -1;
};

}  // namespace wf
