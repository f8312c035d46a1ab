// Images loaded many at once into the shared texture cache, and additive blending on every drawing path of
// images and sprites.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using engine::BlendMode;
using engine::Color;
using engine::Rgba8;
using wftest::headless;
using wftest::near;
using wftest::ScratchDir;

// A file of one colour whose size depends on its number, so that a mix-up between files shows in both.
struct Sample {
    std::string path;
    int w, h;
    std::uint32_t argb;
};

std::vector<Sample> writeSamples(const std::filesystem::path& folder, const std::string& prefix, int count) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        Sample s{prefix + std::to_string(i) + ".png", 4 + i, 30 - i % 7,
                 0xFF000000u | static_cast<std::uint32_t>((i * 37) % 256) << 16 |
                     static_cast<std::uint32_t>((i * 91 + 40) % 256) << 8 |
                     static_cast<std::uint32_t>(255 - (i * 13) % 256)};
        wftest::writePng(folder / s.path, s.w, s.h, [&](int, int) { return s.argb; });
        samples.push_back(s);
    }
    return samples;
}

Rgba8 rgbOf(std::uint32_t argb) {
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), 255};
}

std::vector<std::string> pathsOf(const std::vector<Sample>& samples) {
    std::vector<std::string> paths;
    for (const auto& s : samples)
        paths.push_back(s.path);
    return paths;
}

TEST(ImagePreload, EveryFileOfABatchArrivesAsItsOwnTexture) {
    ScratchDir dir;
    // More files than there are decoding threads, in two folders, so that slots are reused and finish out
    // of order.
    const auto resources = writeSamples(dir.res(), "pieces/p", 40);
    const auto documents = writeSamples(dir.docs(), "p", 12);
    wftest::LogCapture log;
    auto e = headless(dir);
    EXPECT_TRUE(e->preloadTextures(pathsOf(resources)));
    EXPECT_TRUE(e->preloadTextures(pathsOf(documents), engine::Folder::Documents));
    EXPECT_TRUE(log.lines.empty());

    // Served from the cache from now on: the files themselves are gone.
    std::filesystem::remove_all(dir.res() / "pieces");
    std::filesystem::remove_all(dir.docs());
    for (const auto& [samples, folder] : {std::pair{&resources, engine::Folder::Resource},
                                          std::pair{&documents, engine::Folder::Documents}}) {
        for (const Sample& s : *samples) {
            SCOPED_TRACE(s.path);
            const auto size = e->imagePixelSize(s.path, folder);
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(*size, std::make_pair(s.w, s.h));
            auto img = e->stage().newImage(s.path, 20, 20, folder);
            img->x = 160;
            img->y = 240;
            EXPECT_TRUE(near(e->readPixel(160, 240), rgbOf(s.argb)));
            img->removeSelf();
        }
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(ImagePreload, MissingFilesAreLoggedInOrderOnceEachAndTheRestStillLoad) {
    ScratchDir dir;
    const auto samples = writeSamples(dir.res(), "s", 6);
    wftest::LogCapture log;
    auto e = headless(dir);
    ASSERT_FALSE(e->preloadTexture("gone/b.png"));
    const std::string singleLine = log.lines.at(0);
    log.lines.clear();

    const std::vector<std::string> batch = {samples[0].path, "gone/a.png", samples[1].path, "gone/b.png",
                                            samples[2].path, "gone/a.png", samples[0].path, samples[3].path};
    EXPECT_FALSE(e->preloadTextures(batch));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("gone/a.png"), std::string::npos);
    EXPECT_EQ(log.lines[1], singleLine);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(e->imagePixelSize(samples[i].path).has_value()) << samples[i].path;
    EXPECT_EQ(log.lines.size(), 2u);

    // Only what was loaded is kept: a missing file is tried again, and found once it is there.
    log.lines.clear();
    wftest::writePng(dir.res() / "gone" / "a.png", 3, 5, [](int, int) { return 0xFFFFFFFFu; });
    const std::vector<std::string> retry = {"gone/a.png", "gone/b.png"};
    EXPECT_FALSE(e->preloadTextures(retry));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], singleLine);
    EXPECT_EQ(e->imagePixelSize("gone/a.png"), std::make_pair(3, 5));
    EXPECT_TRUE(e->preloadTextures(std::vector<std::string>{}));
}

// Files decoded ahead are loaded only when asked for, by a batch or one by one: failures are logged then,
// once each and in the order asked, as a batch of files never decoded ahead logs them.
TEST(ImagePreload, FilesDecodedAheadAreLoadedAndReportedOnlyWhenAskedFor) {
    ScratchDir dir;
    const auto samples = writeSamples(dir.res(), "s", 5);
    std::filesystem::create_directories(dir.res() / "folder.png");
    wftest::LogCapture log;
    auto e = headless(dir);
    ASSERT_FALSE(e->preloadTexture("gone/b.png"));
    ASSERT_FALSE(e->preloadTexture("folder.png"));
    ASSERT_EQ(log.lines.size(), 2u);
    const std::vector<std::string> singleLines = log.lines;
    e->forgetTexture("folder.png", engine::Folder::Resource);
    log.lines.clear();

    const std::vector<std::string> ahead = {samples[0].path, "gone/b.png",    samples[1].path,
                                            "folder.png",    samples[2].path, samples[3].path};
    e->decodeTexturesAhead(ahead);
    EXPECT_TRUE(log.lines.empty());
    // Asked for in another order than decoded, one of them twice.
    const std::vector<std::string> batch = {samples[2].path, "folder.png", samples[0].path, samples[2].path,
                                            "gone/b.png"};
    EXPECT_FALSE(e->preloadTextures(batch));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], singleLines[1]);
    EXPECT_EQ(log.lines[1], singleLines[0]);
    // One asked for alone, and one never decoded ahead, which the same batch call loads too.
    EXPECT_EQ(e->imagePixelSize(samples[1].path), std::make_pair(samples[1].w, samples[1].h));
    EXPECT_TRUE(e->preloadTextures(std::vector<std::string>{samples[3].path, samples[4].path}));
    EXPECT_EQ(log.lines.size(), 2u);

    std::filesystem::remove_all(dir.res());
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.path);
        EXPECT_EQ(e->imagePixelSize(s.path), std::make_pair(s.w, s.h));
        auto img = e->stage().newImage(s.path, 20, 20);
        img->x = 160, img->y = 240;
        EXPECT_TRUE(near(e->readPixel(160, 240), rgbOf(s.argb)));
        img->removeSelf();
    }
    EXPECT_EQ(log.lines.size(), 2u);
}

// A file decoded ahead and then forgotten is read anew when it is asked for; an engine closed while files it
// decoded ahead were never asked for closes as any other.
TEST(ImagePreload, AForgottenFileDecodedAheadIsReadAnew) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "tile.png", 8, 8, [](int, int) { return 0xFFFF0000u; });
    const auto unasked = writeSamples(dir.res(), "u", 12);
    auto e = headless(dir);
    std::vector<std::string> ahead = pathsOf(unasked);
    ahead.insert(ahead.begin(), "tile.png");
    e->decodeTexturesAhead(ahead);
    e->forgetTexture("tile.png", engine::Folder::Resource);
    wftest::writePng(dir.res() / "tile.png", 6, 6, [](int, int) { return 0xFF0000FFu; });
    auto tile = e->stage().newImage("tile.png", 40, 40);
    tile->x = 60, tile->y = 60;
    EXPECT_EQ(e->imagePixelSize("tile.png"), std::make_pair(6, 6));
    EXPECT_TRUE(near(e->readPixel(60, 60), {0, 0, 255, 255}));
}

TEST(ImageCache, AForgottenDocumentsImageIsReadAnewAndShownImagesKeepTheirPicture) {
    ScratchDir dir;
    auto e = headless(dir);
    std::filesystem::create_directories(dir.docs());
    wftest::writePng(dir.docs() / "tile.png", 8, 8, [](int, int) { return 0xFFFF0000u; });
    auto before = e->stage().newImage("tile.png", 40, 40, engine::Folder::Documents);
    before->x = 60, before->y = 60;
    // A later download puts another picture under the same name.
    wftest::writePng(dir.docs() / "tile.png", 8, 8, [](int, int) { return 0xFF0000FFu; });
    auto cached = e->stage().newImage("tile.png", 40, 40, engine::Folder::Documents);
    cached->x = 160, cached->y = 60;
    e->forgetTexture("tile.png");
    auto fresh = e->stage().newImage("tile.png", 40, 40, engine::Folder::Documents);
    fresh->x = 260, fresh->y = 60;
    EXPECT_TRUE(near(e->readPixel(60, 60), {255, 0, 0, 255}));
    EXPECT_TRUE(near(e->readPixel(160, 60), {255, 0, 0, 255})) << "without forgetting, the cache answers";
    EXPECT_TRUE(near(e->readPixel(260, 60), {0, 0, 255, 255}));
}

// Every path an image or sprite can be drawn by on the software renderer: a ready scaled copy (upright or
// turned) and the triangle path for skewed or mirrored placements.
struct Placement {
    const char* what;
    double groupXScale, rotation, xScale;
};
constexpr Placement kPlacements[] = {
    {"upright", 1, 0, 1},
    {"turned", 1, 30, 1},
    {"skewed", 2, 45, 1},
    {"mirrored", 1, 0, -1},
};

struct BlendCase {
    Color background;
    double alpha;  // of the object
    Rgba8 add, normal;
};
// The source is opaque mid grey (128); the background a dark brown unless stated.
constexpr BlendCase kBlendCases[] = {
    {{0.25f, 0.15f, 0.05f, 1}, 1, {192, 166, 141, 255}, {128, 128, 128, 255}},
    // Alpha scales what is added, and what normal blending mixes in.
    {{0.25f, 0.15f, 0.05f, 1}, 0.5, {128, 102, 77, 255}, {96, 83, 70, 255}},
    // Light saturates instead of wrapping round.
    {{0.8f, 0.9f, 0.2f, 1}, 1, {255, 255, 179, 255}, {128, 128, 128, 255}},
};

// Draws the same picture twice side by side over a background, additive on the left and normal on the right,
// so that the two share one texture and one scaled copy; returns the pixels at their centres.
template <class MakeObject>
std::pair<Rgba8, Rgba8> drawPair(engine::Engine& e, const Placement& p, const BlendCase& c, MakeObject make) {
    e.stage().removeAll();
    auto bg = e.stage().newRect(160, 240, 320, 480);
    bg->fill = c.background;
    for (auto [x, mode] : {std::pair{90.0, BlendMode::Add}, std::pair{230.0, BlendMode::Normal}}) {
        auto g = e.stage().newGroup();
        g->x = x;
        g->y = 240;
        g->xScale = p.groupXScale;
        auto& object = make(*g);
        object.rotation = p.rotation;
        object.xScale = p.xScale;
        object.alpha = c.alpha;
        object.blendMode = mode;
    }
    // Twice: what one frame leaves set on the shared texture must not leak into the next.
    e.render();
    const auto pixels = e.captureContent();
    return {pixels.at(90, 240), pixels.at(230, 240)};
}

TEST(Blending, AddBrightensWhatIsUnderAnImageAndNormalNeverExceedsTheSource) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "grey.png", 64, 64, [](int, int) { return 0xFF808080u; });
    auto e = headless(dir);
    for (const auto& p : kPlacements) {
        for (const auto& c : kBlendCases) {
            SCOPED_TRACE(testing::Message()
                         << p.what << " at alpha " << c.alpha << " over " << c.background.r);
            const auto [add, normal] = drawPair(
                *e, p, c, [](engine::Group& g) -> engine::Image& { return *g.newImage("grey.png", 40, 40); });
            EXPECT_TRUE(near(add, c.add, 4));
            EXPECT_TRUE(near(normal, c.normal, 4));
        }
    }
}

TEST(Blending, SpritesBlendTheirFrameTheSameWay) {
    ScratchDir dir;
    // Two frames: the first bright red, the second the mid grey the cases expect.
    wftest::writePng(dir.res() / "sheet.png", 32, 16,
                     [](int x, int) { return x < 16 ? 0xFFFF0000u : 0xFF808080u; });
    auto e = headless(dir);
    // Scaled, and at the frame's own size, where the sheet itself is drawn from.
    for (const double size : {40.0, 16.0}) {
        for (const auto& p : kPlacements) {
            for (const auto& c : kBlendCases) {
                SCOPED_TRACE(testing::Message() << p.what << " at alpha " << c.alpha << " over "
                                                << c.background.r << ", " << size << " points");
                const auto [add, normal] = drawPair(*e, p, c, [size](engine::Group& g) -> engine::Sprite& {
                    auto s = g.newSprite(wftest::sheet("sheet.png", 16, 16), wftest::sequence(2, 1, 100));
                    s->setSize(size, size);
                    return *s;
                });
                EXPECT_TRUE(near(add, c.add, 4));
                EXPECT_TRUE(near(normal, c.normal, 4));
            }
        }
    }
}

// At its own size a frame is drawn straight from the sheet: only that frame's part of it, edge to edge.
TEST(Sprites, AFrameAtItsOwnSizeShowsOnlyThatFrame) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "sheet.png", 32, 16,
                     [](int x, int) { return x < 16 ? 0xFFFF0000u : 0xFF0000FFu; });
    auto e = headless(dir);
    for (const int frame : {1, 2}) {
        SCOPED_TRACE(frame);
        e->stage().removeAll();
        auto s = e->stage().newSprite(wftest::sheet("sheet.png", 16, 16), wftest::sequence(1, 2, 100));
        s->setSize(16, 16);
        s->setFrame(frame);
        s->x = 100;
        s->y = 100;
        const auto pixels = e->captureContent();
        const Rgba8 want = frame == 1 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255};
        for (const int x : {93, 100, 107}) {
            EXPECT_TRUE(near(pixels.at(x, 100), want, 2)) << "at x " << x;
        }
    }
}

}  // namespace

// Every picture the game ships, drawn at 2x at nine, seven and five tenths of its own pixels, one after
// another with a frame between: the scaled copies made for them all come to several times the bound, and the
// bytes held stay within it after every frame.
TEST(ScaledCopies, BytesHeldStayWithinTheBoundOverEveryShippedImageAt2x) {
    ScratchDir dir;
    engine::EngineConfig config;
    config.headless = true;
    config.outputWidth = 2 * engine::kContentWidth;
    config.outputHeight = 2 * engine::kContentHeight;
    config.resourceDir = WF_ASSETS_DIR;
    config.documentsDir = dir.docs();
    auto e = engine::Engine::create(config);
    ASSERT_TRUE(e);
    const std::size_t bound = e->scaledCopyBound();
    ASSERT_GT(bound, 0u);
    std::size_t asked = 0, highest = 0;
    int images = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(WF_ASSETS_DIR)) {
        const std::string ext = file.path().extension().string();
        if (ext != ".png" && ext != ".jpg") continue;
        const std::string path = std::filesystem::relative(file.path(), WF_ASSETS_DIR).string();
        const auto size = e->imagePixelSize(path);
        ASSERT_TRUE(size) << path;
        ++images;
        for (const int tenths : {9, 7, 5}) {
            // Points at 2x: half the pixels would be the image at its own resolution.
            const int w = std::max(1, size->first * tenths / 20), h = std::max(1, size->second * tenths / 20);
            auto image = e->stage().newImage(path, w, h);
            image->x = engine::kContentWidth / 2.0;
            image->y = engine::kContentHeight / 2.0;
            e->render();
            asked += static_cast<std::size_t>(w * 2) * static_cast<std::size_t>(h * 2) * 4;
            highest = std::max(highest, e->scaledCopyBytes());
            EXPECT_LE(e->scaledCopyBytes(), bound) << path << " at " << tenths << " tenths";
            image->removeSelf();
            // A frame without it, so that the next size is another picture's, not a step of its growth.
            e->render();
        }
    }
    EXPECT_GT(images, 100);
    EXPECT_GT(asked, 2 * bound) << "the images never filled the bound";
    EXPECT_GT(highest, bound / 2);
}

// Two pictures drawn every frame whose copies together pass the bound: the one drawn first keeps its copy,
// the second is made for each frame and let go, and neither pushes the other out to be made again.
TEST(ScaledCopies, ACopyWithNoRoomNeverPushesOutWhatTheSameFrameDrew) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "sky.png", 1300, 1000, [](int, int) { return 0xFF2040A0u; });
    wftest::writePng(dir.res() / "bat.png", 1300, 1000, [](int, int) { return 0xFFC03010u; });
    auto e = headless(dir);
    const std::size_t skyBytes = std::size_t{1200} * 1000 * 4, batBytes = std::size_t{1150} * 1000 * 4;
    ASSERT_LT(skyBytes, e->scaledCopyBound());
    ASSERT_GT(skyBytes + batBytes, e->scaledCopyBound());
    auto sky = e->stage().newImage("sky.png", 1200, 1000);
    auto bat = e->stage().newImage("bat.png", 1150, 1000);
    e->render();
    const std::int64_t before = e->scaledCopiesMade();
    for (int frame = 1; frame <= 10; ++frame) {
        // The bat moves, so both are drawn again where it was and is.
        bat->x = sky->x + frame;
        e->render();
        EXPECT_EQ(e->scaledCopyBytes(), skyBytes) << "frame " << frame;
        EXPECT_TRUE(near(e->readPixel(100, 100), rgbOf(0xFFC03010u), 0)) << "frame " << frame;
    }
    EXPECT_EQ(e->scaledCopiesMade() - before, 10) << "the bat's copy once a frame, the sky's never again";
    // Once the bat is gone the sky is all that shows, from the copy it kept.
    bat->removeSelf();
    e->render();
    EXPECT_EQ(e->scaledCopiesMade() - before, 10);
    EXPECT_TRUE(near(e->readPixel(100, 100), rgbOf(0xFF2040A0u), 0));
}

// A picture growing frame by frame draws from scratch copies: none of its passing sizes is kept, the other
// pictures' copies stay, and once it holds still at one size its copy is kept again. The copy of the size it
// grew from, made for the one frame before, goes with the first step where it enlarged its picture (a plate
// dropping onto a screen from three times its size is never drawn at that size again), and stays where it
// was smaller (the size a board's other pieces of that kind show it at, while one of them pulses).
TEST(ScaledCopies, APictureChangingSizeKeepsNoCopyUntilItHoldsStill) {
    struct Case {
        const char* what;
        int side;  // of the bat's picture, drawn at 100 points
        bool startKept;
    };
    for (const Case c : {Case{"enlarged at first", 80, false}, Case{"reduced at first", 300, true}}) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        wftest::writePng(dir.res() / "sky.png", 400, 600, [](int, int) { return 0xFF2040A0u; });
        wftest::writePng(dir.res() / "bat.png", c.side, c.side, [](int, int) { return 0xFFC03010u; });
        auto e = headless(dir);
        auto sky = e->stage().newImage("sky.png", 320, 480);
        sky->x = 160, sky->y = 240;
        auto bat = e->stage().newImage("bat.png", 100, 100);
        bat->x = 160, bat->y = 240;
        e->render();
        const std::size_t skyBytes = std::size_t{320} * 480 * 4, startBytes = std::size_t{100} * 100 * 4;
        ASSERT_EQ(e->scaledCopyBytes(), skyBytes + startBytes);
        const std::size_t settled = c.startKept ? skyBytes + startBytes : skyBytes;
        const std::int64_t before = e->scaledCopiesMade();
        for (int frame = 1; frame <= 10; ++frame) {
            bat->setSize(100 + 10 * frame, 100 + 10 * frame);
            e->render();
            EXPECT_EQ(e->scaledCopyBytes(), settled) << "frame " << frame;
            EXPECT_TRUE(near(e->readPixel(160 + 45 + 5 * frame, 240), rgbOf(0xFFC03010u), 0))
                << "frame " << frame;
            EXPECT_TRUE(near(e->readPixel(160 + 55 + 5 * frame, 240), rgbOf(0xFF2040A0u), 0))
                << "frame " << frame;
        }
        EXPECT_EQ(e->scaledCopiesMade() - before, 10);
        // Held still at 200 points and moved, so that it is drawn again: its copy is made once more and kept.
        for (int frame = 0; frame < 3; ++frame) {
            bat->x = 150 - frame;
            e->render();
            EXPECT_TRUE(near(e->readPixel(bat->x - 95, 240), rgbOf(0xFFC03010u), 0));
        }
        EXPECT_EQ(e->scaledCopiesMade() - before, 11);
        EXPECT_EQ(e->scaledCopyBytes(), settled + std::size_t{200 * 200 * 4});
    }
}

// A bat swooping at the viewer at 2x, a new size every frame, from a few pixels to past the frame's edges and
// past the bound: the sizes it passes through hold no memory (no copy kept, no scratch texture), and each
// frame shows the same pixels as the same size drawn from a copy made whole and kept.
TEST(ScaledCopies, APictureChangingSizeEveryFrameHoldsNothingAndDrawsAsItsKeptCopy) {
    ScratchDir dir;
    // Colour and alpha changing across the picture, so that a smooth stretch mixes every channel.
    wftest::writePng(dir.res() / "bat.png", 200, 100, [](int x, int y) {
        const std::uint32_t a = (x / 7 + y / 5) % 3 == 0 ? 0 : 60 + (x * 3 + y) % 196;
        return a << 24 | static_cast<std::uint32_t>(x * 255 / 199) << 16 |
               static_cast<std::uint32_t>(y * 255 / 99) << 8 | static_cast<std::uint32_t>((x ^ y) & 0xFF);
    });
    wftest::writePng(dir.res() / "sky.png", 40, 60,
                     [](int x, int y) { return 0xFF000000u | (x * 6) << 16 | (y * 4); });
    engine::EngineConfig config;
    config.outputWidth = 2 * engine::kContentWidth;
    config.outputHeight = 2 * engine::kContentHeight;
    struct Size {
        double w, h;
    };
    // Points; the last is past the bound at 2x.
    const Size sizes[] = {{13, 7},    {50, 25},     {97.5, 48.5}, {210, 105},  {355.5, 177},
                          {620, 309}, {840, 421.5}, {1500, 750},  {2100, 1050}};
    const auto swoop = [](const Size& s, engine::Handle<engine::Image>& bat) {
        bat->setSize(s.w, s.h);
        bat->x = 150.3, bat->y = 210.7;
        bat->alpha = 0.8;
    };
    auto e = headless(dir, config);
    ASSERT_TRUE(e);
    ASSERT_GT(std::size_t{2100 * 2} * 1050 * 2 * 4, e->scaledCopyBound());
    auto sky = e->stage().newImage("sky.png", 320, 480);
    sky->x = 160, sky->y = 240;
    auto bat = e->stage().newImage("bat.png", 10, 5);
    bat->x = 150.3, bat->y = 210.7;
    e->render();
    const std::size_t held = e->textureMemoryBytes();
    std::vector<engine::PixelBuffer> frames;
    for (const Size& s : sizes) {
        swoop(s, bat);
        e->render();
        frames.push_back(e->captureOutput());
        EXPECT_LE(e->textureMemoryBytes(), held) << s.w << " points across";
    }
    // Each size held still in an engine of its own, drawn from the copy made for it and kept, where the
    // bound has room for that copy beside the sky's.
    const std::size_t skyBytes = std::size_t{320 * 2} * 480 * 2 * 4;
    int compared = 0;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].w) + " points across");
        const auto bytes =
            static_cast<std::size_t>(std::lround(sizes[i].w * 2) * std::lround(sizes[i].h * 2) * 4);
        if (bytes + skyBytes > e->scaledCopyBound()) continue;
        ++compared;
        auto still = headless(dir, config);
        ASSERT_TRUE(still);
        auto stillSky = still->stage().newImage("sky.png", 320, 480);
        stillSky->x = 160, stillSky->y = 240;
        auto stillBat = still->stage().newImage("bat.png", 10, 5);
        swoop(sizes[i], stillBat);
        still->render();
        ASSERT_EQ(still->scaledCopyBytes(), skyBytes + bytes) << "no copy was kept";
        const engine::PixelBuffer kept = still->captureOutput();
        ASSERT_EQ(kept.argb.size(), frames[i].argb.size());
        int misses = 0;
        for (std::size_t p = 0; p < kept.argb.size(); ++p)
            if ((kept.argb[p] & 0xFFFFFF) != (frames[i].argb[p] & 0xFFFFFF) && misses++ < 3)
                ADD_FAILURE() << "pixel " << p % kept.width << "," << p / kept.width << ": " << std::hex
                              << frames[i].argb[p] << " against " << kept.argb[p];
    }
    EXPECT_EQ(compared, 7);
}

// Five plates of one picture dropping in together, one size for all in each frame and a new size each frame
// (the mode chooser's buttons): one copy a frame serves all of them, and a tinted sixth has one of its own.
TEST(ScaledCopies, PicturesChangingSizeTogetherShareOneCopyAFrame) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "plate.png", 200, 60, [](int, int) { return 0xFFFFFFFFu; });
    auto e = headless(dir);
    std::vector<engine::Handle<engine::Image>> plates;
    for (int i = 0; i < 6; ++i) {
        auto plate = e->stage().newImage("plate.png", 100, 30);
        plate->x = 160;
        plate->y = 40 + 80 * i;
        plates.push_back(plate);
    }
    plates.back()->fill = {1, 0, 0, 1};
    e->render();
    const std::int64_t before = e->scaledCopiesMade();
    for (int frame = 1; frame <= 5; ++frame) {
        for (const auto& plate : plates)
            plate->setSize(100 + 16 * frame, 30 + 5 * frame);
        e->render();
        const int edge = 160 + 50 + 8 * frame - 2;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(near(e->readPixel(edge, 40 + 80 * i), rgbOf(0xFFFFFFFFu), 0))
                << "plate " << i << ", frame " << frame;
        EXPECT_TRUE(near(e->readPixel(edge, 40 + 80 * 5), rgbOf(0xFFFF0000u), 0)) << "frame " << frame;
        EXPECT_TRUE(near(e->readPixel(edge + 4, 40), Rgba8{0, 0, 0, 255}, 0)) << "frame " << frame;
    }
    EXPECT_EQ(e->scaledCopiesMade() - before, 2 * 5)
        << "a copy a frame for the white plates, one for the red";
}

// A large logo pulsing through five sizes, a new one every fourth frame, and a small hint pulsing through
// four, a new one every third frame, both drawn again every frame under bats flying over them. Once each
// has changed size three times (a frame or more apart) they are pulsing: the copies of the sizes that showed
// it go, each new size is drawn as read and kept when drawn at again. The logo's copies are too large for two
// to stay, so it holds the one of the size it shows (or left, while it shows a new one as read); the hint
// keeps all four of its sizes, and stops making copies. The bats' copy stays throughout.
TEST(ScaledCopies, APicturePulsingEveryFewFramesHoldsFewCopies) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "sky.png", 400, 600, [](int, int) { return 0xFF2040A0u; });
    wftest::writePng(dir.res() / "logo.png", 300, 300, [](int, int) { return 0xFFE08020u; });
    wftest::writePng(dir.res() / "hint.png", 64, 64, [](int, int) { return 0xFF20C040u; });
    wftest::writePng(dir.res() / "bat.png", 300, 300, [](int, int) { return 0xFFC03010u; });
    auto e = headless(dir);
    // One logo copy fits a 16th of the bound, two do not.
    ASSERT_LE(std::size_t{324 * 232 * 4}, e->scaledCopyBound() / 16);
    ASSERT_GT(2 * std::size_t{300 * 220 * 4}, e->scaledCopyBound() / 16);
    auto sky = e->stage().newImage("sky.png", 320, 480);
    sky->x = 160, sky->y = 240;
    auto logo = e->stage().newImage("logo.png", 300, 220);
    logo->x = 160, logo->y = 120;
    auto hint = e->stage().newImage("hint.png", 30, 30);
    hint->x = 160, hint->y = 300;
    auto bat = e->stage().newImage("bat.png", 20, 20);
    auto bat2 = e->stage().newImage("bat.png", 20, 20);
    bat->y = 120, bat2->y = 300;
    const std::size_t still = std::size_t{320} * 480 * 4 + 20 * 20 * 4;
    const std::size_t hints = std::size_t{30 * 30 + 27 * 27 + 24 * 24 + 21 * 21} * 4;
    auto logoBytes = [](int tick) {
        return static_cast<std::size_t>(300 + 6 * (tick % 5)) *
               static_cast<std::size_t>(220 + 3 * (tick % 5)) * 4;
    };
    std::int64_t madeAt40 = 0;
    for (int frame = 0; frame < 80; ++frame) {
        const int tick = frame / 4, hintTick = frame / 3;
        logo->setSize(300 + 6 * (tick % 5), 220 + 3 * (tick % 5));
        hint->setSize(30 - 3 * (hintTick % 4), 30 - 3 * (hintTick % 4));
        bat->x = 60 + 2 * frame, bat2->x = 175 + frame % 2;
        e->render();
        EXPECT_TRUE(near(e->readPixel(160, 60), rgbOf(0xFFE08020u), 0)) << "frame " << frame;
        EXPECT_TRUE(near(e->readPixel(155, 300), rgbOf(0xFF20C040u), 0)) << "frame " << frame;
        if (frame == 40) madeAt40 = e->scaledCopiesMade();
        // By then each has pulsed through every size once.
        if (frame < 20) continue;
        const std::size_t logoCopy = logoBytes(frame % 4 == 0 ? tick - 1 : tick);
        EXPECT_EQ(e->scaledCopyBytes(), still + logoCopy + hints) << "frame " << frame;
    }
    // After frame 40, only the logo makes copies: the one kept of the size frame 40 drew as read, then one
    // as read and one kept at each of the nine sizes after it.
    EXPECT_EQ(e->scaledCopiesMade() - madeAt40, 1 + 2 * 9);
}

// A small hint pulsing through four sizes, a new one every third frame: its first three sizes are kept as
// they come; with the third change it is pulsing and they go, and from then on each size is kept as it
// comes, since all of them together hold little. After one round it makes no copy at all.
TEST(ScaledCopies, ASmallPicturePulsingKeepsEachSizeAsItComes) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "hint.png", 64, 64, [](int, int) { return 0xFF20C040u; });
    wftest::writePng(dir.res() / "bat.png", 300, 300, [](int, int) { return 0xFFC03010u; });
    auto e = headless(dir);
    auto hint = e->stage().newImage("hint.png", 30, 30);
    hint->x = 160, hint->y = 300;
    auto bat = e->stage().newImage("bat.png", 20, 20);
    bat->y = 300;
    const std::int64_t before = e->scaledCopiesMade();
    for (int frame = 0; frame < 60; ++frame) {
        hint->setSize(30 - 3 * (frame / 3 % 4), 30 - 3 * (frame / 3 % 4));
        bat->x = 175 + frame % 2;
        e->render();
        EXPECT_TRUE(near(e->readPixel(155, 300), rgbOf(0xFF20C040u), 0)) << "frame " << frame;
    }
    // The bat's one copy, the hint's first three, and its four once pulsing.
    EXPECT_EQ(e->scaledCopiesMade() - before, 1 + 3 + 4);
    EXPECT_EQ(e->scaledCopyBytes(), std::size_t{20 * 20 + 30 * 30 + 27 * 27 + 24 * 24 + 21 * 21} * 4);
}

// Two bats of one picture at two distances in every frame are two pictures holding still, not one changing
// size: each keeps its copy from the first frame on.
TEST(ScaledCopies, OnePictureAtTwoSizesInAFrameKeepsBothCopies) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "bat.png", 300, 300, [](int, int) { return 0xFFC03010u; });
    auto e = headless(dir);
    auto near_ = e->stage().newImage("bat.png", 120, 120);
    auto far_ = e->stage().newImage("bat.png", 60, 60);
    const std::int64_t before = e->scaledCopiesMade();
    for (int frame = 0; frame < 5; ++frame) {
        near_->x = 80 + frame, far_->x = 240 - frame;
        near_->y = far_->y = 240;
        e->render();
        EXPECT_TRUE(near(e->readPixel(near_->x + 55, 240), rgbOf(0xFFC03010u), 0));
        EXPECT_TRUE(near(e->readPixel(far_->x - 25, 240), rgbOf(0xFFC03010u), 0));
    }
    EXPECT_EQ(e->scaledCopiesMade() - before, 2);
    EXPECT_EQ(e->scaledCopyBytes(), std::size_t{120 * 120 * 4 + 60 * 60 * 4});
}

// Smoke at 2x, white at three alphas between clear bands and clear above and below, drawn tinted green at
// its own pixels over black: its copy is kept as an index a pixel over the rows that show, with its four
// colours (clear among them), and blends as its copy would, SDL's quick blend of green at each alpha. A
// picture of many colours beside it keeps four bytes a pixel.
TEST(ScaledCopies, APictureOfFewColoursKeepsAnIndexAPixelOfTheRowsThatShow) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "sky.png", 40, 60, [](int, int) { return 0xFF000000u; });
    wftest::writePng(dir.res() / "smoke.png", 200, 100, [](int x, int y) -> std::uint32_t {
        if (y < 20 || y >= 80) return 0;
        return static_cast<std::uint32_t>(x / 10 % 4) * 0x40000000u | (x / 10 % 4 ? 0xFFFFFFu : 0u);
    });
    wftest::writePng(dir.res() / "glow.png", 50, 50, [](int x, int y) {
        return 0x80000000u | static_cast<std::uint32_t>(x * 5) << 16 | static_cast<std::uint32_t>(y * 5) << 8;
    });
    engine::EngineConfig config;
    config.outputWidth = 2 * engine::kContentWidth;
    config.outputHeight = 2 * engine::kContentHeight;
    auto e = headless(dir, config);
    ASSERT_TRUE(e);
    auto sky = e->stage().newImage("sky.png", 320, 480);
    sky->x = 160, sky->y = 240;
    auto smoke = e->stage().newImage("smoke.png", 100, 50);
    smoke->anchorX = smoke->anchorY = 0;
    smoke->x = 20, smoke->y = 30;
    smoke->fill = {0, 1, 0, 1};
    auto glow = e->stage().newImage("glow.png", 30, 30);
    glow->x = 200, glow->y = 300;
    e->render();
    const std::size_t skyBytes = std::size_t{640} * 960 * 4, smokeBytes = std::size_t{200} * 60 + 4 * 4,
                      glowBytes = std::size_t{60} * 60 * 4;
    EXPECT_EQ(e->scaledCopyBytes(), skyBytes + smokeBytes + glowBytes);
    const engine::PixelBuffer frame = e->captureOutput();
    struct Probe {
        int x, y;  // in the smoke's pixels
        std::uint8_t green;
    };
    // Green at alpha a over black: 255 * a >> 8.
    const Probe probes[] = {{5, 50, 0},  {15, 21, 63}, {25, 50, 127}, {35, 78, 191},
                            {45, 50, 0}, {55, 10, 0},  {55, 90, 0},   {195, 79, 191}};
    for (const Probe& p : probes) {
        SCOPED_TRACE("smoke pixel " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(frame.argb[static_cast<std::size_t>(60 + p.y) * frame.width + 40 + p.x] & 0xFFFFFF,
                  static_cast<std::uint32_t>(p.green) << 8);
    }
}

// A copy lives while the scene shows its picture, drawn again or not: the picture left as it was on a kept
// frame keeps its copy, one taken off the screen (or under a kept backdrop) gives it back after a second of
// renders, and shown again it is made again.
TEST(ScaledCopies, OnlyPicturesTheSceneShowsKeepTheirCopies) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "sky.png", 400, 600, [](int, int) { return 0xFF2040A0u; });
    wftest::writePng(dir.res() / "hill.png", 400, 600, [](int, int) { return 0x8040C020u; });
    wftest::writePng(dir.res() / "moon.png", 200, 200, [](int, int) { return 0xFFE0E0C0u; });
    wftest::writePng(dir.res() / "bat.png", 200, 200, [](int, int) { return 0xFFC03010u; });
    auto e = headless(dir);
    auto sky = e->stage().newImage("sky.png", 320, 480);
    sky->x = 160, sky->y = 240;
    auto hill = e->stage().newImage("hill.png", 320, 480);
    hill->x = 160, hill->y = 240;
    auto hill2 = e->stage().newImage("hill.png", 320, 480);
    hill2->x = 160, hill2->y = 240;
    auto bat = e->stage().newImage("bat.png", 50, 50);
    bat->x = 200, bat->y = 300;
    auto moon = e->stage().newImage("moon.png", 100, 100);
    moon->x = 60, moon->y = 60;
    // The hill, of one colour, is kept as an index a pixel and the two colours it indexes (clear and its
    // own).
    const std::size_t screen = std::size_t{320} * 480 * 4, hillBytes = std::size_t{320} * 480 + 2 * 4,
                      moonBytes = 100 * 100 * 4, batBytes = 50 * 50 * 4;
    e->render();
    ASSERT_EQ(e->scaledCopyBytes(), screen + hillBytes + moonBytes + batBytes);
    // The bat flies, under the moon in the drawing order but away from it: the moon is not drawn again, but
    // it is still shown. The scenery under
    // them stands still long enough to be kept as a backdrop, and then is no longer drawn.
    for (int frame = 1; frame <= 100; ++frame) {
        bat->x = 200 + frame % 20;
        e->render();
    }
    ASSERT_EQ(e->backdropLeaves(), 3u);
    EXPECT_EQ(e->scaledCopyBytes(), moonBytes + batBytes);
    // Off the screen, the moon gives its copy back; shown again it is made anew, once.
    moon->isVisible = false;
    for (int frame = 1; frame <= 61; ++frame) {
        bat->x = 200 + frame % 20;
        e->render();
        if (frame == 59) {
            EXPECT_EQ(e->scaledCopyBytes(), moonBytes + batBytes);
        }
    }
    EXPECT_EQ(e->scaledCopyBytes(), batBytes);
    const std::int64_t before = e->scaledCopiesMade();
    moon->isVisible = true;
    e->render();
    EXPECT_EQ(e->scaledCopiesMade() - before, 1);
    EXPECT_TRUE(near(e->readPixel(60, 60), rgbOf(0xFFE0E0C0u), 0));
    // The scenery changes: the backdrop goes, and its pictures are drawn from copies made again.
    hill->y = 250;
    e->render();
    EXPECT_EQ(e->backdropLeaves(), 0u);
    EXPECT_EQ(e->scaledCopiesMade() - before, 3);
    EXPECT_EQ(e->scaledCopyBytes(), screen + hillBytes + moonBytes + batBytes);
}
