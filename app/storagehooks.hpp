// What the stored files need of two modules that lie above them. Each module hands itself to `gameconfig`
// when it is made, so storage builds and tests without either.
#pragma once

namespace wf {

// The sound manager: it applies the stored sound and music switches once they are read.
struct SoundSwitches {
    // Applies the record's sound and music states to the mixer and the music.
    virtual void checksound() = 0;
    virtual ~SoundSwitches() = default;
};

// The level table: which level numbers have a record, for the next level a completion unlocks.
struct LevelTableView {
    // True when level `number` (1-based) has a record.
    virtual bool haslevel(int number) const = 0;
    virtual ~LevelTableView() = default;
};

}  // namespace wf
