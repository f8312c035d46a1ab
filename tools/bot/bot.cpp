/*
 * Plays a level without a screen: it looks at the board, scores the swaps open to it, sends the
 * best one as a swipe and runs virtual time until the board takes a move again. Scoring works on a
 * copy of the cells, so trying a swap never touches the running game. The valuation needs just a
 * BoardView, which can come from the live level or from a parsed state. The play loop remembers
 * swaps the game would not start, and forgets them once a move starts or a dead position has
 * passed. The headless variant wraps this loop in a platform and documents folder of its own.
 */
#include "tools/bot/bot.hpp"

#include <algorithm>
#include <memory>
#include <system_error>
#include <type_traits>

#include <unistd.h>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "level/hintsearch.hpp"
#include "level/level.hpp"
#include "level/matchfinder.hpp"
#include "level/swipeflags.hpp"

namespace wf::bot {

namespace {

// The order counts: chooseMove draws noise for the swaps in this order and hintMove takes the
// first direction that fits, so another order can give another play for the same seed.
constexpr SwipeDirection kDirections[] = {SwipeDirection::right, SwipeDirection::down, SwipeDirection::left,
                                          SwipeDirection::up};

bool isSpecialMover(char special) {
    return special == specials::linecandy || special == specials::wrappercandy ||
           special == specials::boneframe || special == specials::chargedpiece;
}

// A swap of two specials, or of a Dracula with a candy or a Dracula, fires whatever the runs say; these are
// worth more than any run of three.
double comboValue(const BoardCell& a, const BoardCell& b) {
    const bool draculaA = a.ctypeid == kinds::dracula, draculaB = b.ctypeid == kinds::dracula;
    if (draculaA && draculaB) return 120;
    if (draculaA || draculaB) {
        // Exactly one side is a Dracula here. A plain candy beside it gives 45 and one with a
        // mover special 90; a mystery or a piece that is no candy gives 0, which sends valueOf on
        // to the run scan.
        const BoardCell& other = draculaA ? b : a;
        if (other.ismystery != '\0' || !kinds::isCandy(other.ctypeid)) return 0;
        return isSpecialMover(other.special) ? 90 : 45;
    }
    // Both ways round are tried, so a linecandy and any other special give 60 whichever of them
    // the finger holds.
    if (isSpecialMover(a.special) && b.special != specials::none) return 60;
    if (isSpecialMover(b.special) && a.special != specials::none) return 60;
    return 0;
}

// Character markers are absent at '\0' and counters at 0, so a new obstacle needs the test that
// suits its field.
bool hasObstacle(const BoardCell& c) {
    return c.istwirl != '\0' || c.isicing != '\0' || c.isworm > 0 || c.ismystery != '\0' || c.isfrozen > 0 ||
           c.ispest > 0 || c.iscrawler > 0 || c.isorb != '\0' || c.iskeyhole != '\0';
}

// Things carried to the floor (cats, eye balls) come down when a cell under them is cleared.
bool carriedDown(const BoardCell& c) {
    return c.eng != '\0' || c.isbear != '\0';
}

// What the look-ahead moves when two pieces swap: the kind and special that decide the runs, and the markers
// the move's value counts on a run. Moving the whole travelling record, as the game's swap does, would change
// the moves the bot picks and with them the win table that changes to the game are compared against.
void swapPieces(BoardCell& a, BoardCell& b) {
    std::swap(a.ctypeid, b.ctypeid);
    std::swap(a.special, b.special);
    std::swap(a.iskey, b.iskey);
    std::swap(a.isparrot, b.isparrot);
    std::swap(a.isorbkey, b.isorbkey);
    std::swap(a.isegg, b.isegg);
}

}  // namespace

// `view.cells` must be set and both cells of the move must lie on the board; nothing here checks
// them.
double valueOf(const BoardView& view, const Move& move) {
    const BoardCells& board = *view.cells;
    const BoardCell& a = board[move.cell];
    const BoardCell& b = board[move.partner];
    // A combination returns before the scan, so a Dracula with a plain candy is worth exactly 45
    // even when the swap would also make a run.
    if (const double combo = comboValue(a, b); combo > 0) return combo;
    if (!kinds::isCandy(a.ctypeid) && a.ctypeid != kinds::dracula) return 0;

    BoardCells after = board;
    swapPieces(after[move.cell], after[move.partner]);
    after[move.cell].currentmove = true;
    after[move.partner].currentmove = true;
    int cascaders = 0;
    const MarkMap marks = scanboard(after, cellkinds(after), false, cascaders);

    const BoardGrid& g = board.grid;
    double value = 0;
    // A set, because one obstacle can lie beside several cleared cells: next to two of them it is
    // entered twice and still adds 3 once.
    std::set<int> hit;
    bool run = false;
    for (int cell = 1; cell <= board.count(); ++cell) {
        const std::string_view mark = markof(marks, cell);
        if (!ismarked(mark)) continue;
        run = true;
        const BoardCell& c = after[cell];
        value += 1;
        // These come on top of the 1 for the cell itself, so a cell marked "w" brings 13 before
        // its other bonuses.
        if (mark == "1") value += 5;
        if (mark == "L") value += 7;
        if (mark == "w") value += 12;
        if (c.special != specials::none) value += 6;
        if (c.islock != '\0') value += 4;
        if (c.iskey != '\0' || c.isorbkey != '\0' || c.isparrot != '\0') value += 5;
        // Cells count from 1 and pulp entries from 0. The size test allows a short or empty pulp
        // list; two layers under a marked cell add 3 + 2 = 5.
        const auto layers = static_cast<std::size_t>(cell - 1);
        if (layers < view.pulp.size() && view.pulp[layers] > 0) value += 3 + view.pulp[layers];
        // A neighbour of 0 is off the board. Marked neighbours are left out, as they are part of a
        // run themselves.
        for (int n : {g.up(cell), g.down(cell), g.left(cell), g.right(cell)})
            if (n != 0 && markof(marks, n).empty() && hasObstacle(after[n])) hit.insert(n);
        // The climb starts anew from each marked cell, so an upright run of three below one cat
        // earns 3 x 2 = 6 for it, a flat run 2.
        for (int above = g.up(cell); above != 0; above = g.up(above))
            if (carriedDown(after[above])) value += 2;
        // Runs low on the board shake more of it loose.
        value += 0.05 * (g.rows - g.rowOf(cell));
    }
    if (!run) return 0;
    return value + 3.0 * static_cast<double>(hit.size());
}

// A pair of cells can come up twice, once from either side, and `refused` holds ordered pairs:
// refusing cell 12 with partner 13 leaves 13 with 12 open. The same board, refusals and generator
// state give the same move.
std::optional<Move> chooseMove(const BoardView& view, std::mt19937& random,
                               const std::set<std::pair<int, int>>& refused) {
    const BoardCells& board = *view.cells;
    // Noise below 0.5 can reorder swaps whose values are closer than that and no others: 3.2 may
    // beat 3.4, but 4 never beats 5.
    std::uniform_real_distribution<double> noise(0, 0.5);
    std::optional<Move> best;
    double bestValue = 0;
    for (int cell = 1; cell <= board.count(); ++cell) {
        const BoardCell& c = board[cell];
        if (!kinds::isCandy(c.ctypeid) && c.ctypeid != kinds::dracula) continue;
        for (SwipeDirection d : kDirections) {
            if (!canSwipe(c, d)) continue;
            const int partner = partnerCell(board.grid, cell, d);
            // Partner 0 means no cell lies that way; it has to be dropped before valueOf uses the
            // number as an index.
            if (partner == 0 || refused.count({cell, partner})) continue;
            const Move move{cell, d, partner};
            const double value = valueOf(view, move);
            if (value <= 0) continue;
            const double ranked = value + noise(random);
            if (!best || ranked > bestValue) best = move, bestValue = ranked;
        }
    }
    return best;
}

// The result owns its cells and its view() points into them, so it must outlive the view. If the
// state lists fewer cells than the grid has, the rest stay as built.
StateBoard boardFromState(const engine::Json& level) {
    StateBoard b;
    const engine::Json& cells = level["cells"];
    b.cells = BoardCells(BoardGrid{});
    b.pulp.assign(static_cast<std::size_t>(b.cells.count()), 0);
    // Anything but a non-empty string becomes '\0', the value the marker tests read as absent.
    auto code = [](const engine::Json& v) {
        const std::string text = v.is_string() ? v.get<std::string>() : std::string();
        return text.empty() ? '\0' : text[0];
    };
    for (int n = 1; n <= b.cells.count() && n <= static_cast<int>(cells.size()); ++n) {
        const engine::Json& j = cells[static_cast<std::size_t>(n - 1)];
        BoardCell& c = b.cells[n];
        visitTravelling(c, [&](const char* name, auto& field, TravelPart part) {
            // What lasts one match pass is never in the state.
            if (part == TravelPart::pass) return;
            // The field's own type picks the reading: characters go through `code`, other types
            // through the JSON conversion.
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, char>) {
                field = code(j[name]);
            } else {
                field = j[name].template get<std::decay_t<decltype(field)>>();
            }
        });
        c.isBlackhole = j["isBlackhole"].get<bool>();
        b.pulp[static_cast<std::size_t>(n - 1)] = j.value("pulp", 0);
    }
    // Comes last because the flags are derived from the filled cells, and chooseMove lets through
    // no swap that canSwipe denies.
    setswipeflags(b.cells);
    return b;
}

// Keep the names free of spaces: the win table reads them back as one word and compares them with
// "completed" and "softlock".
std::string_view outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::completed:
            return "completed";
        case Outcome::gameover:
            return "gameover";
        case Outcome::softlock:
            return "softlock";
        case Outcome::movecap:
            return "movecap";
    }
    return "?";
}

namespace {

// Holds references to the game, engine, level and options, which must all outlive it. `random_` is
// separate from the game's generator though both get the same seed, so the bot's draws do not
// shift the game's.
class Player {
  public:
    Player(Game& game, engine::Engine& engine, const PlayOptions& options)
        : game_(game), engine_(engine), board_(game.get<level>()), options_(options), random_(options.seed) {}

    PlayResult run() {
        PlayResult result;
        // Seeded before the level starts, so that whatever the start draws from this generator
        // repeats as well.
        game_.random().seed(options_.seed);
        if (!board_.jumpstart(options_.mode, options_.level)) {
            result.outcome = Outcome::softlock;
            result.detail = "the level did not start";
            return result;
        }
        engine_.advance(600);
        swipe(kPlayX, kPlayY, kPlayX, kPlayY);  // the objective panel's play button
        engine_.advance(1600);
        // The clock starts after the panel has been dealt with, so the fixed waits above do not
        // count as play time.
        const double start = engine_.nowMs();

        std::set<std::pair<int, int>> refused;
        while (result.moves < options_.maxMoves) {
            if (!waitForTurn(result)) break;
            const BoardView view = look();
            std::optional<Move> move = chooseMove(view, random_, refused);
            // chooseMove may find nothing while the game still sees a move, so its hint is asked
            // before the position is taken for dead.
            if (!move) move = hintMove(refused);
            if (!move) {
                // No swap makes a run: the game's own search must reshuffle the board.
                if (!waitForChange(result)) break;
                refused.clear();
                continue;
            }
            // Both are taken before the swipe, and `last` is a copy, so started() can compare them
            // with what the level reports afterwards.
            const int before = board_.getlevelstatus().moves;
            const auto last = board_.lastmove();
            send(*move);
            if (started(last, before)) {
                ++result.moves;
                refused.clear();
            } else {
                // Without this the same swap could be picked again on an unchanged board. A
                // refused swap does not count towards the move budget.
                refused.insert({move->cell, move->partner});
            }
        }
        // Still the default outcome, so the loop ran out of moves. The last swipe may have ended
        // the level already, and a win on the final allowed move must count as one.
        if (result.outcome == Outcome::movecap) {
            const std::string& status = board_.getlevelstatus().status;
            if (status == "completed") result.outcome = Outcome::completed;
            if (status == "gameover") result.outcome = Outcome::gameover;
        }
        result.virtualMs = engine_.nowMs() - start;
        result.score = board_.getlevelstatus().scorebuffer;
        return result;
    }

  private:
    static constexpr double kPlayX = 160, kPlayY = 447;

    bool ended() const {
        const std::string& s = board_.getlevelstatus().status;
        return s == "completed" || s == "gameover";
    }
    bool accepting() const {
        const LevelStatus& s = board_.getlevelstatus();
        return s.status == "playing" && board_.settled();
    }
    // Runs frames until the board takes a move; false when the level ended (outcome set) or stalled.
    bool waitForTurn(PlayResult& result) {
        const double since = engine_.nowMs();
        while (!accepting()) {
            if (ended()) return finish(result);
            if (engine_.nowMs() - since >= options_.stallMs) return stall(result, "not taking moves");
            engine_.runFrame();
        }
        return true;
    }
    // Runs frames until the board changes under a dead position (a reshuffle) or the level ends.
    bool waitForChange(PlayResult& result) {
        const double since = engine_.nowMs();
        while (engine_.nowMs() - since < options_.stallMs) {
            engine_.runFrame();
            if (ended()) return finish(result);
            if (accepting() && (chooseMoveExists() || findhint(board_.cells()))) return true;
        }
        return stall(result, "no move and no reshuffle");
    }
    bool chooseMoveExists() {
        // A scratch generator, because this is asked frame after frame while waiting; drawing from
        // `random_` would make later choices depend on how long the wait was.
        std::mt19937 scratch(1);
        return chooseMove(look(), scratch).has_value();
    }
    bool finish(PlayResult& result) {
        // Reached after ended() has held, so a status other than "completed" is "gameover". Like
        // stall(), it returns false so that the waits can pass it straight on and end the loop.
        result.outcome =
            board_.getlevelstatus().status == "completed" ? Outcome::completed : Outcome::gameover;
        return false;
    }
    bool stall(PlayResult& result, const char* what) {
        const LevelStatus& s = board_.getlevelstatus();
        result.outcome = Outcome::softlock;
        result.detail = std::string(what) + " (status " + s.status + ", animationcount " +
                        std::to_string(s.animationcount) + ", swapping " + std::to_string(s.swapping) +
                        ", cascading " + std::to_string(s.cascading) + ", gotmatch " +
                        std::to_string(s.gotmatch) + ")";
        return false;
    }

    // The cells are the live board but the pulp is a copy, so a view kept while frames run can
    // disagree with itself; take a new one for each decision.
    BoardView look() const {
        BoardView view;
        view.cells = &board_.cells();
        view.pulp.resize(static_cast<std::size_t>(board_.cells().count()));
        for (int cell = 1; cell <= board_.cells().count(); ++cell)
            view.pulp[static_cast<std::size_t>(cell - 1)] = board_.pulpAt(cell);
        return view;
    }
    // The game's own hint, for the positions the bot's valuation does not see.
    std::optional<Move> hintMove(const std::set<std::pair<int, int>>& refused) const {
        // The direction is worked out here: the first allowed one whose partner is the hint's
        // first cell or touches it.
        const std::optional<Hint> hint = findhint(board_.cells());
        if (!hint) return std::nullopt;
        for (SwipeDirection d : kDirections) {
            const int partner = partnerCell(board_.cells().grid, hint->cell, d);
            if (partner == 0 || !canSwipe(board_.cells()[hint->cell], d) ||
                refused.count({hint->cell, partner}))
                continue;
            const BoardGrid& g = board_.cells().grid;
            const int joined = hint->cells.front();
            if (joined == partner || g.up(partner) == joined || g.down(partner) == joined ||
                g.left(partner) == joined || g.right(partner) == joined)
                return Move{hint->cell, d, partner};
        }
        return std::nullopt;
    }
    void send(const Move& move) {
        auto piece = board_.pieceAt(move.cell);
        if (!piece) return;
        // The swipe starts at the piece's place in content coordinates, where y grows downwards,
        // hence +30 for down.
        const engine::Point at = piece->localToContent();
        double dx = 0, dy = 0;
        switch (move.direction) {
            case SwipeDirection::left:
                dx = -30;
                break;
            case SwipeDirection::right:
                dx = 30;
                break;
            case SwipeDirection::down:
                dy = 30;
                break;
            case SwipeDirection::up:
                dy = -30;
                break;
        }
        swipe(at.x, at.y, at.x + dx, at.y + dy);
    }
    bool started(const std::optional<LevelMove>& before, int movesBefore) const {
        const auto& now = board_.lastmove();
        // Tested for a difference rather than a rise, so it holds whether the level counts moves
        // up or down.
        if (board_.getlevelstatus().moves != movesBefore) return true;
        if (!now) return false;
        if (!before) return true;
        // Repeating the previous swap leaves the same cell and partner, so then the swapping flag
        // has to tell that it started.
        return board_.getlevelstatus().swapping || now->cell != before->cell ||
               now->partner != before->partner;
    }
    void swipe(double x1, double y1, double x2, double y2) { engine_.swipe(x1, y1, x2, y2); }

    Game& game_;
    engine::Engine& engine_;
    level& board_;
    const PlayOptions& options_;
    std::mt19937 random_;
};

}  // namespace

PlayResult play(Game& game, engine::Engine& engine, const PlayOptions& options) {
    return Player(game, engine, options).run();
}

PlayResult playHeadless(const PlayOptions& options, const std::filesystem::path& resources) {
    // Process id, mode, level and seed keep plays in parallel processes out of each other's
    // documents.
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() /
        ("wf-bot-" + std::to_string(::getpid()) + "-" + options.mode + "-" + std::to_string(options.level) +
         "-" + std::to_string(options.seed));
    std::filesystem::create_directories(documents);
    PlayResult result;
    {
        engine::PlatformOptions platformOptions;
        platformOptions.headless = true;
        platformOptions.resources = resources;
        platformOptions.documents = documents;
        platformOptions.seed = options.seed;
        std::unique_ptr<engine::Platform> platform =
            engine::Platform::create(platformOptions, config::content);
        if (!platform) {
            result.outcome = Outcome::softlock;
            result.detail = "no headless platform";
        } else {
            // Declared after the platform and so destroyed before it; both are gone when the block
            // ends, before their folder is removed.
            Game game(*platform);
            result = play(game, platform->engine(), options);
        }
    }
    // With an error code a failed removal does not throw, and the result of the play is still
    // returned.
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
    return result;
}

}  // namespace wf::bot
