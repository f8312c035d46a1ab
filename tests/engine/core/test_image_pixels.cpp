// Software drawing keeps each image's file in memory and its decoded pixels only while draws use them: what
// idle images may hold, what a picture drawn every frame or now and then costs, and a picture decoded again
// (or failing to be) on demand.
#include <SDL.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using wftest::ScratchDir;

// More than a second's worth of frames at 60 a second: long enough for what no frame drew to count as idle.
constexpr int kIdleFrames = 90;

std::unique_ptr<engine::Engine> at2x(const ScratchDir& dir, std::filesystem::path resources) {
    engine::EngineConfig config;
    config.outputWidth = 2 * engine::kContentWidth;
    config.outputHeight = 2 * engine::kContentHeight;
    config.resourceDir = std::move(resources);
    return wftest::headless(dir, config);
}

std::vector<std::string> shippedImages() {
    std::vector<std::string> paths;
    for (const auto& file : std::filesystem::recursive_directory_iterator(WF_ASSETS_DIR)) {
        const std::string ext = file.path().extension().string();
        if (ext == ".png" || ext == ".jpg")
            paths.push_back(std::filesystem::relative(file.path(), WF_ASSETS_DIR).string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::size_t bytesOf(engine::Engine& e, const std::string& path) {
    const auto size = e.imagePixelSize(path);
    return size ? static_cast<std::size_t>(size->first) * static_cast<std::size_t>(size->second) * 4 : 0;
}

// An image at its own resolution at 2x (half its pixels in points), so that every draw of it shows its
// pixels themselves rather than a scaled copy, placed almost wholly off the screen with only a 20-point
// corner showing: corners far apart let a frame redraw one picture and not another.
engine::Handle<engine::Image> cornerImage(engine::Engine& e, const std::string& path, bool right,
                                          bool bottom) {
    const auto size = e.imagePixelSize(path);
    const double w = size->first / 2.0, h = size->second / 2.0;
    auto image = e.stage().newImage(path, w, h);
    image->x = right ? engine::kContentWidth - 20 + w / 2 : 20 - w / 2;
    image->y = bottom ? engine::kContentHeight - 20 + h / 2 : 20 - h / 2;
    return image;
}

// Every shipped picture loaded at 2x, then a scene drawn frame by frame: one large picture under something
// that moves every frame, and two more (together past the idle bound) under something that moves every
// fifth frame. Idle pixels shrink to the bound, and none of the three is ever decoded again: holding only
// what the current frame drew would decode the other two again every few frames.
TEST(ImagePixels, IdleOnesStayWithinTheBoundAndPicturesInUseAreNeverDecodedAgain) {
    ScratchDir dir;
    auto e = at2x(dir, WF_ASSETS_DIR);
    ASSERT_TRUE(e);
    const auto paths = shippedImages();
    ASSERT_TRUE(e->preloadTextures(paths));
    std::size_t all = 0;
    for (const auto& path : paths)
        all += bytesOf(*e, path);
    // Loading decoded each once and kept them all for the frames to come.
    EXPECT_EQ(e->imageDecodeCount(), static_cast<std::int64_t>(paths.size()));
    EXPECT_EQ(e->imagePixelBytes(), all);

    const std::size_t bound = e->idleImagePixelBound();
    // The largest pictures: the first one drawn every frame, then as many as pass the bound together.
    std::vector<std::string> bySize = paths;
    std::sort(bySize.begin(), bySize.end(),
              [&](const auto& a, const auto& b) { return bytesOf(*e, a) > bytesOf(*e, b); });
    const std::string everyFrame = bySize[0];
    std::vector<std::string> nowAndThen;
    std::size_t nowAndThenBytes = 0;
    for (std::size_t i = 1; i < bySize.size() && nowAndThenBytes <= bound; ++i) {
        nowAndThen.push_back(bySize[i]);
        nowAndThenBytes += bytesOf(*e, bySize[i]);
    }
    ASSERT_LE(nowAndThen.size(), 3u) << "only three corners are left";
    const std::size_t inUse = bytesOf(*e, everyFrame) + nowAndThenBytes;
    ASSERT_GT(all, 2 * (inUse + bound)) << "the scene would hold most of what was loaded";

    struct Mover {
        engine::Handle<engine::Rect> mark;
        int period;
    };
    std::vector<Mover> movers;
    const bool corners[][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (std::size_t i = 0; i <= nowAndThen.size(); ++i) {
        const bool right = corners[i][0], bottom = corners[i][1];
        cornerImage(*e, i == 0 ? everyFrame : nowAndThen[i - 1], right, bottom);
        auto mark = e->stage().newRect(right ? engine::kContentWidth - 10 : 10,
                                       bottom ? engine::kContentHeight - 10 : 10, 4, 4);
        movers.push_back({mark, i == 0 ? 1 : 5});
    }

    const std::int64_t decodes = e->imageDecodeCount();
    for (int frame = 1; frame <= 3 * kIdleFrames; ++frame) {
        for (auto& m : movers)
            if (frame % m.period == 0) m.mark->x += frame % (2 * m.period) == 0 ? 1 : -1;
        e->render();
        if (frame < kIdleFrames) continue;
        SCOPED_TRACE(frame);
        ASSERT_LE(e->idleImagePixelBytes(), bound);
        ASSERT_LE(e->imagePixelBytes(), inUse + bound);
    }
    EXPECT_EQ(e->imageDecodeCount(), decodes);
}

// A picture whose pixels went idle and were dropped, drawn again at its own size and at a size never drawn
// before, shows exactly what an engine that never dropped them shows.
TEST(ImagePixels, APictureDecodedAgainOnDemandDrawsTheSamePixels) {
    const std::string picture = "menuscreen/logo.png";
    auto scene = [&](engine::Engine& e) {
        auto own = e.stage().newImage(picture, 375, 135);
        own->x = 160, own->y = 100;
        auto scaled = e.stage().newImage(picture, 170, 61);
        scaled->x = 160, scaled->y = 300;
        scaled->rotation = 15;
        scaled->alpha = 0.8;
        return e.captureOutput();
    };

    ScratchDir referenceDir;
    auto reference = at2x(referenceDir, WF_ASSETS_DIR);
    ASSERT_TRUE(reference);
    const engine::PixelBuffer expected = scene(*reference);

    ScratchDir dir;
    auto e = at2x(dir, WF_ASSETS_DIR);
    ASSERT_TRUE(e);
    // Loaded before the rest, it is the least recently used of them all.
    ASSERT_TRUE(e->preloadTexture(picture));
    ASSERT_TRUE(e->preloadTextures(shippedImages()));
    for (int frame = 0; frame < kIdleFrames; ++frame)
        e->render();
    ASSERT_LE(e->imagePixelBytes(), e->idleImagePixelBound());
    const std::int64_t decodes = e->imageDecodeCount();
    const engine::PixelBuffer drawn = scene(*e);
    EXPECT_EQ(e->imageDecodeCount(), decodes + 1) << "the picture's pixels were not decoded again";
    ASSERT_EQ(drawn.argb.size(), expected.argb.size());
    EXPECT_TRUE(drawn.argb == expected.argb);
}

// The pixels of every shipped picture as two engines draw them, each picture alone at its own size (from its
// texture) and shrunk and turned (from its pixels as decoded), one fingerprint per picture and way.
std::vector<std::uint64_t> fingerprints(engine::Engine& e, const std::vector<std::string>& paths) {
    std::vector<std::uint64_t> prints;
    for (const auto& path : paths) {
        const auto size = e.imagePixelSize(path);
        if (!size) return {};
        for (const bool own : {true, false}) {
            e.stage().removeAll();
            auto image = own ? e.stage().newImage(path, size->first / 2.0, size->second / 2.0)
                             : e.stage().newImage(path, 37, 23);
            image->x = 160, image->y = 240;
            if (!own) image->rotation = 20;
            const engine::PixelBuffer drawn = e.captureOutput();
            std::uint64_t hash = 1469598103934665603u;
            for (const std::uint32_t p : drawn.argb)
                hash = (hash ^ p) * 1099511628211u;
            prints.push_back(hash);
        }
    }
    return prints;
}

// Decoded ahead on worker threads while the caller goes on, then preloaded as a batch (some of the pictures
// given textures while the decoders work, the rest at their first draw), every shipped picture arrives as
// loading it on its own gives it: the same size, pixels and memory, each decoded once at load.
TEST(ImagePixels, DecodedAheadAndPreloadedEveryPictureIsTheOneLoadedAlone) {
    const auto paths = shippedImages();
    ScratchDir aloneDir;
    auto alone = at2x(aloneDir, WF_ASSETS_DIR);
    ASSERT_TRUE(alone);
    for (const auto& path : paths)
        ASSERT_TRUE(alone->preloadTexture(path)) << path;

    ScratchDir dir;
    auto e = at2x(dir, WF_ASSETS_DIR);
    ASSERT_TRUE(e);
    e->decodeTexturesAhead(paths);
    ASSERT_TRUE(e->preloadTextures(paths));
    EXPECT_EQ(e->imageDecodeCount(), static_cast<std::int64_t>(paths.size()));
    EXPECT_EQ(e->imagePixelBytes(), alone->imagePixelBytes());
    for (const auto& path : paths)
        EXPECT_EQ(e->imagePixelSize(path), alone->imagePixelSize(path)) << path;
    const auto expected = fingerprints(*alone, paths);
    ASSERT_EQ(expected.size(), 2 * paths.size());
    const auto drawn = fingerprints(*e, paths);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], expected[i])
            << paths[i / 2] << (i % 2 ? " shrunk and turned" : " at its own size");
    // Drawn one by one, those drawn long ago went idle and were given back: both engines alike.
    EXPECT_EQ(e->imageDecodeCount(), alone->imageDecodeCount());
}

// Loading reads the whole file into memory, which only a regular file can give: a folder under an image's
// name is refused like a missing file, once, never a size taken for its length.
TEST(ImagePixels, AFolderUnderAnImagesNameIsRefusedAtLoad) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.res() / "folder.png");
    wftest::LogCapture log;
    auto e = wftest::headless(dir);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->preloadTextures(std::vector<std::string>{"folder.png"}));
    EXPECT_FALSE(e->imagePixelSize("folder.png"));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("folder.png"), std::string::npos) << log.lines[0];
}

// Three pictures, each alone past the idle bound, kept moving a point a frame so that every frame draws
// them: `shrunk` at half its size, through the copy its first frame made; `own` at its own size, from its
// pixels themselves; `waiting` at half its size too, until a prefetch asks for its pixels ahead of a draw at
// a new size. The two drawn through copies give their pixels back the frame after they made them, and still
// show; the prefetched pixels stay for the draw they were decoded for.
TEST(ImagePixels, APictureShownOnlyThroughItsCopiesGivesItsPixelsBackTheFrameAfter) {
    ScratchDir dir;
    auto e = at2x(dir, dir.res());
    ASSERT_TRUE(e);
    // A square whose pixels pass the bound alone; 8 by 8 blocks of one colour, so that the half-size copy
    // is the colour itself.
    const int side =
        (static_cast<int>(std::sqrt(static_cast<double>(e->idleImagePixelBound()) / 4)) / 16 + 1) * 16;
    const std::size_t bytes = static_cast<std::size_t>(side) * side * 4;
    ASSERT_GT(bytes, e->idleImagePixelBound());
    wftest::writePng(dir.res() / "shrunk.png", side, side, [](int, int) { return 0xFF00FF00u; });
    wftest::writePng(dir.res() / "own.png", side, side, [](int, int) { return 0xFFFF0000u; });
    wftest::writePng(dir.res() / "waiting.png", side, side, [](int, int) { return 0xFF0000FFu; });
    const double half = side / 4.0;  // points at 2x
    auto shrunk = e->stage().newImage("shrunk.png", half, half);
    auto own = e->stage().newImage("own.png", 2 * half, 2 * half);
    auto waiting = e->stage().newImage("waiting.png", half, half);
    shrunk->x = 60, shrunk->y = 60;
    own->x = 160, own->y = 300;
    waiting->x = 260, waiting->y = 60;
    auto frame = [&] {
        for (auto* image : {&shrunk, &own, &waiting})
            (*image)->x += 1;
        e->render();
    };
    frame();
    ASSERT_EQ(e->imagePixelBytes(), 3 * bytes);

    // The copies serve from the next frame on: `waiting` too gives its pixels back, until the prefetch.
    frame();
    EXPECT_EQ(e->imagePixelBytes(), bytes);
    e->prefetchTextures(std::vector<std::string>{"waiting.png"});
    e->runFrame();
    const std::int64_t decodes = e->imageDecodeCount();
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(e->imagePixelBytes(), 2 * bytes);
    EXPECT_EQ(e->readPixel(static_cast<int>(shrunk->x), 60), (engine::Rgba8{0, 255, 0, 255}));
    // The prefetched pixels make the new size's copy: nothing is decoded for it.
    waiting->xScale = waiting->yScale = 1.5;
    frame();
    EXPECT_EQ(e->readPixel(static_cast<int>(waiting->x), 60), (engine::Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(e->imageDecodeCount(), decodes);
    EXPECT_EQ(e->imageDecodeCount(), 4);  // the three at load, and `waiting` again for the prefetch
}

// A title that changes its size every few frames (the logo's distortion, the bats' zoom) is shown through a
// copy in between: given back at once, its pixels would be decoded again at every new size.
TEST(ImagePixels, APictureThatChangesSizeEveryFewFramesIsDecodedOnceMoreAtMost) {
    ScratchDir dir;
    auto e = at2x(dir, dir.res());
    ASSERT_TRUE(e);
    const int side =
        (static_cast<int>(std::sqrt(static_cast<double>(e->idleImagePixelBound()) / 4)) / 16 + 1) * 16;
    ASSERT_GT(static_cast<std::size_t>(side) * side * 4, e->idleImagePixelBound());
    wftest::writePng(dir.res() / "title.png", side, side, [](int, int) { return 0xFF00FF00u; });
    auto title = e->stage().newImage("title.png", side / 4.0, side / 4.0);
    title->x = 160, title->y = 240;
    e->render();
    const std::int64_t atLoad = e->imageDecodeCount();
    for (int frame = 1; frame <= 120; ++frame) {
        if (frame % 6 == 0) title->xScale = title->yScale = 1.0 + 0.01 * (frame / 6 % 5);
        title->x = 160 + frame % 2;
        e->render();
    }
    EXPECT_LE(e->imageDecodeCount() - atLoad, 1);
    EXPECT_EQ(e->readPixel(160, 240), (engine::Rgba8{0, 255, 0, 255}));
}

// SDL's allocator, refusing blocks of one size range while `refuse` is set, so that the pixels of one
// picture cannot be decoded.
struct RefusingAllocator {
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::size_t from = 0, to = 0;
    static inline bool refuse = false;

    static bool refused(std::size_t size) { return refuse && size >= from && size <= to; }
    static void* allocate(std::size_t size) { return refused(size) ? nullptr : malloc_(size); }
    static void* allocateZeroed(std::size_t n, std::size_t size) {
        return refused(n * size) ? nullptr : calloc_(n, size);
    }
    static void* reallocate(void* p, std::size_t size) { return refused(size) ? nullptr : realloc_(p, size); }
    static void release(void* p) { free_(p); }

    RefusingAllocator() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, release);
    }
    // Everything allocated meanwhile came from the same allocator underneath, so the old functions free it.
    ~RefusingAllocator() {
        refuse = false;
        SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_);
    }
};

// SDL's allocator, counting the bytes it has handed out less those it had back since the count began (blocks
// from before included, by the size the C library gave them), and the most at any moment, whichever thread
// asks (the decoders run on workers).
struct CountingAllocator {
    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline std::atomic<std::ptrdiff_t> live = 0, most = 0;

    static void* note(void* p) {
        if (p) {
            const std::ptrdiff_t now = live += static_cast<std::ptrdiff_t>(malloc_usable_size(p));
            for (std::ptrdiff_t was = most; now > was && !most.compare_exchange_weak(was, now);) {
            }
        }
        return p;
    }
    static void forget(void* p) {
        if (p) live -= static_cast<std::ptrdiff_t>(malloc_usable_size(p));
    }
    static void* allocate(std::size_t size) { return note(malloc_(size)); }
    static void* allocateZeroed(std::size_t n, std::size_t size) { return note(calloc_(n, size)); }
    static void* reallocate(void* p, std::size_t size) {
        forget(p);
        return note(realloc_(p, size));
    }
    static void release(void* p) {
        forget(p);
        free_(p);
    }

    CountingAllocator() {
        live = most = 0;
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, release);
    }
    ~CountingAllocator() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
};

// Two square pictures of `side` pixels at their own size at 2x, side by side, and the most SDL's allocator
// held beyond what it held before while the frame that shows them first was drawn.
std::ptrdiff_t mostHeldShowing(engine::Engine& e, const std::string& left, const std::string& right,
                               int side) {
    auto first = e.stage().newImage(left, side / 2.0, side / 2.0);
    auto second = e.stage().newImage(right, side / 2.0, side / 2.0);
    first->x = 80, first->y = 240;
    second->x = 240, second->y = 240;
    CountingAllocator count;
    e.render();
    return CountingAllocator::most;
}

// Two pictures loaded alone (decoded, not yet in a texture), then drawn at their own size in one frame:
// each moves into a texture of its own, and its decoded pixels go at once, so that the frame never holds
// both pictures twice over (as the start-up's first frame would, with the title scene's backdrops).
TEST(ImagePixels, PicturesMovingIntoTheirTexturesInOneFrameHoldOneExtraPictureAtMost) {
    ScratchDir dir;
    auto e = at2x(dir, dir.res());
    ASSERT_TRUE(e);
    const int side = 512;
    const std::size_t bytes = static_cast<std::size_t>(side) * side * 4;
    wftest::writePng(dir.res() / "left.png", side, side, [](int, int) { return 0xFF00FF00u; });
    wftest::writePng(dir.res() / "right.png", side, side, [](int, int) { return 0xFFFF0000u; });
    ASSERT_TRUE(e->imagePixelSize("left.png") && e->imagePixelSize("right.png"));
    // The frame's own buffers made first, by a frame that draws no picture.
    e->stage().newRect(10, 10, 4, 4);
    e->render();
    const std::ptrdiff_t rise = mostHeldShowing(*e, "left.png", "right.png", side);
    EXPECT_EQ(e->imagePixelBytes(), 2 * bytes);
    EXPECT_EQ(e->readPixel(80, 240), (engine::Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(e->readPixel(240, 240), (engine::Rgba8{255, 0, 0, 255}));
    // The pixels only move: one decoded picture may stand beside its new texture for a moment, never two.
    const auto one = static_cast<std::ptrdiff_t>(bytes);
    EXPECT_GE(rise, one);
    EXPECT_LT(rise, 2 * one);
}

// Large pictures asked for ahead at 2x (a scene a screen is about to show again): each is decoded in one
// frame and moved into its texture in another, so that the frame that shows them at their own size makes no
// texture and holds no second copy of them, and draws them.
TEST(ImagePixels, LargePicturesAskedForAheadMoveIntoTheirTexturesBeforeTheyAreDrawn) {
    ScratchDir dir;
    auto e = at2x(dir, dir.res());
    ASSERT_TRUE(e);
    const int side = 512;
    const std::size_t bytes = static_cast<std::size_t>(side) * side * 4;
    wftest::writePng(dir.res() / "sky.png", side, side, [](int, int) { return 0xFF2040A0u; });
    wftest::writePng(dir.res() / "hill.png", side, side, [](int, int) { return 0xFF206010u; });
    e->stage().newRect(10, 10, 4, 4);
    e->render();
    const std::vector<std::string> scene = {"sky.png", "hill.png"};
    e->prefetchTextures(scene);
    // Two decodes, then two moves, one step a frame.
    for (int i = 0; i < 4; ++i)
        e->runFrame();
    EXPECT_EQ(e->imagePrefetchCount(), 2);
    EXPECT_EQ(e->imagePixelBytes(), 2 * bytes);
    const std::ptrdiff_t rise = mostHeldShowing(*e, "sky.png", "hill.png", side);
    EXPECT_LT(rise, static_cast<std::ptrdiff_t>(bytes / 2))
        << "a picture moved into its texture as it was drawn";
    EXPECT_EQ(e->imagePixelBytes(), 2 * bytes);
    EXPECT_EQ(e->readPixel(80, 240), (engine::Rgba8{0x20, 0x40, 0xA0, 255}));
    EXPECT_EQ(e->readPixel(240, 240), (engine::Rgba8{0x20, 0x60, 0x10, 255}));
}

// A small tile (red among the assets, blue of the same name in the documents folder) and a green picture
// whose pixels alone pass the idle bound: each drawn once, then hidden and left idle until neither keeps its
// pixels (the tile, idle longer, goes first; the picture is still too large to keep).
class DroppedPictures : public ::testing::Test {
  protected:
    static constexpr int kTile = 64;

    void SetUp() override {
        // Made again by a test that runs several cases: what showed in the last engine goes with it.
        tile = {}, big = {};
        e.reset();
        writeTile();
        wftest::writePng(dir.docs() / "tile.png", kTile, kTile, [](int, int) { return 0xFF0000FFu; });
        wftest::writePng(dir.res() / "big.png", 1100, 1000, [](int, int) { return 0xFF00FF00u; });
        e = at2x(dir, dir.res());
        ASSERT_TRUE(e);
    }

    void writeTile() {
        wftest::writePng(dir.res() / "tile.png", kTile, kTile, [](int, int) { return 0xFFFF0000u; });
    }

    // The tile is shown `points` wide at (100, 100).
    void showThenDrop(double points, engine::Folder folder = engine::Folder::Resource) {
        tile = e->stage().newImage("tile.png", points, points, folder);
        tile->x = 100, tile->y = 100;
        e->render();
        tile->isVisible = false;
        big = e->stage().newImage("big.png", 550, 500);
        e->render();
        big->isVisible = false;
        for (int frame = 0; frame < kIdleFrames; ++frame)
            e->render();
        ASSERT_EQ(e->imagePixelBytes(), 0u);
    }

    // The tile shown again cannot be had: two frames draw black where it stands, and one line names it.
    void expectLeftOutAndLoggedOnce(const wftest::LogCapture& log) {
        EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{0, 0, 0, 255}));
        EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{0, 0, 0, 255}));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("tile.png"), std::string::npos) << log.lines[0];
    }

    ScratchDir dir;
    std::unique_ptr<engine::Engine> e;
    engine::Handle<engine::Image> tile, big;
};

// Making room for new copies drops old ones, but not a copy of a few pixels while larger ones are left:
// it frees next to nothing, and making it again would decode its whole picture. (The start-up's pictures
// drawn a point wide, a few dozen of them, would otherwise all be decoded again in one frame.)
TEST_F(DroppedPictures, ATinyCopyOutlastsLargerOnesSoShowingItAgainDecodesNothing) {
    showThenDrop(4);
    // Copies of the picture in four tints, one a frame, each kept (none is a picture changing size), come to
    // more than the bound.
    big->isVisible = true;
    big->xScale = big->yScale = 0.9;
    const std::size_t copyBytes = std::size_t{990} * 900 * 4;
    ASSERT_GT(4 * copyBytes, e->scaledCopyBound());
    const std::int64_t made = e->scaledCopiesMade();
    for (const engine::Color tint : {engine::Color{1, 1, 1, 1}, engine::Color{1, 0.5f, 1, 1},
                                     engine::Color{0.5f, 1, 1, 1}, engine::Color{1, 1, 0.5f, 1}}) {
        big->fill = tint;
        e->render();
    }
    ASSERT_EQ(e->scaledCopiesMade(), made + 4);
    // Then the last two tints kept and a new one, all in one frame: the new one finds no room but in what
    // this frame drew, and still leaves the tiny copy alone.
    std::vector<engine::Handle<engine::Image>> more;
    for (const engine::Color tint : {engine::Color{1, 1, 0.5f, 1}, engine::Color{0.5f, 0.5f, 1, 1}}) {
        more.push_back(e->stage().newImage("big.png", 550, 500));
        more.back()->xScale = more.back()->yScale = 0.9;
        more.back()->fill = tint;
    }
    big->fill = engine::Color{0.5f, 1, 1, 1};
    e->render();
    ASSERT_EQ(e->scaledCopiesMade(), made + 5);
    for (auto& image : more)
        image->removeSelf();
    big->isVisible = false;
    const std::int64_t decodes = e->imageDecodeCount();
    tile->isVisible = true;
    EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(e->imageDecodeCount(), decodes);
}

// Out of memory when a dropped picture is needed again: that frame draws without it and says so once, the
// frames after keep trying without saying it again, and the picture shows once there is memory.
TEST_F(DroppedPictures, OneThatCannotBeDecodedAgainIsLeftOutUntilItCanBeAndLoggedOnce) {
    showThenDrop(kTile / 2);  // its own size: drawn from its pixels themselves
    wftest::LogCapture log;
    RefusingAllocator allocator;
    const std::size_t tileBytes = kTile * kTile * 4;
    RefusingAllocator::from = tileBytes;
    RefusingAllocator::to = tileBytes + 256;
    RefusingAllocator::refuse = true;
    const std::int64_t decodes = e->imageDecodeCount();
    tile->isVisible = true;
    expectLeftOutAndLoggedOnce(log);
    EXPECT_EQ(e->imageDecodeCount(), decodes);

    RefusingAllocator::refuse = false;
    EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(e->imageDecodeCount(), decodes + 1);
    EXPECT_EQ(log.lines.size(), 1u);
}

// An asset's picture keeps nothing of its file once its pixels are given back: drawn again, it is read from
// the disk and decoded anew, and shows as it did.
TEST_F(DroppedPictures, AnAssetPictureHoldsNoFileAndIsReadAgainWhenDrawnAgain) {
    showThenDrop(kTile / 2);
    EXPECT_EQ(e->textureMemoryBytes(), 0u) << "the assets' files stay on the disk";
    const std::int64_t decodes = e->imageDecodeCount();
    tile->isVisible = true;
    EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(e->imageDecodeCount(), decodes + 1);
}

// An asset's file that went from the disk, or was put back as another picture of another size (which every
// copy of it, laid out for the size loaded, would misread), is met as a picture that cannot be decoded: the
// frame draws without it and says so once, the frames after keep trying, and it shows once the file is back.
TEST_F(DroppedPictures, AnAssetPictureWhoseFileWentIsLeftOutUntilItIsBackAndLoggedOnce) {
    struct Case {
        const char* name;
        bool resized;
    };
    for (const Case c : {Case{"removed", false}, Case{"replaced by a smaller picture", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        showThenDrop(kTile / 2);
        std::filesystem::remove(dir.res() / "tile.png");
        if (c.resized)
            wftest::writePng(dir.res() / "tile.png", kTile / 2, kTile / 2,
                             [](int, int) { return 0xFFFF0000u; });
        wftest::LogCapture log;
        const std::int64_t decodes = e->imageDecodeCount();
        tile->isVisible = true;
        expectLeftOutAndLoggedOnce(log);
        EXPECT_EQ(e->imageDecodeCount(), decodes);

        writeTile();
        EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{255, 0, 0, 255}));
        EXPECT_EQ(e->imageDecodeCount(), decodes + 1);
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// A picture of the documents folder (a downloaded promotion's) may be deleted while it shows, as a newer
// promotion replaces it: it keeps the file it loaded, and its pixels decode from that once given back.
TEST_F(DroppedPictures, ADocumentsPictureKeepsItsFileAndStillDrawsOnceTheFileIsDeleted) {
    showThenDrop(kTile / 2, engine::Folder::Documents);
    const auto kept = std::filesystem::file_size(dir.docs() / "tile.png");
    EXPECT_EQ(e->textureMemoryBytes(), kept);
    std::filesystem::remove(dir.docs() / "tile.png");
    wftest::LogCapture log;
    const std::int64_t decodes = e->imageDecodeCount();
    tile->isVisible = true;
    EXPECT_EQ(e->readPixel(100, 100), (engine::Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(e->imageDecodeCount(), decodes + 1);
    EXPECT_TRUE(log.lines.empty());
}

// How the start-up loads the pictures it shows a point wide until a screen shows them (the game's pieces and
// effects): as a preload alone, decoded ahead first, or decoded ahead by a caller that did not say they would
// be copies and then preloaded as copies.
enum class Loading { Preloaded, DecodedAhead, DecodedAheadAsPictures };

std::string nameOf(Loading how) {
    switch (how) {
        case Loading::Preloaded:
            return "preloaded";
        case Loading::DecodedAhead:
            return "decoded ahead";
        case Loading::DecodedAheadAsPictures:
            return "decoded ahead as whole pictures";
    }
    return "";
}

// Without `asCopies` as before: every picture held whole until the first frame draws its copy.
void loadPoints(engine::Engine& e, const std::vector<std::string>& paths, Loading how, bool asCopies) {
    engine::ImageCopies copies;
    for (const std::string& path : paths)
        copies.add(path, 1, 1);
    const engine::ImageCopies none;
    if (how != Loading::Preloaded)
        e.decodeTexturesAhead(paths, engine::Folder::Resource,
                              asCopies && how == Loading::DecodedAhead ? copies : none);
    ASSERT_TRUE(e.preloadTextures(paths, engine::Folder::Resource, asCopies ? copies : none));
}

// Each picture a point wide, in a grid so that every copy shows on its own.
std::vector<engine::Handle<engine::Image>> showPoints(engine::Engine& e,
                                                      const std::vector<std::string>& paths) {
    std::vector<engine::Handle<engine::Image>> shown;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        shown.push_back(e.stage().newImage(paths[i], 1, 1));
        shown.back()->x = 4 + static_cast<double>(i % 40) * 7;
        shown.back()->y = 4 + static_cast<double>(i / 40) * 7;
    }
    return shown;
}

std::unique_ptr<engine::Engine> atScale(const ScratchDir& dir, int scale) {
    engine::EngineConfig config;
    config.outputWidth = scale * engine::kContentWidth;
    config.outputHeight = scale * engine::kContentHeight;
    return wftest::headless(dir, config);
}

// The shipped pieces and effects, and three pictures made here whose copies a frame keeps whole (wholly
// opaque; of more colours than an index holds) or indexed (few colours, partly clear), so that every kind
// of copy is made: all in the scratch folder's resources.
std::vector<std::string> pointPictures(const ScratchDir& dir) {
    std::vector<std::string> paths;
    for (const char* folder : {"movingimg", "effects"})
        std::filesystem::create_directory_symlink(std::filesystem::path(WF_ASSETS_DIR) / folder,
                                                  dir.res() / folder);
    for (const auto& path : shippedImages())
        if (path.starts_with("movingimg/") || path.starts_with("effects/")) paths.push_back(path);
    wftest::writePng(dir.res() / "opaque.png", 64, 48, [](int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 5) << 8;
    });
    wftest::writePng(dir.res() / "many.png", 64, 64, [](int x, int y) {
        return static_cast<std::uint32_t>(128 + x) << 24 | static_cast<std::uint32_t>(y * 4) << 8 |
               static_cast<std::uint32_t>(x * 4);
    });
    wftest::writePng(dir.res() / "few.png", 40, 40,
                     [](int x, int y) { return (x + y) % 3 ? 0x80FF8000u : 0u; });
    for (const char* made : {"opaque.png", "many.png", "few.png"})
        paths.emplace_back(made);
    return paths;
}

// Loaded as copies, each picture gives its pixels back at once, and the first frame finds every copy it
// draws: it decodes nothing and makes no copy, whichever way the pictures were loaded and at either scale.
TEST(StartUpCopies, TheFirstFrameFindsEveryCopyAndDecodesNothing) {
    for (const int scale : {1, 2})
        for (const Loading how :
             {Loading::Preloaded, Loading::DecodedAhead, Loading::DecodedAheadAsPictures}) {
            SCOPED_TRACE(nameOf(how) + " at " + std::to_string(scale) + "x");
            ScratchDir dir;
            const auto paths = pointPictures(dir);
            auto e = atScale(dir, scale);
            ASSERT_TRUE(e);
            loadPoints(*e, paths, how, true);
            EXPECT_EQ(e->imageDecodeCount(), static_cast<std::int64_t>(paths.size()));
            EXPECT_EQ(e->imagePixelBytes(), 0u);
            const auto shown = showPoints(*e, paths);
            const std::int64_t made = e->scaledCopiesMade();
            EXPECT_EQ(made, static_cast<std::int64_t>(paths.size()));
            e->render();
            EXPECT_EQ(e->imageDecodeCount(), static_cast<std::int64_t>(paths.size()));
            EXPECT_EQ(e->scaledCopiesMade(), made);
            EXPECT_EQ(e->imagePixelBytes(), 0u);
        }
}

// The first frame shows each picture's copy exactly as it showed when the picture was held whole and the
// frame made the copy itself.
TEST(StartUpCopies, TheFirstFrameDrawsTheSamePixelsAsFromPicturesHeldWhole) {
    for (const int scale : {1, 2}) {
        ScratchDir referenceDir;
        const auto paths = pointPictures(referenceDir);
        auto reference = atScale(referenceDir, scale);
        ASSERT_TRUE(reference);
        loadPoints(*reference, paths, Loading::Preloaded, false);
        const auto referenceShown = showPoints(*reference, paths);
        const engine::PixelBuffer expected = reference->captureOutput();
        for (const Loading how :
             {Loading::Preloaded, Loading::DecodedAhead, Loading::DecodedAheadAsPictures}) {
            SCOPED_TRACE(nameOf(how) + " at " + std::to_string(scale) + "x");
            ScratchDir dir;
            pointPictures(dir);
            auto e = atScale(dir, scale);
            ASSERT_TRUE(e);
            loadPoints(*e, paths, how, true);
            const auto shown = showPoints(*e, paths);
            const std::int64_t decodes = e->imageDecodeCount();
            const engine::PixelBuffer drawn = e->captureOutput();
            EXPECT_EQ(e->imageDecodeCount(), decodes);
            ASSERT_EQ(drawn.argb.size(), expected.argb.size());
            std::size_t differ = 0;
            for (std::size_t i = 0; i < drawn.argb.size(); ++i)
                differ += drawn.argb[i] != expected.argb[i];
            EXPECT_EQ(differ, 0u);
        }
    }
}

// Pictures decoded one after another on the workers and each made into its copy there: SDL's allocator never
// holds more than one picture for each worker and one more at once, where holding them all until the first
// frame, as before, held every one of them.
TEST(StartUpCopies, WhileThePreloadDecodesItHoldsAFewPicturesAtOnceNeverAll) {
    constexpr int kPictures = 40, kSide = 256;
    constexpr std::size_t kWorkersAtMost = 8;
    const auto picture = static_cast<std::ptrdiff_t>(kSide) * kSide * 4;
    const auto bound = static_cast<std::ptrdiff_t>(kWorkersAtMost + 1) * picture;
    ScratchDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        paths.push_back("p" + std::to_string(i) + ".png");
        wftest::writePng(dir.res() / paths.back(), kSide, kSide, [i](int x, int y) {
            return static_cast<std::uint32_t>(x * 7 + y * 13 + i) * 0x9E3779B1u | 0x80000000u;
        });
    }
    for (const bool asCopies : {false, true})
        for (const Loading how : {Loading::Preloaded, Loading::DecodedAhead}) {
            SCOPED_TRACE(nameOf(how) + (asCopies ? " as copies" : " as whole pictures"));
            auto e = atScale(dir, 2);
            ASSERT_TRUE(e);
            std::ptrdiff_t most = 0;
            {
                CountingAllocator count;
                loadPoints(*e, paths, how, asCopies);
                most = CountingAllocator::most;
            }
            if (asCopies)
                EXPECT_LT(most, bound);
            else
                EXPECT_GE(most, kPictures * picture);
        }
}

}  // namespace

namespace {

std::unique_ptr<engine::Engine> windowedAt2x(const ScratchDir& dir) {
    engine::EngineConfig config;
    config.headless = false;
    config.windowScale = 2;
    config.resourceDir = dir.res();
    config.documentsDir = dir.docs();
    return engine::Engine::create(config);
}

}  // namespace

// In a window, pictures are decoded ahead of a screen only in frames with time to spare. A frame counts as
// busy by its own work: one that did little but was kept waiting (a machine busy with other programs, which
// the stand-in wait here plays) still decodes the next picture, so that a slide of such frames leaves the
// screen it leads to every picture held, and that screen's first frame decodes none. A frame that worked for
// long decodes none.
TEST(ImagePixels, PicturesAskedForAheadAreDecodedInFramesKeptWaitingButNotInBusyOnes) {
    ScratchDir dir;
    auto e = windowedAt2x(dir);
    ASSERT_NE(e, nullptr);
    for (const char* name : {"plate.png", "icon.png", "home.png"})
        wftest::writePng(dir.res() / name, 64, 64, [](int, int) { return 0xFF3080C0u; });
    const std::vector<std::string> screen = {"plate.png", "icon.png", "home.png"};

    // Each frame of the slide waits 6 ms, three times the work of a frame sliding a screen out.
    bool waiting = true;
    auto slide = e->addFrameListener([&](double) {
        if (waiting) SDL_Delay(6);
    });
    e->prefetchTextures(screen);
    for (std::size_t i = 0; i < screen.size(); ++i)
        e->runFrame();
    EXPECT_EQ(e->imageDecodeCount(), 3);
    waiting = false;
    slide.remove();

    // The screen opens at three times the size and drops in: its first frame decodes nothing.
    std::vector<engine::Handle<engine::Image>> shown;
    for (const std::string& path : screen) {
        auto image = e->stage().newImage(path, 32, 32);
        image->x = 60.0 + 80.0 * static_cast<double>(shown.size());
        image->y = 100;
        image->xScale = image->yScale = 3;
        shown.push_back(image);
    }
    e->runFrame();
    EXPECT_EQ(e->imageDecodeCount(), 3);
    EXPECT_EQ(e->readPixel(60, 100), (engine::Rgba8{0x30, 0x80, 0xC0, 255}));

    // A frame that has worked for 6 ms of its own decodes nothing ahead, until a quiet one.
    wftest::writePng(dir.res() / "later.png", 64, 64, [](int, int) { return 0xFFC08030u; });
    bool working = true;
    auto busy = e->addFrameListener([&](double) {
        if (!working) return;
        timespec from{}, at{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
        do
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
        while ((at.tv_sec - from.tv_sec) * 1000.0 + (at.tv_nsec - from.tv_nsec) / 1e6 < 6);
    });
    e->prefetchTextures(std::vector<std::string>{"later.png"});
    e->runFrame();
    EXPECT_EQ(e->imageDecodeCount(), 3);
    working = false;
    e->runFrame();
    EXPECT_EQ(e->imageDecodeCount(), 4);
}
