// The pixels the game draws, held against frames recorded from the real start-up and play: the main screen,
// a level start and the same level after three moves, each at the default 2x output and at 1x, on the
// software renderer. A faster drawing path has to leave every channel of every output pixel within 1/255.
//
// WF_RECORD_FRAMES=1 in the environment writes the frames anew instead of comparing (after a deliberate
// change of the look).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "level/hintsearch.hpp"
#include "level/level.hpp"
#include "src/startup.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

constexpr int kRows = 11;

enum class Scene { MainScreen, LevelStart, ThreeMoves };

struct FrameCase {
    const char* name;
    Scene scene;
    int scale;
};

class FramesTest : public testing::GameTest {
  protected:
    // Every frame drawn, as a window draws them: a frame may redraw only what changed since the last one.
    void drawn(double ms) {
        const double until = engine().nowMs() + ms;
        while (engine().nowMs() < until - 1e-6) {
            engine().runFrame();
            engine().render();
        }
    }
    void play(const FrameCase& c) {
        options.headlessScale = c.scale;
        startGame();
        game().get<main>().start();
        drawn(6100);
        if (c.scene == Scene::MainScreen) return;
        tap(160, 315);  // Play
        drawn(1100);
        tap(160, 195);  // MEDIUM
        drawn(700);
        tap(49, 103);  // level 1
        drawn(700);
        tap(160, 447);  // the objective panel's play button
        drawn(1700);
        if (c.scene == Scene::LevelStart) return;
        for (int move = 0; move < 3; ++move) {
            const auto swap = hintedSwap();
            ASSERT_TRUE(swap) << "no move on the board before move " << move + 1;
            const engine::Point from = board().pieceAt(swap->first)->localToContent();
            const engine::Point to = board().pieceAt(swap->second)->localToContent();
            swipe(from.x, from.y, from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2);
            drawn(3000);
        }
    }

    level& board() { return game().get<level>(); }
    void tap(double x, double y) { swipe(x, y, x, y); }
    void swipe(double x1, double y1, double x2, double y2) { engine().swipe(x1, y1, x2, y2); }

    // The board's own hint as a swap: the moved piece and the neighbour it trades places with, the one
    // that lines it up with the cells it joins (or the special partner itself).
    std::optional<std::pair<int, int>> hintedSwap() {
        const auto hint = findhint(board().cells());
        if (!hint || hint->cells.empty()) return std::nullopt;
        if (hint->cells.size() == 1) return std::make_pair(hint->cell, hint->cells[0]);
        auto column = [](int cell) { return (cell - 1) / kRows; };
        auto row = [](int cell) { return (cell - 1) % kRows; };
        for (const int step : {kRows, 1, -kRows, -1}) {
            const int to = hint->cell + step;
            if (std::abs(step) == 1 && column(to) != column(hint->cell)) continue;
            const int a = hint->cells[0], b = hint->cells[1];
            const bool sameColumn = column(to) == column(a) && column(a) == column(b);
            const bool sameRow = row(to) == row(a) && row(a) == row(b);
            if (!sameColumn && !sameRow) continue;
            const int lo = std::min({to, a, b}), hi = std::max({to, a, b});
            if (hi - lo == 2 * (sameColumn ? 1 : kRows)) return std::make_pair(hint->cell, to);
        }
        return std::nullopt;
    }
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

std::filesystem::path frameFile(const FrameCase& c) {
    return std::filesystem::path(WF_FRAMES_DIR) / (std::string(c.name) + ".png");
}

bool writePng(const engine::PixelBuffer& frame, const std::filesystem::path& file) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(frame.argb.data()), frame.width,
                                           frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_ARGB8888);
    const bool ok = s && IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

std::optional<engine::PixelBuffer> readPng(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return std::nullopt;
    engine::PixelBuffer out;
    out.width = s->w;
    out.height = s->h;
    out.argb.resize(static_cast<std::size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out.argb[static_cast<std::size_t>(y) * s->w],
                    static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                    static_cast<std::size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return out;
}

const FrameCase kFrames[] = {
    {"mainscreen_2x", Scene::MainScreen, 2}, {"levelstart_2x", Scene::LevelStart, 2},
    {"threemoves_2x", Scene::ThreeMoves, 2}, {"mainscreen_1x", Scene::MainScreen, 1},
    {"levelstart_1x", Scene::LevelStart, 1}, {"threemoves_1x", Scene::ThreeMoves, 1},
};

class Frames : public FramesTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, DrawnAsRecorded) {
    const FrameCase& c = GetParam();
    play(c);
    if (HasFatalFailure()) return;
    const engine::PixelBuffer drawn = engine().captureOutput();
    ASSERT_EQ(drawn.width, engine::kContentWidth * c.scale);
    ASSERT_EQ(drawn.height, engine::kContentHeight * c.scale);
    if (std::getenv("WF_RECORD_FRAMES")) {
        ASSERT_TRUE(writePng(drawn, frameFile(c)));
        GTEST_SKIP() << "recorded " << frameFile(c);
    }
    const auto recorded = readPng(frameFile(c));
    ASSERT_TRUE(recorded) << "no recorded frame " << frameFile(c);
    ASSERT_EQ(recorded->width, drawn.width);
    ASSERT_EQ(recorded->height, drawn.height);
    int worst = 0, off = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * drawn.width + x;
            int pixelWorst = 0;
            for (int k = 0; k < 32; k += 8)
                pixelWorst =
                    std::max(pixelWorst, std::abs(static_cast<int>((drawn.argb[i] >> k) & 0xFF) -
                                                  static_cast<int>((recorded->argb[i] >> k) & 0xFF)));
            if (pixelWorst > 1) {
                if (off++ == 0) firstX = x, firstY = y;
            }
            worst = std::max(worst, pixelWorst);
        }
    EXPECT_EQ(off, 0) << off << " pixels off by more than 1/255 (worst " << worst << "/255, first at "
                      << firstX << "," << firstY << ")";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Frames, ::testing::ValuesIn(kFrames),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace wf
