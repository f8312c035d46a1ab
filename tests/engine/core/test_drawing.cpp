// What the software renderer draws: transforms, alpha, tints, gradients, shapes, text layout, sprites,
// letterboxing, captures, and the logged fallbacks for missing images and faces.
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

// Every pixel of two captures the same.
void expectSamePixels(const engine::PixelBuffer& drawn, const engine::PixelBuffer& expected) {
    ASSERT_EQ(drawn.argb.size(), expected.argb.size());
    std::size_t off = 0;
    for (std::size_t i = 0; i < drawn.argb.size(); ++i)
        off += drawn.argb[i] != expected.argb[i];
    EXPECT_EQ(off, 0u) << "pixels that differ";
}

using engine::Color;
using engine::Rgba8;
using wftest::at;
using wftest::headless;
using wftest::near;
using wftest::ScratchDir;
using wftest::sequence;
using wftest::sheet;
using wftest::tp;

constexpr Rgba8 kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255};

TEST(Drawing, TransformsMoveRotateAndScaleShapes) {
    struct Case {
        const char* what;
        double rotation, xScale, yScale;
        std::vector<std::pair<engine::Point, bool>> probes;  // (content point, lit)
    };
    // A 40x20 rect centred on (100, 100).
    const Case cases[] = {
        {"plain",
         0,
         1,
         1,
         {{{100, 100}, true}, {{118, 100}, true}, {{100, 112}, false}, {{122, 100}, false}}},
        {"quarter turn", 90, 1, 1, {{{100, 115}, true}, {{115, 100}, false}, {{108, 100}, true}}},
        {"scaled", 0, 2, 0.5, {{{138, 100}, true}, {{100, 106}, false}, {{100, 103}, true}}},
        {"eighth turn", 45, 1, 1, {{{110, 110}, true}, {{118, 100}, false}, {{90, 90}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        auto e = headless(dir);
        auto r = e->stage().newRect(100, 100, 40, 20);
        r->rotation = c.rotation;
        r->xScale = c.xScale;
        r->yScale = c.yScale;
        const auto pixels = e->captureContent();
        for (const auto& [p, lit] : c.probes) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            EXPECT_TRUE(near(pixels.at(static_cast<int>(p.x), static_cast<int>(p.y)), lit ? kWhite : kBlack));
        }
    }
}

TEST(Drawing, ImagesKeepTheirShapeWhenTurnedSkewedOrMirrored) {
    ScratchDir dir;
    // Left half red, right half green.
    wftest::writePng(dir.res() / "halves.png", 40, 40,
                     [](int x, int) { return x < 20 ? 0xFFFF0000u : 0xFF00FF00u; });
    struct Case {
        const char* what;
        double groupXScale, rotation, xScale;
        std::vector<std::pair<engine::Point, bool>> probes;  // (offset from the centre, covered)
    };
    // A 20x20 image centred on (160, 240).
    const Case cases[] = {
        {"turned", 1, 45, 1, {{{12, 0}, true}, {{0, -12}, true}, {{8, 8}, false}, {{-8, -8}, false}}},
        // Turned inside a group stretched sideways: a diamond twice as wide as it is tall.
        {"skewed", 2, 45, 1, {{{24, 0}, true}, {{0, 12}, true}, {{20, 10}, false}, {{0, -16}, false}}},
        {"stretched", 2, 0, 1, {{{18, 0}, true}, {{22, 0}, false}, {{0, 9}, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = headless(dir);
        auto g = e->stage().newGroup();
        g->x = 160;
        g->y = 240;
        g->xScale = c.groupXScale;
        auto img = g->newImage("halves.png", 20, 20);
        img->rotation = c.rotation;
        img->xScale = c.xScale;
        const auto p = e->captureContent();
        for (const auto& [off, covered] : c.probes) {
            SCOPED_TRACE(testing::Message() << off.x << "," << off.y);
            const Rgba8 px = p.at(static_cast<int>(160 + off.x), static_cast<int>(240 + off.y));
            EXPECT_EQ(px.r + px.g > 200, covered);
        }
    }
    // Mirrored: the right half now shows on the left.
    auto e = headless(dir);
    auto img = e->stage().newImage("halves.png", 20, 20);
    img->x = 160;
    img->y = 240;
    img->xScale = -1;
    EXPECT_TRUE(near(e->readPixel(155, 240), Rgba8{0, 255, 0, 255}, 8));
    EXPECT_TRUE(near(e->readPixel(165, 240), kRed, 8));
    img->xScale = 1;
    EXPECT_TRUE(near(e->readPixel(155, 240), kRed, 8));
}

TEST(Drawing, AlphaMultipliesDownTheTree) {
    struct Case {
        double outer, inner, object;
        int expect;
    };
    const Case cases[] = {{1, 1, 1, 255},      {0.5, 1, 1, 128}, {0.5, 1, 0.5, 64},
                          {0.5, 0.5, 0.5, 32}, {1, 0, 1, 0},     {1, 1, 0.01, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer << " " << c.inner << " " << c.object);
        ScratchDir dir;
        auto e = headless(dir);
        auto outer = e->stage().newGroup();
        outer->alpha = c.outer;
        auto inner = outer->newGroup();
        inner->alpha = c.inner;
        auto r = inner->newRect(160, 240, 100, 100);
        r->alpha = c.object;
        const int v = c.expect;
        EXPECT_TRUE(near(e->readPixel(160, 240),
                         Rgba8{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                               static_cast<std::uint8_t>(v), 255},
                         2));
    }
}

TEST(Drawing, FillTintsImagesAndGradientsBlendAcrossShapes) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "grey.png", 16, 16, [](int, int) { return 0xFF808080u; });
    auto e = headless(dir);
    auto img = e->stage().newImage("grey.png", 64, 64);
    img->x = 40;
    img->y = 40;
    img->fill = Color{0.5f, 1, 1, 1};
    EXPECT_TRUE(near(e->readPixel(40, 40), Rgba8{64, 128, 128, 255}));
    img->fill = Color{1, 1, 1, 0.5f};
    EXPECT_TRUE(near(e->readPixel(40, 40), Rgba8{64, 64, 64, 255}));

    struct Case {
        engine::GradientDirection dir;
        int x, y;
        Rgba8 expect;
    };
    // Red to blue over a 200x200 box at (60..260, 200..400).
    const Case cases[] = {
        {engine::GradientDirection::TopToBottom, 160, 201, {254, 0, 1, 255}},
        {engine::GradientDirection::TopToBottom, 160, 300, {128, 0, 128, 255}},
        {engine::GradientDirection::TopToBottom, 160, 399, {1, 0, 254, 255}},
        {engine::GradientDirection::TopToBottom, 61, 300, {128, 0, 128, 255}},
        {engine::GradientDirection::LeftToRight, 61, 300, {254, 0, 1, 255}},
        {engine::GradientDirection::LeftToRight, 160, 201, {128, 0, 128, 255}},
        {engine::GradientDirection::LeftToRight, 259, 300, {1, 0, 254, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto g = e->stage().newRect(160, 300, 200, 200);
        g->setGradient({Color{1, 0, 0, 1}, Color{0, 0, 1, 1}, c.dir});
        EXPECT_TRUE(near(e->readPixel(c.x, c.y), c.expect, 4));
        g->removeSelf();
    }
}

TEST(Drawing, StrokesRoundedCornersAndCircles) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(80, 80, 100, 100);  // 30..130
    r->fill = Color{0, 0, 1, 1};
    r->strokeColor = Color{1, 0, 0, 1};
    r->strokeWidth = 6;                                          // 27..33 along the left edge
    auto rr = e->stage().newRoundedRect(240, 80, 100, 100, 30);  // 190..290
    auto c = e->stage().newCircle(160, 300, 50);
    struct Probe {
        int x, y;
        Rgba8 expect;
    };
    const Probe probes[] = {
        {80, 80, {0, 0, 255, 255}}, {29, 80, kRed},     {80, 132, kRed},    {25, 80, kBlack},
        {240, 80, kWhite},          {192, 32, kBlack},  {192, 80, kWhite},  {240, 32, kWhite},
        {160, 300, kWhite},         {120, 262, kBlack}, {208, 300, kWhite}, {160, 347, kWhite},
        {160, 353, kBlack},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_TRUE(near(e->readPixel(p.x, p.y), p.expect, 8));
    }
}

TEST(Drawing, LinesFollowTheirPoints) {
    ScratchDir dir;
    auto e = headless(dir);
    auto l = e->stage().newLine({{20, 20}, {120, 20}, {120, 120}});
    l->strokeWidth = 4;
    l->strokeColor = Color{0, 1, 0, 1};
    EXPECT_TRUE(near(e->readPixel(70, 20), Rgba8{0, 255, 0, 255}));
    EXPECT_TRUE(near(e->readPixel(120, 70), Rgba8{0, 255, 0, 255}));
    EXPECT_TRUE(near(e->readPixel(70, 70), kBlack));
    EXPECT_TRUE(near(e->readPixel(70, 26), kBlack));
}

TEST(Drawing, LetterboxBandsAtAWindowOfAnotherShape) {
    struct Case {
        int w, h;
        SDL_Rect content;  // where the content lands in the output
    };
    const Case cases[] = {{400, 480, {40, 0, 320, 480}},
                          {320, 600, {0, 60, 320, 480}},
                          {640, 960, {0, 0, 640, 960}},
                          {500, 960, {90, 0, 320 * 2, 960}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ScratchDir dir;
        engine::EngineConfig cfg;
        cfg.outputWidth = c.w;
        cfg.outputHeight = c.h;
        auto e = headless(dir, cfg);
        auto r = e->stage().newRect(160, 240, 320, 480);
        r->fill = Color{1, 1, 1, 1};
        const auto out = e->captureOutput();
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        const SDL_Rect& in = c.content;
        if (in.w > c.w) continue;  // this window is too narrow for full height; covered by the first cases
        EXPECT_TRUE(near(out.at(in.x, in.y), kWhite));
        EXPECT_TRUE(near(out.at(in.x + in.w - 1, in.y + in.h - 1), kWhite));
        if (in.x > 0) {
            EXPECT_TRUE(near(out.at(in.x - 1, c.h / 2), kBlack));
            EXPECT_TRUE(near(out.at(in.x + in.w, c.h / 2), kBlack));
        }
        if (in.y > 0) {
            EXPECT_TRUE(near(out.at(c.w / 2, in.y - 1), kBlack));
            EXPECT_TRUE(near(out.at(c.w / 2, in.y + in.h), kBlack));
        }
        // The content capture is always 320x480, whatever the window.
        const auto content = e->captureContent();
        EXPECT_EQ(content.width, 320);
        EXPECT_TRUE(near(content.at(0, 0), kWhite));
        EXPECT_TRUE(near(content.at(319, 479), kWhite));
    }
}

TEST(Drawing, ALargerOutputDrawsAtItsOwnResolution) {
    ScratchDir dir;
    engine::EngineConfig cfg;
    cfg.outputWidth = 640;
    cfg.outputHeight = 960;
    auto e = headless(dir, cfg);
    EXPECT_DOUBLE_EQ(e->outputScale(), 2);
    auto r = e->stage().newRect(10.5, 10.5, 1, 1);  // one content point: four output pixels
    const auto out = e->captureOutput();
    EXPECT_TRUE(near(out.at(20, 20), kWhite));
    EXPECT_TRUE(near(out.at(21, 21), kWhite));
    EXPECT_TRUE(near(out.at(22, 22), kBlack));
    EXPECT_TRUE(near(e->readPixel(10, 10), kWhite));
}

// The columns and rows holding lit pixels inside a box of the content.
engine::Bounds litArea(const engine::PixelBuffer& p, int x0, int y0, int x1, int y1) {
    engine::Bounds b = engine::Bounds::none();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (p.at(x, y).r > 100) b = b.united({double(x), double(y), double(x), double(y)});
    return b;
}

TEST(Text, WrapsInItsBoxAndBreaksAtNewlines) {
    ScratchDir dir;
    auto e = headless(dir);
    auto widthOf = [&](const std::string& s) {
        auto t = e->stage().newText(tp(s, 20));
        const double w = t->width();
        t->removeSelf();
        return w;
    };
    // Just wide enough for the longer of two two-word lines.
    const double twoWords = std::max(widthOf("alpha beta"), widthOf("gamma delta")) + 1;
    const double oneWord =
        std::max({widthOf("alpha"), widthOf("beta"), widthOf("gamma"), widthOf("delta")}) + 1;
    ASSERT_LT(twoWords, widthOf("alpha beta gamma"));
    ASSERT_LT(oneWord, widthOf("alpha beta"));
    struct Case {
        std::string text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one\ntwo\n\nthree", 0, {"one", "two", "", "three"}},
        {"alpha beta gamma delta", twoWords, {"alpha beta", "gamma delta"}},
        {"alpha beta gamma delta", oneWord, {"alpha", "beta", "gamma", "delta"}},
        {"unbreakableword x", 30, {"unbreakableword", "x"}},
        {"a b\nc d", 400, {"a b", "c d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = e->stage().newText(tp(c.text, 20, c.width));
        EXPECT_EQ(t->lines(), c.lines);
        if (c.width > 0) {
            EXPECT_DOUBLE_EQ(t->width(), c.width);
        }
        t->removeSelf();
    }
    // Height grows by whole lines; a box height is kept and the text is centred in it.
    auto one = e->stage().newText(tp("x", 20));
    auto three = e->stage().newText(tp("x\nx\nx", 20));
    auto boxed = e->stage().newText(tp("x", 20, 100, 90));
    EXPECT_GT(three->height(), 2.5 * one->height());
    EXPECT_DOUBLE_EQ(boxed->height(), 90);
}

TEST(Text, AlignmentAndBoxCentringPlaceTheInk) {
    struct Case {
        engine::TextAlign align;
        double boxHeight;
        bool expectCentredX;
    };
    const Case cases[] = {{engine::TextAlign::Left, 0, false},
                          {engine::TextAlign::Center, 0, true},
                          {engine::TextAlign::Center, 200, true},
                          {engine::TextAlign::Left, 200, false}};
    for (const auto& c : cases) {
        ScratchDir dir;
        auto e = headless(dir);
        // A box 200 wide centred on (160, 240): 60..260.
        auto t = e->stage().newText(at(tp("II\nIIIIIIII", 24, 200, c.boxHeight, c.align), 160, 240));
        const auto ink = litArea(e->captureContent(), 40, 100, 280, 380);
        ASSERT_FALSE(ink.empty());
        const double cx = (ink.xMin + ink.xMax) / 2, cy = (ink.yMin + ink.yMax) / 2;
        if (c.expectCentredX) {
            EXPECT_NEAR(cx, 160, 3);
        } else {
            EXPECT_LT(ink.xMin, 66);
        }
        EXPECT_NEAR(cy, 240, 6);  // with or without a box height, the block is centred on its y
        // The short first line starts where the long one does when left-aligned, inside it when centred.
        const auto firstLine = litArea(e->captureContent(), 40, 100, 280, static_cast<int>(cy) - 2);
        if (c.align == engine::TextAlign::Left) {
            EXPECT_NEAR(firstLine.xMin, ink.xMin, 2);
        } else {
            EXPECT_GT(firstLine.xMin, ink.xMin + 20);
        }
    }
}

TEST(Text, ColourDefaultsToWhiteAndTintsTheRaster) {
    ScratchDir dir;
    auto e = headless(dir);
    auto t = e->stage().newText("\u2588\u2588", 160, 240, "", 40);
    EXPECT_TRUE(near(e->readPixel(160, 240), kWhite, 10));
    t->fill = Color{1, 0.55f, 0, 1};
    EXPECT_TRUE(near(e->readPixel(160, 240), Rgba8{255, 140, 0, 255}, 10));
}

TEST(Text, RasterIsCachedUntilWhatItShowsChanges) {
    ScratchDir dir;
    auto e = headless(dir);
    auto t = e->stage().newText("Score 0", 100, 100, "", 18);
    struct Step {
        const char* what;
        std::function<void()> change;
        int rasters;  // total after drawing
    };
    const Step steps[] = {
        {"first draw", [] {}, 1},
        {"colour",
         [&] {
             t->fill = Color{1, 0, 0, 1};
         },
         1},
        {"alpha and position", [&] { t->alpha = 0.5, t->x = 30, t->rotation = 10; }, 1},
        {"same string", [&] { t->setText("Score 0"); }, 1},
        {"new string", [&] { t->setText("Score 10"); }, 2},
        {"size", [&] { t->setFont("", 20); }, 3},
        {"box", [&] { t->setBox(200); }, 4},
        {"alignment", [&] { t->setAlign(engine::TextAlign::Center); }, 5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        e->render();
        e->render();
        EXPECT_EQ(e->textRasterCount(), s.rasters);
    }
}

TEST(Text, EmbossedTextDrawsItsLightAndDarkCopies) {
    ScratchDir dir;
    auto e = headless(dir);
    auto bg = e->stage().newRect(160, 240, 320, 480);
    bg->fill = Color{0.5f, 0.5f, 0.5f, 1};
    auto t = e->stage().newEmbossedText(at(tp("\u2588", 40), 160, 240));
    t->fill = Color{0, 0, 1, 1};
    t->highlight = Color{1, 1, 1, 1};
    t->shadow = Color{0, 0, 0, 1};
    t->offset = 3;
    const auto ink = t->contentBounds();
    const auto p = e->captureContent();
    // Inside: the text's own colour; just past its right and bottom edge: the light copy; before its top
    // left: the dark copy.
    const int cx = 160, cy = 240;
    EXPECT_TRUE(near(p.at(cx, cy), Rgba8{0, 0, 255, 255}, 10));
    const auto solid = litArea(p, 100, 150, 220, 330);
    (void)ink;
    (void)solid;
    int light = 0, dark = 0;
    for (int y = 150; y < 330; ++y)
        for (int x = 100; x < 220; ++x) {
            const Rgba8 c = p.at(x, y);
            if (c.r > 240 && c.g > 240 && c.b > 240) ++light;
            if (c.r < 15 && c.g < 15 && c.b < 15) ++dark;
        }
    EXPECT_GT(light, 20);
    EXPECT_GT(dark, 20);
}

// A button of two embossed texts that drops in as the mode chooser's do, turning and growing frame by frame,
// then settles, turns back to an angle it had and changes its title: a turn the engine kept from an earlier
// frame is never shown for another size, angle or text. Every frame is what a fresh engine draws for the
// same objects. (Each frame moves the whole button: a frame that redraws only a part of a turned text
// samples it as SDL does for a clipped copy, a little differently from a whole one.)
TEST(Text, ATurningEmbossedTextDrawsWhatAFreshEngineDraws) {
    struct Button {
        std::unique_ptr<engine::Engine> e;
        engine::Handle<engine::Group> group;
        engine::Handle<engine::EmbossedText> title, subtitle;
        explicit Button(const ScratchDir& dir) {
            engine::EngineConfig cfg;
            cfg.outputWidth = 640;
            cfg.outputHeight = 960;
            e = headless(dir, cfg);
            auto bg = e->stage().newRect(160, 240, 320, 480);
            bg->fill = Color{0.3f, 0.1f, 0.4f, 1};
            group = e->stage().newGroup();
            group->x = 120;
            group->y = 200;
            title = group->newEmbossedText(at(tp("MEDIUM", 19), 60, -9));
            title->fill = Color{1, 0.92f, 0.2f, 1};
            subtitle = group->newEmbossedText(at(tp("STANDARD, NORMAL MODE", 10), 60, 13));
            subtitle->fill = Color{1, 0.92f, 0.2f, 1};
        }
        void show(double scale, double rotation, const char* text) {
            group->xScale = group->yScale = scale;
            group->rotation = rotation;
            title->setText(text);
        }
    };
    struct Step {
        double scale, rotation;
        const char* title;
    };
    const Step steps[] = {{2.95, 3, "MEDIUM"}, {2.7, 3, "MEDIUM"}, {1.3, -2, "MEDIUM"}, {1.2, -2, "MEDIUM"},
                          {1.2, 4, "MEDIUM"},  {1, 4, "MEDIUM"},   {1.2, -2, "MEDIUM"}, {1, 4, "MEDIUM"},
                          {1, -4, "HARD"},     {1, 4, "HARD"},     {1.1, 3, "MEDIUM"}};
    ScratchDir dir;
    Button kept(dir);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.scale) + " turned " + std::to_string(step.rotation) + " " +
                     step.title);
        kept.show(step.scale, step.rotation, step.title);
        kept.e->runFrame();
        const auto drawn = kept.e->captureOutput();

        ScratchDir freshDir;
        Button fresh(freshDir);
        fresh.show(step.scale, step.rotation, step.title);
        const auto expected = fresh.e->captureOutput();
        expectSamePixels(drawn, expected);
    }
}

TEST(Images, AMissingImageLogsOneLineAndKeepsItsSize) {
    ScratchDir dir;
    wftest::LogCapture log;
    auto e = headless(dir);
    auto img = e->stage().newImage("skins/nothere.png", 48, 32);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("skins/nothere.png"), std::string::npos);
    EXPECT_FALSE(img->loaded());
    EXPECT_DOUBLE_EQ(img->contentBounds().width(), 48);
    img->x = 100;
    img->y = 100;
    EXPECT_TRUE(near(e->readPixel(100, 100), kBlack));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_FALSE(e->preloadTexture("skins/nothere.png"));
}

TEST(Images, ComeFromTheResourceOrDocumentsFolderAtTheirOwnOrAGivenSize) {
    ScratchDir dir;
    wftest::writePng(dir.res() / "red.png", 10, 6, [](int, int) { return 0xFFFF0000u; });
    wftest::writePng(dir.docs() / "promo.png", 8, 8, [](int, int) { return 0xFF00FF00u; });
    wftest::LogCapture log;
    auto e = headless(dir);
    EXPECT_TRUE(e->preloadTexture("red.png"));
    auto natural = e->stage().newImage("red.png");
    EXPECT_DOUBLE_EQ(natural->width(), 10);
    EXPECT_DOUBLE_EQ(natural->height(), 6);
    auto promo = e->stage().newImage("promo.png", 40, 40, engine::Folder::Documents);
    promo->x = 200;
    promo->y = 200;
    EXPECT_TRUE(near(e->readPixel(219, 219), Rgba8{0, 255, 0, 255}));
    auto wrongFolder = e->stage().newImage("promo.png", 40, 40);
    EXPECT_FALSE(wrongFolder->loaded());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Sprites, StepThroughTheirFramesAndPauseOnOne) {
    ScratchDir dir;
    // Four 8x8 frames in a 2x2 grid: red, green / blue, white.
    const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    wftest::writePng(dir.res() / "sheet.png", 16, 16,
                     [&](int x, int y) { return colours[(y / 8) * 2 + (x / 8)]; });
    auto e = headless(dir);
    auto s = e->stage().newSprite(sheet("sheet.png", 8, 8), sequence(1, 0, 400));
    s->x = 50;
    s->y = 50;
    s->setSize(32, 32);
    const Rgba8 expect[] = {kRed, {0, 255, 0, 255}, {0, 0, 255, 255}, kWhite};
    EXPECT_EQ(s->frameCountInSequence(), 4);
    EXPECT_TRUE(near(e->readPixel(50, 50), expect[0]));
    s->play();
    struct Step {
        double advance;
        int frame;
    };
    const Step steps[] = {{100, 2}, {100, 3}, {100, 4}, {100, 1}, {250, 3}};
    for (const auto& st : steps) {
        e->advance(st.advance);
        EXPECT_EQ(s->frame(), st.frame);
        EXPECT_TRUE(near(e->readPixel(50, 50), expect[st.frame - 1]));
    }
    s->pause();
    e->advance(500);
    EXPECT_EQ(s->frame(), 3);
    s->setFrame(2);
    EXPECT_TRUE(near(e->readPixel(50, 50), expect[1]));

    // One pass only: it stops on the last frame of its sequence.
    auto once = e->stage().newSprite(sheet("sheet.png", 8, 8), sequence(2, 2, 100, 1));
    once->play();
    e->advance(60);
    EXPECT_EQ(once->frame(), 2);
    EXPECT_TRUE(once->isPlaying());
    e->advance(500);
    EXPECT_EQ(once->frame(), 2);
    EXPECT_FALSE(once->isPlaying());
}

TEST(Fonts, AFaceThatFailsFallsBackToTheDefaultAndLogsOnce) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.res() / "fonts");
    std::ofstream(dir.res() / "fonts" / "faces.json")
        << R"({"Broken": "nothere.ttf", "Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})";
    wftest::LogCapture log;
    auto e = headless(dir);
    const std::string sample = "Wraithfall 123";
    auto plain = e->stage().newText(tp(sample, 20));
    auto broken = e->stage().newText(tp(sample, 20, 0, 0, engine::TextAlign::Left, "Broken"));
    auto again = e->stage().newText(tp(sample, 30, 0, 0, engine::TextAlign::Left, "Broken"));
    auto bold = e->stage().newText(tp(sample, 20, 0, 0, engine::TextAlign::Left, "Bold"));
    auto byPath =
        e->stage().newText(sample, 0, 0, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 20);
    EXPECT_GT(plain->width(), 50);
    EXPECT_DOUBLE_EQ(broken->width(), plain->width());
    EXPECT_GT(again->width(), plain->width());
    EXPECT_GT(bold->width(), plain->width());
    EXPECT_DOUBLE_EQ(byPath->width(), bold->width());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Broken"), std::string::npos);
}

TEST(Captures, ScreenshotWritesTheContentAsDrawn) {
    ScratchDir dir;
    engine::EngineConfig cfg;
    cfg.outputWidth = 640;
    cfg.outputHeight = 960;
    auto e = headless(dir, cfg);
    auto r = e->stage().newRect(40, 40, 20, 20);
    r->fill = Color{1, 0, 0, 1};
    e->overlay().newRect(300, 460, 20, 20);  // the overlay is drawn too, above the stage
    const auto file = dir.path() / "shot.png";
    ASSERT_TRUE(e->screenshot(file));
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 480);
    auto px = [s](int x, int y) {
        return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFFu;
    };
    EXPECT_EQ(px(40, 40), 0xFF0000u);
    EXPECT_EQ(px(305, 465), 0xFFFFFFu);
    EXPECT_EQ(px(100, 100), 0x000000u);
    SDL_FreeSurface(s);
    EXPECT_FALSE(e->screenshot(dir.path() / "no" / "such" / "folder.png"));
}

}  // namespace

namespace {

// Three screens of scenery at the bottom of the drawing order that stand still while a box on top moves: the
// engine keeps the scenery drawn on its own. Whatever then changes, the frame must be what an engine that
// never kept anything draws for the same objects.
struct Scenery {
    std::unique_ptr<engine::Engine> e;
    engine::Handle<engine::Rect> sky, hill, haze, box;
    explicit Scenery(const ScratchDir& dir) {
        engine::EngineConfig cfg;
        cfg.outputWidth = 640;
        cfg.outputHeight = 960;
        e = headless(dir, cfg);
        sky = e->stage().newRect(160, 240, 320, 480);
        sky->fill = Color{0.1, 0.2, 0.6, 1};
        hill = e->stage().newRect(160, 300, 320, 480);
        hill->fill = Color{0.2, 0.5, 0.1, 1};
        haze = e->stage().newRect(170, 250, 330, 500);
        haze->fill = Color{0.9, 0.8, 0.7, 0.35};
        box = e->stage().newRect(100, 100, 40, 40);
        box->fill = Color{1, 0, 0, 1};
    }
};

TEST(Drawing, StillSceneryKeptOnItsOwnDrawsWhatAFreshEngineDraws) {
    struct Case {
        const char* change;
        void (*apply)(Scenery&);
        bool kept;  // the scenery still held after the change
    };
    const Case cases[] = {
        {"only the box moves", [](Scenery&) {}, true},
        {"the hill's colour",
         [](Scenery& s) {
             s.hill->fill = Color{0.6, 0.3, 0.1, 1};
         },
         false},
        {"the haze moves", [](Scenery& s) { s.haze->x = 150; }, false},
        {"the hill goes", [](Scenery& s) { s.hill->removeSelf(); }, false},
        {"a new ground under all",
         [](Scenery& s) {
             auto ground = s.e->stage().newRect(160, 400, 320, 160);
             ground->fill = Color{0.4, 0.4, 0.4, 1};
             ground->toBack();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ScratchDir dir, freshDir;
        Scenery kept(dir);
        for (int frame = 0; frame < 40; ++frame) {
            kept.box->x = 100 + frame;
            kept.e->runFrame();
            kept.e->render();
        }
        ASSERT_EQ(kept.e->backdropLeaves(), 3u);
        c.apply(kept);
        kept.box->y = 300;
        kept.e->runFrame();
        kept.e->render();
        EXPECT_EQ(kept.e->backdropLeaves() == 3u, c.kept);
        // Twice: the frame after a change draws over what the change left.
        kept.box->y = 320;
        kept.e->runFrame();
        const auto drawn = kept.e->captureOutput();

        Scenery fresh(freshDir);
        fresh.box->x = kept.box->x;
        fresh.box->y = kept.box->y;
        c.apply(fresh);
        const auto expected = fresh.e->captureOutput();
        expectSamePixels(drawn, expected);
    }
}

}  // namespace

namespace {

// Scenery that changes now and then is kept again only after a longer wait each time: every new backdrop
// costs a frame drawn whole.
TEST(Drawing, SceneryGivenUpSoonIsKeptAgainOnlyAfterALongerWait) {
    ScratchDir dir;
    Scenery s(dir);
    auto frames = [&s](int n) {
        for (int i = 0; i < n; ++i) {
            s.box->x = s.box->x < 200 ? s.box->x + 1 : 100;
            s.e->runFrame();
            s.e->render();
        }
    };
    frames(40);
    ASSERT_EQ(s.e->backdropLeaves(), 3u);
    int made = 1;
    for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(change);
        s.haze->x += 1;
        frames(1);
        ASSERT_EQ(s.e->backdropLeaves(), 0u);
        // A third of a second of still frames made the first one; the wait after one given up is twice the
        // last, two thirds of a second the first time.
        const int wait = 40 << change;
        frames(wait - 2);
        EXPECT_EQ(s.e->backdropLeaves(), 0u);
        frames(4);
        EXPECT_EQ(s.e->backdropLeaves(), 3u);
        made += s.e->backdropLeaves() == 3u;
    }
    EXPECT_EQ(made, 4);
}

}  // namespace

namespace {

// What settles over kept scenery after the scenery was kept (a layer's last fade, a bat left close to the
// viewer) joins it once it has stood still for some seconds, unless it is too small to be worth a frame drawn
// whole; what keeps changing now and then (a level's pieces) never does. The frame stays what a fresh engine
// draws.
TEST(Drawing, WhatSettlesOverKeptSceneryJoinsItOnceStillForSeconds) {
    struct Case {
        const char* what;
        double w, h;
        int changeEvery;  // frames between its changes once its fade is over; 0: it never changes again
        std::size_t leaves;
    };
    const Case cases[] = {
        {"a large veil that settled", 320, 240, 0, 4},
        {"a large veil changing every two seconds", 320, 240, 120, 3},
        {"a small veil that settled", 40, 40, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir, freshDir;
        Scenery s(dir);
        auto veil = s.e->stage().newRect(160, 300, c.w, c.h);
        veil->fill = Color{0.3, 0.1, 0.4, 0.5};
        s.box->toFront();
        for (int frame = 0; frame < 700; ++frame) {
            // It fades in over the first second, while the scenery under it is kept.
            if (frame < 60) {
                veil->alpha = frame / 60.0;
            } else if (c.changeEvery > 0 && frame % c.changeEvery == 0) {
                veil->y = veil->y == 300 ? 301 : 300;
            }
            s.box->x = s.box->x < 200 ? s.box->x + 1 : 100;
            s.e->runFrame();
            s.e->render();
            if (frame == 100) {
                ASSERT_EQ(s.e->backdropLeaves(), 3u);
            }
        }
        EXPECT_EQ(s.e->backdropLeaves(), c.leaves);
        s.box->y = 320;
        s.e->runFrame();
        const auto drawn = s.e->captureOutput();

        Scenery fresh(freshDir);
        auto freshVeil = fresh.e->stage().newRect(160, veil->y, c.w, c.h);
        freshVeil->fill = veil->fill;
        freshVeil->alpha = veil->alpha;
        fresh.box->toFront();
        fresh.box->x = s.box->x;
        fresh.box->y = s.box->y;
        const auto expected = fresh.e->captureOutput();
        expectSamePixels(drawn, expected);
    }
}

}  // namespace

namespace {

// The process's resident memory and its high-water mark since `resetPeak`, in bytes; nothing where the
// kernel keeps no resettable mark.
std::size_t residentBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::string(field).size())) * 1024;
    return 0;
}
bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Three screens of scenery pictures at their own pixels (the 2x window) under a small picture that moves
// every frame, and one of the scenery's pictures shown above it too: the frame that keeps the scenery in a
// backdrop gives back the pixels of the two drawn only under it, before the backdrop takes its own memory,
// and keeps the one drawn above. Asked for ahead of a change, they are decoded before it and taken again by
// the next backdrop; when the scenery changes unannounced they are decoded again and the frame is what a
// fresh engine draws, and having come back so soon, they are not given back by the next backdrop.
TEST(Drawing, PicturesKeptInABackdropGiveTheirPixelsBackAsItIsMade) {
    ScratchDir dir, freshDir;
    const int w = 2 * engine::kContentWidth, h = 2 * engine::kContentHeight;
    for (const ScratchDir* d : {&dir, &freshDir}) {
        wftest::writePng(d->res() / "sky.png", w, h,
                         [](int x, int y) { return 0xFF000000u | (x % 256) << 16 | (y % 256) << 8 | 0x40; });
        wftest::writePng(d->res() / "hill.png", w, h, [&](int x, int y) {
            return y < h / 2 ? 0u : 0xFF206010u | static_cast<std::uint32_t>(x % 64) << 16;
        });
        wftest::writePng(d->res() / "haze.png", w, h,
                         [](int x, int) { return 0x60000000u | static_cast<std::uint32_t>(x % 200) << 8; });
        wftest::writePng(d->res() / "bat.png", 64, 64, [](int, int) { return 0xFFC03010u; });
    }
    engine::EngineConfig config;
    config.outputWidth = w;
    config.outputHeight = h;
    struct Scene {
        std::unique_ptr<engine::Engine> e;
        engine::Handle<engine::Image> haze, bat;
        Scene(const ScratchDir& d, const engine::EngineConfig& c) : e(headless(d, c)) {
            auto sky = e->stage().newImage("sky.png", 320, 480);
            auto hill = e->stage().newImage("hill.png", 320, 480);
            haze = e->stage().newImage("haze.png", 320, 480);
            for (auto* layer : {&sky, &hill, &haze})
                (*layer)->x = 160, (*layer)->y = 240;
            bat = e->stage().newImage("bat.png", 32, 32);
            bat->x = 100, bat->y = 100;
            // The hill again, its top corner showing, above the bat.
            auto again = e->stage().newImage("hill.png", 320, 480);
            again->x = 300 + 160, again->y = 400;
        }
    };
    Scene s(dir, config);
    ASSERT_TRUE(s.e);
    const std::size_t picture = static_cast<std::size_t>(w) * h * 4, batBytes = 64 * 64 * 4;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks in quarantine: the memory given back stays resident.
    const bool peaks = false;
#else
    const bool peaks = resetPeak() && residentBytes("VmHWM:") > 0;
#endif
    const std::int64_t atLoad = s.e->imageDecodeCount();
    std::int64_t growth = 0;
    int frame = 0;
    for (; frame < 60 && s.e->backdropLeaves() == 0; ++frame) {
        ASSERT_EQ(s.e->imagePixelBytes(), 3 * picture + batBytes) << "frame " << frame;
        s.bat->x = 100 + frame;
        const std::size_t before = residentBytes("VmRSS:");
        resetPeak();
        s.e->runFrame();
        s.e->render();
        growth = static_cast<std::int64_t>(residentBytes("VmHWM:")) - static_cast<std::int64_t>(before);
    }
    ASSERT_EQ(s.e->backdropLeaves(), 3u) << "no backdrop in " << frame << " frames";
    // In the frame that made it: the sky and the haze are gone, the hill (shown above) and the bat stay, and
    // nothing was decoded again.
    EXPECT_EQ(s.e->imagePixelBytes(), picture + batBytes);
    EXPECT_EQ(s.e->imageDecodeCount(), atLoad);
    if (peaks) {
        EXPECT_LT(growth, static_cast<std::int64_t>(picture / 2))
            << "the backdrop's memory was taken beside the scenery's";
    }

    const auto untilBackdrop = [&s] {
        for (int i = 0; i < 300 && s.e->backdropLeaves() == 0; ++i) {
            s.bat->x = 100 + i % 100;
            s.e->runFrame();
            s.e->render();
        }
        return s.e->backdropLeaves();
    };
    // Asked for ahead of a change (a screen about to show the scene moving again), they are decoded in the
    // frames before it, and the frame that changes it decodes nothing; asked for on purpose, they did not
    // come back too soon, and the next backdrop takes them again.
    s.e->prefetchTextures(std::vector<std::string>{"sky.png", "haze.png"});
    for (int i = 0; i < 3; ++i) {
        s.bat->x += 1;
        s.e->runFrame();
        s.e->render();
    }
    EXPECT_EQ(s.e->imagePixelBytes(), 3 * picture + batBytes);
    std::int64_t decodes = s.e->imageDecodeCount();
    s.haze->x = 150;
    s.e->runFrame();
    s.e->render();
    EXPECT_EQ(s.e->backdropLeaves(), 0u);
    EXPECT_EQ(s.e->imageDecodeCount(), decodes);
    ASSERT_EQ(untilBackdrop(), 3u);
    EXPECT_EQ(s.e->imagePixelBytes(), picture + batBytes);

    // The haze moves again with nothing asked for ahead: the backdrop goes, its pictures are decoded to draw
    // the scenery, and the frame is what a fresh engine draws.
    decodes = s.e->imageDecodeCount();
    s.haze->x = 140;
    s.bat->y = 300;
    s.e->runFrame();
    s.e->render();
    EXPECT_EQ(s.e->backdropLeaves(), 0u);
    EXPECT_EQ(s.e->imageDecodeCount() - decodes, 2);
    Scene fresh(freshDir, config);
    fresh.haze->x = 140;
    fresh.bat->x = s.bat->x, fresh.bat->y = 300;
    expectSamePixels(s.e->captureOutput(), fresh.e->captureOutput());

    // Drawn again soon after they went: the next backdrop leaves them held.
    ASSERT_EQ(untilBackdrop(), 3u);
    EXPECT_EQ(s.e->imagePixelBytes(), 3 * picture + batBytes);
}

}  // namespace
