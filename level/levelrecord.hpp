// One designed level as the board reads it at level start: which cells are holes, what lies under and on each
// cell, which creatures walk the board, and the limits and goals. Every field is always present; "none" is an
// empty list, the all-zero entry or -1, never a missing field. The table is never written during play.
#pragma once

#include <string>
#include <vector>

namespace wf {

// A column-by-row or width-by-height pair.
struct LevelSize {
    int first = 0;
    int second = 0;
    bool operator==(const LevelSize&) const = default;
};

// Pulp under one cell and how many layers of it.
struct JellyCell {
    int cell = 0;
    int layers = 0;
    bool operator==(const JellyCell&) const = default;
};

// The keyhole (only the first entry counts) and the cells whose candies carry keys; both empty without keys.
struct KeySetup {
    std::vector<int> keyholes;
    std::vector<int> keys;
};

// The owl: its start cell and how many times it must be chased off (-1 both when the level has no owl), and
// the cells where it may not land and where it should land.
struct ParrotSetup {
    int start = -1;
    int skips = -1;
    std::vector<int> excluded;
    std::vector<int> included;
    bool present() const { return start > 0; }
};

// The first orb key (at most one cell) and the orbs; both empty without orbs.
struct OrbSetup {
    std::vector<int> orbkey;
    std::vector<int> orbs;
};

// The pest: cell, hits to beat it and its countdown in seconds; all 0 without a pest.
struct PestSetup {
    int cell = 0;
    int hits = 0;
    int seconds = 0;
    bool present() const { return cell > 0; }
};

// The crawler like the pest, plus the cells it may never slime.
struct CrawlerSetup {
    int cell = 0;
    int hits = 0;
    int seconds = 0;
    std::vector<int> excluded;
    bool present() const { return cell > 0; }
};

struct LevelRecord {
    std::string id;                // caption: the level number as text
    LevelSize boardsize{9, 11};    // columns, rows
    LevelSize tilesize{34, 34};    // tile width, height in points
    std::vector<int> blackhole;    // holes: cells that are not part of the board
    std::vector<JellyCell> jelly;  // pulp and its layers
    std::vector<int> ing;          // cats at the start
    std::vector<int> twirl;        // crates
    std::vector<int> icing;        // pies
    std::vector<int> lock;         // candies under a net
    std::vector<int> mystery;      // mystery flasks
    std::vector<int> worm;         // bats
    KeySetup key;                  // keyhole and keys
    std::vector<int> bomb;         // candies carrying dynamite
    std::vector<int> bear;         // eye balls
    ParrotSetup parrot;            // the owl
    int egg = 0;                   // eggs hidden in mystery flasks
    OrbSetup orb;                  // orb key and orbs
    PestSetup pest;                // the pest
    CrawlerSetup crawler;          // the crawler and the cells it spares
    std::vector<int> frozen;       // slimed cells at the start
    int movesleft = -1;            // move limit; -1 none
    int expires = -1;              // time limit in seconds; -1 none
    int scorecap = -1;             // score goal; -1 none
};

}  // namespace wf
