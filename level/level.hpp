// The board scene `level`: one level at a time, from `jumpstart` (the board built from the level table in a
// game mode, the HUD and the objective panel) through play (the board tick, the level clock, swipes turned
// into moves) to `free`, which tears it down. All state of the running level lives here: its status record,
// the board configuration, the working level record, the cells with their pieces, the display layers, the
// lists of running transitions and timers and the animation counter.
//
// Lifetimes: every callback that can run outside the scene's own lists captures the level's generation
// number, which `free` (and so every `jumpstart`) renews, and leaves the board alone once it no longer
// matches.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lists.hpp"
#include "effects/animationcounter.hpp"
#include "effects/boardholds.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"
#include "engine/net/json.hpp"
#include "level/blastrules.hpp"
#include "level/boardmodel.hpp"
#include "level/goalrules.hpp"
#include "level/levelstate.hpp"
#include "level/matchfinder.hpp"
#include "level/swipe.hpp"
#include "level/variant.hpp"

namespace engine {
class Engine;
}

namespace wf {

class Game;
class gameconfig;
class keysound;
struct PieceFields;

// The last move the player started: the swiped cell, the cell it swaps with and the direction.
struct LevelMove {
    int cell = 0;
    int partner = 0;
    SwipeDirection direction = SwipeDirection::up;
};

class level {
  public:
    // The board scene in use: it installs the sound manager's match pitch, the cleanup helper's listener
    // remover and the "level" state entry, which stay its own whatever else is made.
    explicit level(Game& game);
    ~level();
    level(const level&) = delete;
    level& operator=(const level&) = delete;

    // ---- Members other modules call

    // Starts level `levelid` in game mode `levelmode` ("1" to "5"): ends the running level, builds the board
    // and the HUD and shows the objective panel; `status` is "playing" from then on. A number without a
    // record is refused (logged, false) and leaves whatever runs untouched. A mode other than "1" to "5"
    // keeps the label "Easy" and scales nothing.
    bool jumpstart(const std::string& levelmode, int levelid);
    // The same from a record that does not come from the table (a superseded table's, one the maker's server
    // sent), which must outlive the level. A record that breaks a level rule in that mode is refused (the
    // level, mode and rule logged, false) before anything is torn down or built, so the running level stays.
    bool jumpstart(const std::string& levelmode, int levelid, const LevelRecord& record);
    // Ends the level: every list, timer and group of the scene cancelled and cleaned, fresh records and
    // groups, a new generation. The key listener stays. Safe with no level running, and twice in a row.
    void free();
    // The live record itself, renewed by every `free`.
    LevelStatus& getlevelstatus() { return status_; }
    // Pauses (resumes) the level clock of a timed level and the pest, crawler and dynamite timers; the tick,
    // the hint delay and the score roller go on. Called when the options panel opens (closes by resume).
    void pausetime();
    void resumetime();
    // A new list of the scene's 25 groups, the HUD layer first (its first child is the dimming backdrop once
    // the objective panel is built). `free` makes new groups, so callers ask again each time.
    std::vector<engine::Handle<engine::Group>> getlevelgroups() const;
    // Takes the piece touch listener off an object and clears its `hasbutton`.
    void removeListener(engine::DisplayObject& object);
    // Adds n to the animation counter; a negative n never takes it below 0. For effects that count their own
    // holds; `ext_hold` and `ext_release` are the safe pair.
    void ext_updateanimation(int n) { counter_.add(n); }
    // A hold on the board for an effect of the animation library, and its give-back (at most once; ignored
    // after a move start or level start has reset the counter).
    AnimationHold ext_hold() { return addanimation(); }
    void ext_release(const AnimationHold& hold) { giveback(hold); }
    // This scene's counter and generation as the animation library's effects hold and check them: the scene
    // hands it to every effect it starts, so a revision's effects hold the revision.
    BoardHolds& holds() { return holds_; }
    // The board geometry, for the animation library.
    BoardConfig& returnboardconfig() { return boardconfig_; }
    // The group of the settings button, handed to the options panel.
    engine::Handle<engine::Group> settingsbutton() const { return settingsbutton_; }

    // ---- The board's own operations that the level's effects share

    // True while nothing holds the board.
    bool isidle() const { return counter_.idle(); }
    // The turn has settled: no swap under way or waiting to settle, no match pass pending or running, no
    // refill, nothing holding the board, and the level judged on the board as it now stands. The level is
    // judged, a move starts and a creature acts (a pest's hop, a crawler's sliming, dynamite going off) only
    // then; this is the one place that answers it.
    bool settled() const { return atrest() && !judgedue_; }
    // A hold on the board (+1) and its give-back (-1 at most once, only for a hold of the current turn).
    AnimationHold addanimation() { return counter_.hold(); }
    void giveback(const AnimationHold& hold) { counter_.giveBack(hold); }
    // The level's generation: a callback that captured an older one must leave the board alone.
    std::uint64_t generation() const { return generation_; }
    bool current(std::uint64_t generation) const { return generation == generation_; }

    // ---- What the running level holds, for the automation state and the tests

    const BoardCells& cells() const { return cells_; }
    // The piece shown in a cell (an empty handle off the board or between levels).
    engine::Handle<engine::Group> pieceAt(int cell) const;
    // The pulp layers under a cell (4 under a crate that has been hit); 0 off the board or between levels.
    int pulpAt(int cell) const;
    const CurrentLevel& currentlevel() const { return currentlevel_; }
    const std::optional<LevelMove>& lastmove() const { return lastmove_; }
    engine::TimerHandle boardTick() const { return ticktimer_; }
    engine::TimerHandle hintTimer() const { return hinttimer_; }
    const std::vector<int>& hintcells() const { return hintcells_; }
    engine::TimerHandle levelClock() const { return clocktimer_; }
    // The current pest's and crawler's pieces (empty handles when there is none).
    engine::Handle<engine::Group> pestpiece() const { return pestpiece_; }
    engine::Handle<engine::Group> crawlerpiece() const { return crawlerpiece_; }
    engine::Handle<engine::Group> objectivepanel() const { return objectivepanel_; }
    engine::Handle<engine::Group> hudbox(HudBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
    engine::Handle<engine::Group> endpanel() const { return endpanel_; }
    const MarkMap& markmap() const { return markmap_; }
    const BoardVariant& variant() const { return *variant_; }
    // Puts a new candy of `kind` (a to f, with `special` and a linecandy's `direction`) into a cell that
    // holds a plain piece, or a plain candy that carries a key or the owl (which it keeps); false, changing
    // nothing, for a cell that holds anything else. For tests and tools that need a known board; the swipe
    // flags are not touched.
    bool setcandy(int cell, char kind, char special = '\0', const std::string& direction = {});
    // Sets the moves left on a level with a move limit, its box showing the number; for tests that need the
    // last move without playing every move before it.
    void setmovesleft(int moves);
    // The automation state of the running level; null between levels.
    engine::Json state() const;
    // Plays the levels of `table` from now on instead of the game's level table; for tests and tools that
    // run a revision on the superseded tables. An empty table goes back to the game's.
    void settable(std::vector<LevelRecord> table) { table_ = std::move(table); }

  protected:
    // A revision of the board scene on its own table of values. It installs no hook of the game's: it
    // reports through a state entry of its own name and leaves the board scene's hooks as they are.
    level(Game& game, const BoardVariant& variant);

  private:
    level(Game& game, const BoardVariant& variant, bool inuse);
    const LevelRecord* record(int levelid);
    // Lifecycle (level.cpp; `runpiecetimer` in levelcountdowns.cpp).
    std::vector<engine::Handle<engine::Group>> allgroups() const;
    void makeGroups();
    void cleanGroups();
    bool presskey(const engine::KeyEvent& key);
    void tickboard();
    // Everything of the turn is over but its judgement: `settled` less the judgement still due.
    bool atrest() const;
    // Makes the judgement asked for while the board was moving, once it is at rest: from the board tick,
    // and from a touch, which must not start a move before the last one's board is judged.
    void judgeifdue();
    void openoptions();
    void cancelhint();
    void cancelturn();
    void stoptimers();
    void runpesttimer(bool on);
    void runcrawlertimer(bool on);
    void runobstacletimers(bool on);
    void runpiecetimer(engine::DisplayObject& piece, engine::TimerHandle& timer, bool on);

    // Level start (levelstart.cpp).
    void readlevel(const LevelRecord& record, const std::string& levelmode, int levelid);
    void buildboard();
    void buildedges();
    void placelayers();
    void placecreatures();
    void debugline();

    // Pieces and their set-up (piecefactory.cpp; the keys and the keyhole in levelkeys.cpp, the owl in
    // levelowl.cpp, the swipe flags and the cells' places in levelstart.cpp).
    engine::Handle<engine::Group> makecandy(int cell, double x, double y, double indent, char special,
                                            bool ignorerule, char ising = '\0', char istwirl = '\0',
                                            char isicing = '\0', int isworm = 0);
    void resetcell(int cell);
    void makeorbkey(int cell, int orbsleft);
    void makeblackhole(int cell);
    void placeholes();
    void placecat(int cell, bool replace);
    void placecats();
    void placemystery();
    void placeblocker(int cell, char istwirl, char isicing, int isworm);
    void placepies();
    void placecrates();
    void placebats();
    void placeeyeballs();
    void placenets();
    void placekeys();
    void placekey(int cell);
    void makekeyhole(int cell);
    void placeowl();
    void placeorbs();
    // Puts a named attachment image on the piece of a cell, on top of what it carries.
    engine::Handle<engine::Image> attach(int cell, std::string_view name, const std::string& image, double w,
                                         double h, double dy = 0);
    void untouchable(int cell);
    void setswipeflags();
    double cellX(int cell) const;
    double cellY(int cell) const;

    // HUD, objective panel, play and the clock (levelplay.cpp; the hint and the panels' buttons in
    // levelend.cpp).
    void buildhud();
    void showobjectives();
    void closeobjectives(engine::DisplayObject& button);
    void startplay();
    void countdown();
    void starthint();
    void armhint();  // the hint delay, whatever the status
    void findhint();
    void pulsehint(int cell);
    bool pressbutton(engine::TouchEvent& event);
    bool touchcandy(engine::TouchEvent& event);
    void startmove(engine::DisplayObject& piece, SwipeDirection direction);

    // The turn (levelturn.cpp): the swap, the match pass and what it sets off, removals and the refill; the
    // combinations of two specials in levelcombo.cpp.
    void swapit(engine::Handle<engine::Group> moving, engine::Handle<engine::Group> partner, bool test);
    void finishswap(engine::Handle<engine::Group> a, engine::Handle<engine::Group> b, bool test);
    void countmove();
    bool docombo(int s, int t);
    void combokindsweep(int d, int partner, char kind, Combo combo, const std::string& direction);
    void spindracula(int d, double ms, std::function<void()> then);
    void cleanlightning(double ms);
    void combinationpass(double ms);
    bool findmatches(bool combination);
    CellKinds piecekinds() const;
    void hitobstacles();
    void hitobstacle(int cell);
    void openmystery(int cell, const std::string& mark);
    void delivercats();
    void catflight(int cell, engine::Handle<engine::Group> cat);
    void chainit();
    void makespecial(int cell, const std::string& mark);
    void removecandy(engine::Handle<engine::Group> piece, const std::string& mark);
    void removestage(engine::Handle<engine::Group> piece, AnimationHold hold, bool special);
    void removefinal(engine::Handle<engine::Group> piece, AnimationHold hold);
    void replacenow(engine::Handle<engine::Group> piece, AnimationHold hold);
    void collectandclear(engine::Handle<engine::Group> piece, int cell);
    void hitpulp(int cell);
    void shadepulp(int cell);
    bool canblast(int cell);
    void blastwrap(int cell);
    void clearrow(int cell);
    void clearcolumn(int cell);
    void clearline(const std::vector<int>& cells, const char* outtype);
    void floatghost(engine::Handle<engine::Group> piece);
    void flashcell(int cell);
    // Keys and the keyhole (levelkeys.cpp; `passorbkey` in levelturn.cpp).
    void collectkey();
    void showkey(engine::Handle<engine::Group> keyhole);
    void keyturnstep(engine::Handle<engine::Group> keyhole, int stage, AnimationHold hold);
    void openkeyhole(engine::Handle<engine::Group> keyhole);
    void wobbleframe(engine::Handle<engine::Group> piece);
    void passorbkey(engine::Handle<engine::Group> piece);
    // The owl (levelowl.cpp).
    void markowl(int cell);
    void moveowl();
    void landowl();
    bool openforowl(int cell) const;
    // What a pass or a hit puts into a cell, the reshuffle, the refill and the cells' pieces (levelturn.cpp).
    void placenet(int cell);
    void placecrate(int cell);
    void placepie(int cell);
    void placebat(int cell, int strength);
    void placeegg(int cell);
    void popin(engine::Handle<engine::Group> piece, double rotation, double ms, bool counts);
    void shuffleboard();
    void docascade();
    void countcascade();
    PieceFields* pf(int cell);
    void setpiece(int cell, engine::Handle<engine::Group> piece);
    // A transition kept in `leveltransitions`; `done` runs at its end while the level still runs, `cut`
    // whenever it is cut short.
    void tween(engine::DisplayHandle target, engine::TransitionParams params, std::function<void()> done = {},
               std::function<void()> cut = {});

    // The countdowns: dynamite, the pest, the crawler and the slime it lays (levelcountdowns.cpp; `placeitem`
    // in levelturn.cpp).
    std::vector<int> opencells() const;
    engine::Handle<engine::Text> countdowntext(engine::Group& group, int value, double x, double y);
    void startcountdown(engine::Handle<engine::Group> piece, engine::TimerHandle& slot, double ms,
                        void (level::*tick)(engine::Handle<engine::Group>), bool started);
    engine::Handle<engine::Group> takecandy(int cell, int hits, int seconds, bool landed, bool pest);
    void placebombs();
    // A dynamite on the cell's candy; `started` during play (it counts at once), not at the level start.
    void placebomb(int cell, bool started);
    void tickbomb(engine::Handle<engine::Group> piece);
    void blowbomb(engine::Handle<engine::Group> piece);
    engine::Handle<engine::Group> freshcandy(int cell);
    // Puts what an opened flask or a spent dynamite leaves ("LOCK", "WORM", "CRATE", "PIE", "BOMB", "EGG")
    // into its cell, in place of `piece`, with the goal counts it brings.
    void placeitem(int cell, engine::Handle<engine::Group> piece, const std::string& item);
    void placepest();
    void makepest(int cell, int hits, int seconds, bool landed);
    void updatePestDisplay(engine::Handle<engine::Group> piece);
    bool pestrunout(const engine::DisplayObject& piece) const;
    void tickpest(engine::Handle<engine::Group> piece);
    int pickpestcell();
    void hoppest(engine::Handle<engine::Group> piece);
    void placecrawler();
    void makecrawler(int cell, int hits, int seconds, bool landed);
    std::vector<int> pickfreezecells();
    void tickcrawler(engine::Handle<engine::Group> piece);
    void placeslimes();
    void placeslime(int cell);

    // Goals, the score and the end of the level (levelend.cpp).
    GoalBoard goalboard();
    // The goal check, which judges the level; `judge` false for a check made in the middle of a pass (a hit
    // on a pest or a crawler), which only moves the goal boxes. Asked for while the board is not at rest, it
    // moves the boxes and leaves the judgement to the first board tick that finds it at rest.
    void checkgoals(bool judge = true);
    void sayvoice(const std::string& reason = {});
    void tickgoal(engine::Handle<engine::Group> box, std::int64_t target, std::int64_t value);
    void boxtext(HudBox box, const std::string& text);
    void updatepulpbox();
    void updateslimebox();
    void updatebatbox();
    void updatenetbox();
    void updateeyeballbox();
    void updatecandybox();
    void updateowlbox();
    void updateorbbox();
    void rollscore();
    void showgameover(const std::string& message);
    void completelevel();
    void showcompletion();
    void tickbonus();
    void addbonusline(const std::string& text, std::int64_t points);
    void showratebanner();
    void finishcompletion();
    engine::Handle<engine::Image> endbutton(const std::string& id, const std::string& image, double x,
                                            double y);
    void leavelevel(engine::DisplayHandle target);
    void openlink(const std::string& page, const std::string& browser, const std::string& offline);

    Game& game_;
    engine::Engine& engine_;
    gameconfig& config_;
    const BoardVariant* variant_;
    const bool inuse_;
    std::vector<LevelRecord> table_;

    class SceneHolds final : public BoardHolds {
      public:
        explicit SceneHolds(level& scene) : scene_(scene) {}
        AnimationHold hold() override { return scene_.addanimation(); }
        void release(const AnimationHold& hold) override { scene_.giveback(hold); }
        std::uint64_t generation() const override { return scene_.generation(); }

      private:
        level& scene_;
    };
    SceneHolds holds_{*this};

    LevelStatus status_;
    AnimationCounter counter_{status_.animationcount};
    BoardConfig boardconfig_;
    CurrentLevel currentlevel_;
    BoardCells cells_;
    std::vector<engine::Handle<engine::Group>> pieces_;  // entry n - 1: the piece of cell n
    MarkMap markmap_;
    std::uint64_t generation_ = 1;

    engine::Handle<engine::Group> lightninglayer_, toplayer_, candylayer_, pulplayer_, titlegroup_,
        objectivepanel_, parrotgroup_, settingsbutton_, hudlayer_, boardgroup_, endpanel_, sparegroup_;
    std::array<engine::Handle<engine::Group>, kHudBoxCount> boxes_;

    TransitionList leveltransitions_, paneltransitions_, slimetransitions_;
    TimerList leveltimers_, lightningtimers_;
    engine::TimerHandle ticktimer_, clocktimer_, rolltimer_, hinttimer_, pulsetimer_;
    std::vector<int> hintcells_;
    engine::Handle<engine::Group> pestpiece_, crawlerpiece_;
    // Set while the options panel holds the countdowns: only `resumetime` lets them go on.
    bool timepaused_ = false;
    engine::Handle<engine::Group> swapfirst_, swapsecond_;
    // A swap whose pieces arrived while an effect held the board settles at the first idle tick.
    std::function<void()> pendingswap_;
    // The timer of a match pass asked for but not yet run: a combination's, or the encore's after it marked
    // the specials left. Until it fires the board is not at rest, though no swap or refill shows it.
    engine::TimerHandle passtimer_;
    // A judgement asked for while the board was not at rest, made by the board tick once it is.
    bool judgedue_ = false;
    // From the encore on, the obstacle countdowns stay paused until the level is freed: no refill, swap or
    // resume may start them again.
    bool obstaclesheld_ = false;
    // The completion panel's tally: the ticks run so far, where the next bonus line goes, the score line.
    int bonustick_ = 0;
    double bonusy_ = 0;
    engine::Handle<engine::Text> scoreline_;
    std::optional<LevelMove> lastmove_;
    // The touch-down point survives `free`: a release after a refused touch is judged against it.
    double touchx_ = 0, touchy_ = 0;
    // The piece whose touch-down the board accepted; a release is judged only for that piece's touch.
    engine::DisplayHandle touchpiece_;
    double releasex_ = 0, releasey_ = 0;

    engine::ListenerHandle keys_;
    engine::TouchListener touchcandy_;
    engine::TouchListener pressbutton_;
};

}  // namespace wf
