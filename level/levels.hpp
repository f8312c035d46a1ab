// The level table: the 60 designed levels, shared by every game mode. Made once per game as
// `game.get<levels>()`; the records never change while the game runs, so references to them stay valid for
// the life of the module.
#pragma once

#include <vector>

#include "app/storagehooks.hpp"
#include "level/levelrecord.hpp"

namespace wf {

class Game;
class gameconfig;

class levels : public LevelTableView {
  public:
    // Hands itself to storage (`gameconfig::attachLevelTable`) until it goes.
    explicit levels(Game& game);
    ~levels() override;
    levels(const levels&) = delete;
    levels& operator=(const levels&) = delete;

    // Every record, level 1 first.
    const std::vector<LevelRecord>& records() const { return records_; }
    // How many levels exist.
    int count() const { return static_cast<int>(records_.size()); }
    // The record of level `number` (1-based); nullptr below 1 or past the last level.
    const LevelRecord* at(int number) const;
    // True when `at(number)` has a record: what storage asks for the next level.
    bool haslevel(int number) const override { return at(number) != nullptr; }

  private:
    gameconfig& config_;
    std::vector<LevelRecord> records_;
};

}  // namespace wf
