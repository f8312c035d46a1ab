// Bitmap-font texts: glyph sets from sheets and descriptors, the layout of lines and glyphs, and texts drawn
// from real glyph images as groups of images.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmapfont/bitmapfont.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

using engine::BitmapTextLayout;
using engine::GlyphSet;
using engine::ImageSheet;
using engine::TextAlign;

// Digits on a sheet of 10x20 cells.
GlyphSet digits() {
    // A character's place in this string gives its frame, counted from 1, so "0" is frame 1 and
    // "9" is frame 10.
    return GlyphSet::fromSheet(ImageSheet{"digits.png", 10, 20, 0}, "0123456789");
}

// Left edges of the glyphs in layout order, so that a whole text can be compared with one list.
std::vector<double> xs(const BitmapTextLayout& layout) {
    std::vector<double> out;
    for (const auto& g : layout.glyphs)
        out.push_back(g.x);
    return out;
}

// Positions are top-left corners measured from the middle of the text's box, with y growing
// downwards. The text "1" above "222" fills a box 30 wide and 40 high, so x runs from -15 to 15,
// the first line starts at y -20 and the second at y 0.
TEST(BitmapFontLayout, GlyphsAdvanceAlongLinesInABoxCentredOnTheOrigin) {
    struct Case {
        const char* what;
        std::string text;
        double size;
        TextAlign align;
        double spacing;
        std::vector<double> expectX;
        std::vector<double> expectY;
        double width, height;
    };
    // Everything scales by size over cell height, so size 40 on 20-high cells doubles widths and
    // positions. The box leaves out the spacing after the last glyph: 10 + 2 + 10 + 2 + 10 is 34,
    // which starts the line at -17 and puts the next glyph at -17 + 12 = -5. A centred line moves
    // in by half of what it lacks: (30 - 10) / 2 = 10, from -15 to -5. An empty text has no glyphs
    // and no width, but keeps the height of one line.
    const Case cases[] = {
        {"one line", "12", 20, TextAlign::Left, 0, {-10, 0}, {-10, -10}, 20, 20},
        {"twice the size", "12", 40, TextAlign::Left, 0, {-20, 0}, {-20, -20}, 40, 40},
        {"spacing after every glyph", "123", 20, TextAlign::Left, 2, {-17, -5, 7}, {-10, -10, -10}, 34, 20},
        {"a character without glyph takes the space",
         "1 2",
         20,
         TextAlign::Left,
         0,
         {-15, 5},
         {-10, -10},
         30,
         20},
        {"left lines start at the box's edge",
         "1\n222",
         20,
         TextAlign::Left,
         0,
         {-15, -15, -5, 5},
         {-20, 0, 0, 0},
         30,
         40},
        {"centred lines", "1\n222", 20, TextAlign::Center, 0, {-5, -15, -5, 5}, {-20, 0, 0, 0}, 30, 40},
        {"an empty line still takes its height",
         "1\n\n1",
         20,
         TextAlign::Left,
         0,
         {-5, -5},
         {-30, 10},
         10,
         60},
        {"nothing", "", 20, TextAlign::Left, 0, {}, {}, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The set is built anew for each case because setSpacing changes it, and one case's
        // spacing must not reach the next.
        GlyphSet set = digits();
        set.setSpacing(c.spacing);
        const BitmapTextLayout layout = engine::layoutBitmapText(set, c.text, c.size, c.align);
        // Exact comparison of doubles works here because the expected positions are whole numbers,
        // and a missing or extra glyph fails it too.
        EXPECT_EQ(xs(layout), c.expectX);
        std::vector<double> ys;
        for (const auto& g : layout.glyphs)
            ys.push_back(g.y);
        EXPECT_EQ(ys, c.expectY);
        EXPECT_DOUBLE_EQ(layout.width, c.width);
        EXPECT_DOUBLE_EQ(layout.height, c.height);
    }
}

TEST(BitmapFontLayout, EachGlyphKnowsItsFrameAndNarrowGlyphsUseTheirOwnAdvance) {
    GlyphSet set = digits();
    const auto layout = engine::layoutBitmapText(set, "907", 20);
    // Ends the test on a wrong count, since the lines below index three glyphs.
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_EQ(layout.glyphs[0].glyph->frame, 10);
    EXPECT_EQ(layout.glyphs[1].glyph->frame, 1);
    EXPECT_EQ(layout.glyphs[2].glyph->frame, 8);

    // The second argument is the folder that the sheet's path is joined to. Characters not named
    // in "advance" keep the cell width, so "112" takes 4 + 4 + 10 = 18 and its glyphs start at -9,
    // -5 and -1.
    auto narrow = GlyphSet::parse(R"({"sheet": "d.png", "cell": [10, 20], "chars": "0123456789",
                                      "advance": {"1": 4}})",
                                  "fonts");
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->sheet().path, "fonts/d.png");
    // "1" is drawn 10 wide but moves the pen only 4.
    EXPECT_EQ(xs(engine::layoutBitmapText(*narrow, "112", 20)), (std::vector<double>{-9, -5, -1}));
}

TEST(BitmapFontDescriptor, OneFilePerGlyphWithPathsBesideTheDescriptor) {
    auto set =
        GlyphSet::parse(R"({"glyphs": {"A": {"image": "a.png", "width": 20, "height": 30, "advance": 22},
                                              "é": {"image": "e.png", "width": 16, "height": 20}},
                                   "lineHeight": 40, "spacing": 1, "space": 8})",
                        "fonts/tall");
    ASSERT_TRUE(set);
    // Lookup is by code point, so the UTF-8 key "é", two bytes long, must be found as one
    // character. The assertion also keeps the next line from following a null pointer.
    ASSERT_NE(set->find(U'A'), nullptr);
    EXPECT_EQ(set->find(U'A')->image, "fonts/tall/a.png");
    ASSERT_NE(set->find(U'é'), nullptr);
    EXPECT_EQ(set->find(U'é')->advance, 16);  // its width when not given
    EXPECT_EQ(set->find(U'B'), nullptr);
    EXPECT_EQ(set->lineHeight(), 40);
    EXPECT_EQ(set->spaceAdvance(), 8);

    // Size 20 is half the line height; shorter glyphs sit on the line's bottom.
    const auto layout = engine::layoutBitmapText(*set, "A é", 20);
    // The space yields no glyph of its own and shows up only as distance between the two others.
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_DOUBLE_EQ(layout.glyphs[0].width, 10);
    EXPECT_DOUBLE_EQ(layout.glyphs[0].height, 15);
    // The scaled line is 20 high and runs from y -10 to 10. "A" is 30 / 2 = 15 high, so its top is
    // at 10 - 15 = -5, and "é" is 10 high with its top at 0.
    EXPECT_DOUBLE_EQ(layout.glyphs[0].y, -5);
    EXPECT_DOUBLE_EQ(layout.glyphs[1].y, 0);
    // From "A" to "é" the pen moves by the advance 22, a spacing of 1, the space of 8 and another
    // spacing of 1. That is 32 in descriptor units and 16 at this size, so the spacing follows a
    // space as well and scales with the text.
    EXPECT_DOUBLE_EQ(layout.glyphs[1].x - layout.glyphs[0].x, (22 + 1 + 8 + 1) / 2.0);
}

// Each text breaks one rule: valid JSON, an object at the top, a sheet or glyphs, a cell of two
// positive numbers, at least one character, values of the right type, an image and a width for
// each glyph, keys of a single character, and no negative line height.
TEST(BitmapFontDescriptor, BrokenDescriptorsGiveNothing) {
    const char* cases[] = {
        "not json",
        "[1, 2]",
        "{}",
        R"({"sheet": "d.png", "chars": "01"})",
        R"({"sheet": "d.png", "cell": [10], "chars": "01"})",
        R"({"sheet": "d.png", "cell": [0, 20], "chars": "01"})",
        R"({"sheet": "d.png", "cell": [10, 20], "chars": ""})",
        R"({"sheet": 3, "cell": [10, 20], "chars": "01"})",
        R"({"glyphs": {}})",
        R"({"glyphs": {"A": {"width": 10, "height": 10}}})",
        R"({"glyphs": {"A": {"image": "a.png", "height": 10}}})",
        R"({"glyphs": {"AB": {"image": "a.png", "width": 10, "height": 10}}})",
        R"({"glyphs": {"A": {"image": "a.png", "width": 10, "height": 10}}, "lineHeight": -1})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(GlyphSet::parse(text, ""));
    }
}

// A headless engine over a scratch resource folder.
class BitmapText : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep test programs running side by side out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("wf-bitmapfont-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "fonts");
        engine::EngineConfig config;
        config.headless = true;
        config.resourceDir = dir;
        config.documentsDir = dir / "docs";
        eng = engine::Engine::create(config);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use eng
        // without checking it.
        ASSERT_TRUE(eng);
    }
    void TearDown() override {
        // The engine goes first, while its resource folder still exists. The error code passed
        // below keeps a failed removal from throwing.
        eng.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // A sheet of solid cells, one colour per cell, left to right.
    void writeSheet(const std::string& path, int cellW, int cellH, const std::vector<SDL_Color>& cells) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, cellW * static_cast<int>(cells.size()), cellH, 32,
                                                        SDL_PIXELFORMAT_RGBA32);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            SDL_Rect r{static_cast<int>(i) * cellW, 0, cellW, cellH};
            // Alpha is written as 255 whatever the given colour says, so the cells are opaque.
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, cells[i].r, cells[i].g, cells[i].b, 255));
        }
        ASSERT_EQ(IMG_SavePNG(s, (dir / path).c_str()), 0);
        SDL_FreeSurface(s);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // test loads it.
    void writeFile(const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; }

    // Serves as the engine's resource folder and as the root for writeSheet and writeFile, which
    // take paths relative to it.
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> eng;
};

TEST_F(BitmapText, DrawsEachGlyphFromItsCellOfTheSheet) {
    writeSheet("fonts/rgb.png", 16, 16, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
    writeFile("fonts/rgb.json", R"({"sheet": "rgb.png", "cell": [16, 16], "chars": "RGB"})");
    auto set = GlyphSet::load(dir, "fonts/rgb.json");
    ASSERT_TRUE(set);

    // "GRB" at size 32: three 32x32 glyphs from x 112 to 208, centred on (160, 100).
    auto text = engine::newBitmapText(eng->stage(), *set, {.text = "GRB", .x = 160, .y = 100, .size = 32});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->numChildren(), 3);
    struct Probe {
        int x, y;
        engine::Rgba8 expect;
    };
    // The first three probes are the middles of the glyphs: 112 + 16 = 128, then 160 and 192. The
    // glyphs cover y 84 to 116, so the last probe at y 130 must show the black background.
    const Probe probes[] = {{128, 100, {0, 255, 0, 255}},
                            {160, 100, {255, 0, 0, 255}},
                            {192, 100, {0, 0, 255, 255}},
                            {160, 130, {0, 0, 0, 255}}};
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(eng->readPixel(p.x, p.y), p.expect);
    }

    // New words keep the place and size; the group is the same object.
    engine::setBitmapText(text, "B");
    EXPECT_EQ(text->numChildren(), 1);
    EXPECT_EQ(engine::bitmapTextString(text), "B");
    // A single glyph is centred again and covers x 144 to 176, so the blue moves to 160 and the
    // old first place at 128 turns black.
    EXPECT_EQ(eng->readPixel(160, 100), (engine::Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(eng->readPixel(128, 100), (engine::Rgba8{0, 0, 0, 255}));

    engine::deleteBitmapText(text);
    EXPECT_FALSE(text);
    EXPECT_EQ(eng->stage().numChildren(), 0);
    engine::deleteBitmapText(text);  // safe when already gone
}

TEST_F(BitmapText, FilesPerGlyphAreTintedByTheTextColour) {
    // A white image takes on the text colour unchanged, so the pixels read below are the tint
    // itself.
    writeSheet("fonts/w.png", 8, 8, {{255, 255, 255, 255}});
    writeFile("fonts/w.json", R"({"glyphs": {"W": {"image": "w.png", "width": 8, "height": 8}}})");
    auto set = GlyphSet::load(dir, "fonts/w.json");
    ASSERT_TRUE(set);
    auto text = engine::newBitmapText(
        eng->stage(), *set, {.text = "WW", .x = 100, .y = 200, .size = 16, .color = {1, 0.5f, 0, 1}});
    // At size 16 the 8x8 image is drawn at 16x16, and the two glyphs cover x 84 to 116, with their
    // middles at 92 and 108.
    const engine::Rgba8 left = eng->readPixel(92, 200), right = eng->readPixel(108, 200);
    EXPECT_EQ(left, right);
    EXPECT_EQ(left.r, 255);
    // Half of 255 is 127.5, so either rounding is accepted.
    EXPECT_NEAR(left.g, 128, 1);
    EXPECT_EQ(left.b, 0);
    // The group moves like any other, its glyphs with it.
    text->x = 200;
    // The first glyph's middle stays 8 to the left of the group, now at 200 - 8 = 192, and its old
    // place is empty.
    EXPECT_EQ(eng->readPixel(192, 200), left);
    EXPECT_EQ(eng->readPixel(92, 200), (engine::Rgba8{0, 0, 0, 255}));
}

TEST_F(BitmapText, AMissingDescriptorIsLoggedAndGivesNothing) {
    std::vector<std::string> lines;
    // The sink gets a view of the line, so it stores a copy.
    auto previous = engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_FALSE(GlyphSet::load(dir, "fonts/none.json"));
    // This is valid JSON of the wrong shape, so the failure comes from reading the descriptor and
    // not from finding or parsing the file.
    writeFile("fonts/bad.json", "{\"glyphs\": 1}");
    EXPECT_FALSE(GlyphSet::load(dir, "fonts/bad.json"));
    // The old sink goes back before the assertion below can leave the test, because the capturing
    // one refers to the local vector.
    engine::setLogSink(std::move(previous));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("fonts/none.json"), std::string::npos);
    EXPECT_NE(lines[1].find("fonts/bad.json"), std::string::npos);
}

}  // namespace
