// Drawing and memory with a level shown: the real start-up, the main screen and the chooser, then the
// fullest level record played from its start, headless on the software renderer. Each scale runs in a
// process of its own, started anew, so that its memory is its own and counted as the game's would be.
//
// The software drawing skips a frame that changes nothing and redraws only the areas that changed, over a
// kept backdrop, so an idle level costs next to nothing and says little about drawing. The level's frames
// are timed in two kinds that really draw: the board moving (real moves, each turn from the swipe until the
// board takes a move again) and the level redrawn whole (the stage shifted by a point each frame: every leaf
// drawn over the whole output, with no backdrop kept). After each timed frame, outside the timing, the output
// is read back and compared with the last one: a frame of the turns that changed no pixel is left out of the
// figure and counted, and the benchmark fails when too few frames drew or a whole redraw left the picture
// mostly as it was.
//
// Figures: process CPU per frame of each kind (median), beside a fixed reference frame drawn by the same
// renderer in the same run, so that a busy machine shows in both; and the resident memory with the level in
// play.
//
//   bench_level_draw [frames]            both scales, 2x first
//   bench_level_draw --scale N [frames]  one scale
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/platform/platform.hpp"
#include "fullestrecord.hpp"
#include "level/hintsearch.hpp"
#include "level/level.hpp"
#include "level/levels.hpp"
#include "level/swipe.hpp"
#include "screens/levelchoose.hpp"
#include "src/startup.hpp"

namespace {

using wfbench::cpuMs;
using wfbench::fullestRecord;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void tap(engine::Engine& e, double x, double y) {
    for (const auto phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
        e.injectTouch(phase, x, y);
        e.runFrame();
    }
}

// Frames drawn and timed one by one, each read back afterwards, outside the timing, to see what it changed.
// The read-back renders once more, a render that finds nothing changed and draws nothing, but it counts as a
// render for what the engine keeps by renders (the idle pictures, the wait before a backdrop is kept again).
class FrameTimer {
  public:
    explicit FrameTimer(engine::Engine& e) : e_(e), last_(e.captureOutput()) {}

    // Renders the frame already run; returns the share of the output's pixels it changed.
    double draw() {
        const double t0 = cpuMs();
        e_.render();
        const double ms = cpuMs() - t0;
        engine::PixelBuffer now = e_.captureOutput();
        std::size_t changed = 0;
        for (std::size_t i = 0; i < now.argb.size(); ++i)
            changed += now.argb[i] != last_.argb[i] ? 1 : 0;
        last_ = std::move(now);
        const double share = static_cast<double>(changed) / static_cast<double>(last_.argb.size());
        ++frames_;
        if (changed > 0) {
            drawnMs_.push_back(ms);
            shares_ += share;
        }
        return share;
    }
    void reset() {
        drawnMs_.clear();
        frames_ = 0;
        shares_ = 0;
    }

    int frames() const { return frames_; }
    // Of the frames that changed the picture: how many, the median time, the mean share changed.
    int drawn() const { return static_cast<int>(drawnMs_.size()); }
    double medianMs() const { return median(drawnMs_); }
    double meanShare() const { return drawnMs_.empty() ? 0 : shares_ / static_cast<double>(drawnMs_.size()); }

  private:
    engine::Engine& e_;
    engine::PixelBuffer last_;
    std::vector<double> drawnMs_;
    int frames_ = 0;
    double shares_ = 0;
};

// A swipe of two candies that makes a run of three or more, as the finger would give it; swaps already
// refused by the board are passed over.
struct Move {
    int cell = 0, partner = 0;
    engine::Point from, to;
};
std::optional<Move> matchingMove(const wf::level& board, const std::vector<std::pair<int, int>>& refused) {
    const wf::BoardCells& cells = board.cells();
    const wf::BoardGrid& g = cells.grid;
    auto candy = [&](int cell) { return cell != 0 && wf::kinds::isCandy(cells[cell].ctypeid); };
    // With `cell` and `partner` swapped: does the kind now at `at` make a run through it?
    auto runAt = [&](int at, int cell, int partner) {
        auto kind = [&](int c) {
            if (!candy(c)) return '\0';
            return cells[c == cell ? partner : c == partner ? cell : c].ctypeid;
        };
        const char k = kind(at);
        auto count = [&](auto step) {
            int n = 0;
            for (int c = step(at); c != 0 && kind(c) == k; c = step(c))
                ++n;
            return n;
        };
        const int across =
            1 + count([&](int c) { return g.left(c); }) + count([&](int c) { return g.right(c); });
        const int upright =
            1 + count([&](int c) { return g.up(c); }) + count([&](int c) { return g.down(c); });
        return across >= 3 || upright >= 3;
    };
    for (int cell = 1; cell <= cells.count(); ++cell) {
        if (!candy(cell)) continue;
        for (const auto d : {wf::SwipeDirection::right, wf::SwipeDirection::up, wf::SwipeDirection::left,
                             wf::SwipeDirection::down}) {
            const int partner = wf::partnerCell(g, cell, d);
            if (!g.onBoard(partner) || !candy(partner) || !wf::canSwipe(cells[cell], d) ||
                std::find(refused.begin(), refused.end(), std::make_pair(cell, partner)) != refused.end() ||
                cells[cell].ctypeid == cells[partner].ctypeid ||
                (!runAt(cell, cell, partner) && !runAt(partner, cell, partner)))
                continue;
            const auto piece = board.pieceAt(cell);
            if (!piece) continue;
            const engine::Point at = piece->localToContent();
            // Up the board is up the screen.
            const double dx = d == wf::SwipeDirection::right ? 30 : d == wf::SwipeDirection::left ? -30 : 0;
            const double dy = d == wf::SwipeDirection::down ? 30 : d == wf::SwipeDirection::up ? -30 : 0;
            return Move{cell, partner, at, {at.x + dx, at.y + dy}};
        }
    }
    return std::nullopt;
}

bool takesMoves(wf::level& board) {
    const wf::LevelStatus& s = board.getlevelstatus();
    return s.status == "playing" && board.isidle() && !s.gotmatch && !s.swapping && !s.cascading;
}

// Real moves, each frame of their turns drawn and timed, until `frames` frames changed the picture or the
// level ends or offers no more moves. Returns the moves the board took.
int playMoves(engine::Engine& e, wf::level& board, FrameTimer& timer, int frames) {
    int moves = 0;
    std::vector<std::pair<int, int>> refused;
    while (timer.drawn() < frames && takesMoves(board)) {
        const std::optional<Move> move = matchingMove(board, refused);
        if (!move) break;
        const int before = board.getlevelstatus().moves;
        const engine::Point at[] = {move->from, move->to, move->to};
        const engine::TouchPhase phases[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                             engine::TouchPhase::Ended};
        for (int i = 0; i < 3; ++i) {
            e.injectTouch(phases[i], at[i].x, at[i].y);
            e.runFrame();
            timer.draw();
        }
        // The turn: the swap, the passes, the refill, and whatever the level does once it settles.
        for (int f = 0; f < 60 * 20 && !takesMoves(board); ++f) {
            e.runFrame();
            timer.draw();
        }
        if (board.getlevelstatus().moves == before) {
            refused.emplace_back(move->cell, move->partner);
        } else {
            ++moves;
            refused.clear();
        }
    }
    return moves;
}

// The yardstick: what the same renderer takes for two opaque copies and one half-transparent copy of an
// image the size of the output.
double referenceFrameMs(int w, int h, int frames) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<Uint32*>(picture->pixels)[y * (picture->pitch / 4) + x] =
                0xFF000000u | static_cast<Uint32>(x * 255 / w) << 16 | static_cast<Uint32>(y * 255 / h) << 8;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, picture);
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const double t0 = cpuMs();
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(tex, 128);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_RenderFlush(r);
        times.push_back(cpuMs() - t0);
    }
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return median(times);
}

int runScale(int scale, int frames) {
    const auto docs = std::filesystem::temp_directory_path() /
                      ("wf-bench-draw-" + std::to_string(getpid()) + "-" + std::to_string(scale));
    std::filesystem::remove_all(docs);
    engine::PlatformOptions options;
    options.headless = true;
    options.headlessScale = scale;
    options.resources = WF_ASSETS_DIR;
    options.documents = docs;
    auto platform = engine::Platform::create(options, wf::config::content);
    if (!platform) return 1;
    engine::Engine& e = platform->engine();
    int status = 0;
    {
        wf::Game game(*platform);
        game.get<wf::main>().start();
        e.advance(6100);
        // The main screen as it idles: every frame drawn, the mean, since most of its frames change little
        // and a few change much (the drifting clouds, the pulsing logo, the bats).
        double mainMs = 0;
        for (int f = 0; f < frames; ++f) {
            e.runFrame();
            const double t0 = cpuMs();
            e.render();
            mainMs += cpuMs() - t0;
        }
        mainMs /= frames;
        tap(e, 160, 315);  // Play
        e.advance(1100);
        tap(e, 160, 195);  // MEDIUM
        e.advance(700);
        // Straight to the record, as its tile would once unlocked.
        const int record = fullestRecord(game.get<wf::levels>());
        game.get<wf::levelchoose>().free();
        wf::level& board = game.get<wf::level>();
        if (!board.jumpstart("3", record)) return 1;
        e.advance(700);
        tap(e, 160, 447);  // the objective panel's play button
        e.advance(2000);

        // The level as it idles, where most frames change nothing and are skipped: the mean of every frame.
        // The memory is read here, with the level in play as a player leaves it between moves, before the
        // frames below are read back into buffers of the benchmark's own.
        double idleMs = 0;
        const std::int64_t copiesBefore = e.scaledCopiesMade();
        for (int f = 0; f < frames; ++f) {
            e.runFrame();
            const double t0 = cpuMs();
            e.render();
            idleMs += cpuMs() - t0;
        }
        idleMs /= frames;
        const std::int64_t copiesMade = e.scaledCopiesMade() - copiesBefore;
        const double rss = static_cast<double>(engine::memoryInUseBytes()) / (1024 * 1024);
        const std::size_t copyBytes = e.scaledCopyBytes(), copyBound = e.scaledCopyBound();
        const std::size_t backdropIdle = e.backdropLeaves();

        // The level redrawn whole: a point's shift of the stage moves every leaf, which redraws the whole
        // output and gives up the backdrop, whose bottom leaves no longer stand still.
        FrameTimer timer(e);
        const std::int64_t wholeCopiesBefore = e.scaledCopiesMade();
        double leastShare = 1;
        for (int f = 0; f < frames; ++f) {
            e.stage().x = f % 2 == 0 ? 1 : 0;
            e.runFrame();
            leastShare = std::min(leastShare, timer.draw());
        }
        const double wholeMs = timer.medianMs(), wholeShare = timer.meanShare();
        const int wholeDrawn = timer.drawn();
        const std::string wholeStatus = board.getlevelstatus().status;
        const std::int64_t wholeCopies = e.scaledCopiesMade() - wholeCopiesBefore;
        const std::size_t wholeBackdrop = e.backdropLeaves();

        // The stage back in place and left standing until the backdrop is kept again, as in play.
        e.stage().x = 0;
        for (int f = 0; f < 60 * 60 && e.backdropLeaves() == 0; ++f) {
            e.runFrame();
            e.render();
        }

        // The board moving, over the backdrop.
        timer.reset();
        const std::size_t movingBackdrop = e.backdropLeaves();
        const std::int64_t movingCopiesBefore = e.scaledCopiesMade();
        const int moves = playMoves(e, board, timer, frames);
        const int movingFrames = timer.frames(), movingDrawn = timer.drawn();
        const std::string movingStatus = board.getlevelstatus().status;
        const double movingMs = timer.medianMs(), movingShare = timer.meanShare();
        const std::int64_t movingCopies = e.scaledCopiesMade() - movingCopiesBefore;

        const double reference = referenceFrameMs(e.outputWidth(), e.outputHeight(), frames);
        const char* target = scale == 2 ? " (target < 4 ms)" : "";
        std::printf("%dx (%dx%d), record %d of mode 3:\n", scale, e.outputWidth(), e.outputHeight(), record);
        std::printf("  main screen draw:    %.2f ms a frame (mean), %.3f of a core at 60 fps%s\n", mainMs,
                    mainMs * 60 / 1000, scale == 2 ? " (target <= 0.12 core for the whole game)" : "");
        std::printf("  level idle:          %.3f ms a frame, the mean of %d frames drawn or skipped\n",
                    idleMs, frames);
        std::printf("      (over a backdrop of %zu leaves)\n", backdropIdle);
        std::printf("  level, board moving: %.2f ms a frame%s\n", movingMs, target);
        std::printf("      median of the %d frames of %d moves' turns that changed the picture\n",
                    movingDrawn, moves);
        std::printf("      (%.1f%% of the output each on average), over a backdrop of %zu leaves;\n",
                    100 * movingShare, movingBackdrop);
        std::printf("      %d frames that changed nothing left out\n", movingFrames - movingDrawn);
        std::printf("  level redrawn whole: %.2f ms a frame%s\n", wholeMs, target);
        std::printf("      median of %d frames of the stage shifted by a point: each draws every leaf\n",
                    wholeDrawn);
        std::printf("      over the whole output with no backdrop; %.1f%% of it changed on average,\n",
                    100 * wholeShare);
        std::printf("      %.1f%% the least\n", 100 * leastShare);
        std::printf(
            "  reference frame:     %.2f ms (two opaque and one half-transparent full-output copies)\n",
            reference);
        std::printf("  ratio to reference:  board moving %.3f, redrawn whole %.3f\n", movingMs / reference,
                    wholeMs / reference);
        std::printf("  RSS in play:         %.1f MB (target < %d MB), the level idle\n", rss,
                    scale == 2 ? 60 : 45);
        std::printf("  scaled copies:       %.1f MB held, %.1f MB bound, the level idle\n",
                    static_cast<double>(copyBytes) / (1024 * 1024),
                    static_cast<double>(copyBound) / (1024 * 1024));
        std::printf("      made over the frames above: %lld idle, %lld board moving, %lld redrawn whole\n",
                    static_cast<long long>(copiesMade), static_cast<long long>(movingCopies),
                    static_cast<long long>(wholeCopies));
        // A figure that does not come from frames that drew says nothing about drawing.
        if (movingDrawn < std::max(1, frames / 2) || movingBackdrop == 0) {
            std::printf(
                "  FAILED: %d frames of the turns changed the picture (%d frames, %d moves, the level %s, "
                "%zu backdrop leaves)\n",
                movingDrawn, movingFrames, moves, movingStatus.c_str(), movingBackdrop);
            status = 1;
        }
        if (wholeDrawn != frames || leastShare < 0.5 || wholeBackdrop != 0) {
            std::printf(
                "  FAILED: the level was not redrawn whole in every frame (%d of %d changed the picture, the "
                "least %.1f%% of the output, %zu backdrop leaves)\n",
                wholeDrawn, frames, 100 * leastShare, wholeBackdrop);
            status = 1;
        }
        if (wholeStatus != "playing") {
            std::printf("  FAILED: the level was %s, not in play, when it was redrawn whole\n",
                        wholeStatus.c_str());
            status = 1;
        }
    }
    platform.reset();
    std::filesystem::remove_all(docs);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, scale = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc)
            scale = std::clamp(std::atoi(argv[++i]), 1, 4);
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    if (scale > 0) return runScale(scale, frames);
    // A fresh process per scale, started anew rather than forked: a forked child would share what this one
    // faulted in and never count it, and its memory would read lower than the game's.
    int status = 0;
    const std::string framesArg = std::to_string(frames);
    for (const char* s : {"2", "1"}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            char* const args[] = {argv[0], const_cast<char*>("--scale"), const_cast<char*>(s),
                                  const_cast<char*>(framesArg.c_str()), nullptr};
            execv("/proc/self/exe", args);
            _exit(127);
        }
        int rc = 0;
        waitpid(child, &rc, 0);
        if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) status = 1;
    }
    return status;
}
