// The mode chooser and the level chooser: the drop-in, the pages of a mode from a stored progress file,
// locks, scores, arrows and the page marker, starting a level, the back key on every screen, and quick second
// taps while a screen is leaving.
#include <cmath>
#include <functional>
#include <sstream>

#include "level/level.hpp"
#include "level/levelexits.hpp"
#include "level/levels.hpp"
#include "screens/choosemain.hpp"
#include "screens/levelchoose.hpp"
#include "screens/leveloptions.hpp"
#include "screens/mainscreen.hpp"
#include "screens_fixture.hpp"

namespace wf::testing {
namespace {

// Mode "3" of the fixture progress: level -> score, for the unlocked levels; every other level is locked.
const std::vector<std::pair<int, long>> kUnlocked = {{1, 1234567}, {2, 0},  {3, 4200},
                                                     {21, 500},    {22, 0}, {41, 99}};

// Builds sixty levels, three chooser pages of twenty, under mode "3" alone. The lock is the string
// "T" or "F", not a JSON boolean. Level 3 comes out as "3": {"score": 4200, "unlocked": "T"},
// level 4 as score 0 with "F".
std::string progressFile() {
    std::ostringstream out;
    out << "{\"3\": {";
    for (int level = 1; level <= 60; ++level) {
        // A level missing from kUnlocked keeps these defaults, so it is written as locked with
        // score 0.
        long score = 0;
        bool unlocked = false;
        for (const auto& [n, s] : kUnlocked)
            if (n == level) unlocked = true, score = s;
        // The comma goes before each entry but the first, which keeps the JSON free of a trailing
        // comma.
        out << (level > 1 ? ", " : "") << '"' << level << "\": {\"score\": " << score << ", \"unlocked\": \""
            << (unlocked ? 'T' : 'F') << "\"}";
    }
    out << "}}";
    return out.str();
}

class ChoosersTest : public ScreensTest {
  public:
    // The base must run first, since it creates the docs directory written to here. The game
    // already exists when the file is written; that works because the chooser reads progress when
    // a page is opened.
    void SetUp() override {
        ScreensTest::SetUp();
        writeDocument("levels.json", progressFile());
    }
    levelchoose& chooser() { return game().get<levelchoose>(); }
    // The 250 ms let the page finish coming in, so its tiles can be tapped at their resting
    // places.
    void openPage(const std::string& mode, int page) {
        chooser().show(mode, page, "right");
        advance(250);
    }
    // Texts drawn in one group (and its subgroups).
    std::vector<std::string> textsIn(const engine::Group& group) {
        // Collects depth first in child order, which is what lets the tests compare whole vectors.
        // Unlike texts(), this looks at neither visibility nor alpha. The lambda takes itself as
        // `self` because a lambda cannot call itself by name.
        std::vector<std::string> out;
        auto walk = [&](auto&& self, const engine::Group& g) -> void {
            for (const auto& child : g.children()) {
                if (auto* t = dynamic_cast<const engine::Text*>(child.get())) out.push_back(t->text());
                if (auto* inner = dynamic_cast<const engine::Group*>(child.get())) self(self, *inner);
            }
        };
        walk(walk, group);
        return out;
    }
    // controls() returns visible objects with a touch listener, so a locked tile is missing from
    // this list.
    std::vector<engine::DisplayObject*> levelTiles() { return controls("level"); }
    // Throws for a locked level as well as for one on another page, so a call that returns also
    // proves the level is open. The reference points into the display tree: fetch it again after a
    // page change.
    engine::DisplayObject& tileOf(int level) {
        for (auto* tile : levelTiles())
            if (fields(*tile).id == std::to_string(level)) return *tile;
        throw std::runtime_error("no tile for level " + std::to_string(level));
    }
    // Null when no level object exists or its status is still empty, so a null result means that
    // no level was started. Otherwise the pointer leads to the level's own live status, not to a
    // copy.
    const LevelStatus* running() {
        level* board = game().find<level>();
        return board && !board->getlevelstatus().status.empty() ? &board->getlevelstatus() : nullptr;
    }
};

// ---- The mode chooser

TEST_F(ChoosersTest, ModeButtonsDropInAndLandAtASmallWholeTilt) {
    game().get<choosemain>().show();
    const engine::Group& group = *game().get<choosemain>().group();
    ASSERT_EQ(group.numChildren(), 6);  // the home button and five modes
    // Read before any time has passed: the buttons start at three times their size and must be
    // down to 1 after the 700 ms below.
    EXPECT_DOUBLE_EQ(group.children()[1]->xScale, 3);
    advance(700);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const engine::DisplayObject& button = *group.children()[i + 1];
        EXPECT_DOUBLE_EQ(button.xScale, 1);
        EXPECT_DOUBLE_EQ(button.x, 100);
        // Rows are 65 apart, from 65 for the first mode to 325 for the fifth.
        EXPECT_DOUBLE_EQ(button.y, 65 + 65 * i);
        EXPECT_LE(std::abs(button.rotation), 4);
        // A value equal to its own rounding is a whole number, so with the line above the tilt is
        // one of the whole degrees from -4 to 4.
        EXPECT_DOUBLE_EQ(button.rotation, std::round(button.rotation));
    }
    for (const auto& mode : choosemain::kModes) {
        EXPECT_TRUE(showsText(mode.title)) << mode.title;
        EXPECT_TRUE(showsText(mode.subtitle)) << mode.subtitle;
    }
}

TEST_F(ChoosersTest, EachModeOpensPageOneOfItsLevelChooser) {
    const char* headers[] = {"RELAXED", "EASY", "MEDIUM", "HARD", "EXPERT"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(headers[i]);
        // Each mode gets a fresh game, because the round before ended on the level chooser. The
        // documents directory survives the restart.
        start();
        game().get<choosemain>().show();
        advance(700);
        // The buttons are found in tree order, which has to match the order of `headers`.
        tap(*controls("levelchoose")[i]);
        advance(300);
        EXPECT_EQ(shown(), std::vector<std::string>{"choosemain"});  // still sliding away
        advance(150);
        EXPECT_EQ(shown(), std::vector<std::string>{"levelchoose"});
        EXPECT_TRUE(showsText(headers[i]));
        EXPECT_TRUE(showsText("Choose level box."));
        EXPECT_TRUE(showsText("1"));
        // 21 is the first level of page 2, so its absence beside a visible "1" tells page one from
        // the next.
        EXPECT_FALSE(showsText("21"));
    }
}

// ---- The level chooser's pages

struct PageCase {
    int page;
    std::vector<int> unlocked;        // tiles with a number and a touch
    std::vector<std::string> scores;  // score texts shown
    bool left, right;                 // arrows
};
// Levels 2 and 22 are open with score 0, so they appear among the tiles but not among the scores.
// The first page has no left arrow and the last no right one.
const PageCase kPages[] = {
    {1, {1, 2, 3}, {"1,234,567", "4,200"}, false, true},
    {2, {21, 22}, {"500"}, true, true},
    {3, {41}, {"99"}, true, false},
};

TEST_F(ChoosersTest, PagesShowTheirLevelsScoresLocksArrowsAndMarker) {
    // The pages open one after another in the same game, so tiles left over from the previous page
    // would show up in `numbers` and fail the comparison.
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.page);
        openPage("3", c.page);
        EXPECT_TRUE(showsText("MEDIUM"));

        std::vector<int> numbers;
        for (auto* tile : levelTiles())
            numbers.push_back(std::stoi(fields(*tile).id));
        EXPECT_EQ(numbers, c.unlocked);

        // Locked tiles carry no number; a completed level with score 0 shows no score.
        const auto pageTexts = textsIn(*chooser().pageGroup());
        // Page 2 gives (2 - 1) * 20 + 1 = 21, so the loop below covers 21 to 40.
        const int first = (c.page - 1) * 20 + 1;
        for (int level = first; level < first + 20; ++level) {
            const bool open = std::find(c.unlocked.begin(), c.unlocked.end(), level) != c.unlocked.end();
            // Counting exact texts works because no fixture score reads like a level number of its
            // own page: "500" lies outside 21 to 40 and "99" outside 41 to 60.
            EXPECT_EQ(std::count(pageTexts.begin(), pageTexts.end(), std::to_string(level)), open ? 1 : 0)
                << level;
        }
        std::vector<std::string> scores;
        // Picks out the expected scores in drawing order, so a missing, repeated or misplaced one
        // breaks the equality. The count of "0" below covers the open levels without a score.
        for (const auto& text : pageTexts)
            if (std::find(c.scores.begin(), c.scores.end(), text) != c.scores.end()) scores.push_back(text);
        EXPECT_EQ(scores, c.scores);
        EXPECT_EQ(std::count(pageTexts.begin(), pageTexts.end(), "0"), 0);

        const auto arrows = controls("arrow");
        // Each arrow becomes its side and target page in one string: page 2 must give "left>1" and
        // then "right>3".
        std::vector<std::string> kinds;
        for (auto* arrow : arrows)
            kinds.push_back(fields(*arrow).kind + ">" + fields(*arrow).id);
        std::vector<std::string> expected;
        if (c.left) expected.push_back("left>" + std::to_string(c.page - 1));
        if (c.right) expected.push_back("right>" + std::to_string(c.page + 1));
        EXPECT_EQ(kinds, expected);

        // The conditional picks which counter to raise: pure white counts as white, any other fill
        // as red. Page 2 of 3 needs two white dots and one red.
        int white = 0, red = 0;
        for (const auto& child : chooser().fixedGroup()->children())
            if (auto* dot = dynamic_cast<engine::Circle*>(child.get()))
                (dot->fill.r == 1 && dot->fill.g == 1 && dot->fill.b == 1 ? white : red) += 1;
        EXPECT_EQ(white, c.page);
        EXPECT_EQ(red, 3 - c.page);
        EXPECT_EQ(textsIn(*chooser().fixedGroup()), std::vector<std::string>{std::to_string(c.page)});
    }
}

// A hand-edited progress file: scores show as whole numbers a score can be, and level 1 opens whatever its
// lock says.
TEST_F(ChoosersTest, HandEditedScoresShowAsWholeNumbersAndLevelOneIsAlwaysOpen) {
    // Replaces the file from SetUp before the first page opens. The first score is 2 to the 64th,
    // too large for any 64-bit integer, and must show as the largest signed one. "maybe" is not
    // "T", so level 4 stays locked while level 1 opens all the same.
    writeDocument("levels.json", R"({"3": {
        "1": {"score": 18446744073709551616, "unlocked": "maybe"},
        "2": {"score": 12.75, "unlocked": "T"},
        "3": {"score": -5, "unlocked": "T"},
        "4": {"score": 40, "unlocked": "maybe"}}})");
    openPage("3", 1);
    std::vector<int> numbers;
    for (auto* tile : levelTiles())
        numbers.push_back(std::stoi(fields(*tile).id));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    // Each open tile's texts: its number, then its score when it has one above 0.
    std::vector<std::vector<std::string>> shownTexts;
    for (auto* tile : levelTiles())
        shownTexts.push_back(textsIn(static_cast<engine::Group&>(*tile)));
    // 12.75 loses its fraction, and the negative score of level 3 shows no text at all.
    EXPECT_EQ(shownTexts, (std::vector<std::vector<std::string>>{
                              {"1", "9,223,372,036,854,775,807"}, {"2", "12"}, {"3"}}));
}

TEST_F(ChoosersTest, ArrowsTurnThePageFromTheSideTheyPointTo) {
    openPage("3", 1);
    // control() demands exactly one match, which holds here because page 1 has a single arrow.
    tap(control("arrow"));  // right, to page 2
    advance(150);
    EXPECT_LT(chooser().pageGroup()->x, -100);  // page 1 leaving to the left
    advance(150);
    // pageGroup() is asked for again at each step because it changes during the turn: at 150 ms it
    // is still the old page, at 300 ms the new one.
    EXPECT_GT(chooser().pageGroup()->x, 50);  // page 2 coming in from the right
    advance(200);
    // A page rests at x = -5, not 0; taps given by coordinates have to allow for that.
    EXPECT_DOUBLE_EQ(chooser().pageGroup()->x, -5);
    EXPECT_TRUE(showsText("21"));

    openPage("3", 3);
    for (auto* arrow : controls("arrow"))
        if (fields(*arrow).kind == "left") tap(*arrow);
    advance(150);
    EXPECT_GT(chooser().pageGroup()->x, 100);  // page 3 leaving to the right
    advance(150);
    EXPECT_LT(chooser().pageGroup()->x, -50);  // page 2 coming in from the left
    advance(200);
    EXPECT_TRUE(showsText("22"));
    EXPECT_FALSE(showsText("41"));
}

TEST_F(ChoosersTest, UnlockedTileStartsItsLevelAndALockedOneDoesNothing) {
    openPage("3", 2);
    // Level 23 is locked: the tile right of level 22.
    const engine::Bounds b = tileOf(22).contentBounds();
    // A locked tile cannot be found through tileOf(), so the tap goes by position: neighbouring
    // tiles are 55 apart.
    tapAt((b.xMin + b.xMax) / 2 + 55, (b.yMin + b.yMax) / 2);
    // Longer than the 250 ms in which the open tile below starts its level, so a start set off by
    // the locked tile would have shown by now.
    advance(400);
    EXPECT_EQ(running(), nullptr);
    EXPECT_TRUE(chooser().touchable());
    EXPECT_EQ(shown(), std::vector<std::string>{"levelchoose"});

    tap(tileOf(21));
    advance(250);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->status, "playing");
    EXPECT_EQ(running()->levelmode, "3");
    EXPECT_EQ(running()->levelid, 21);
    EXPECT_EQ(shown(), std::vector<std::string>{"level"});
    EXPECT_EQ(state()["level"]["levelid"], 21);
    // The level opens on its objective panel, headed by the mode and the level.
    EXPECT_TRUE(showsText("Medium Level - 21"));
}

TEST_F(ChoosersTest, ProgressIsReadAgainAtEveryOpening) {
    openPage("3", 1);
    EXPECT_FALSE(showsText("9,000"));
    // A completion comes from a board scene, which has made the level table storage unlocks the next level
    // from.
    game().get<levels>();
    // Raises level 3 from 4,200 to 9,000 while the chooser is showing; the next opening has to
    // pick that up.
    game().get<gameconfig>().UpdateLevelCompletion("3", 3, 9000);
    openPage("3", 1);
    EXPECT_TRUE(showsText("9,000"));
    EXPECT_FALSE(showsText("4,200"));
    // tileOf() throws for a locked level, so this checks that completing level 3 has opened level
    // 4.
    EXPECT_NO_THROW(tileOf(4));
}

// ---- Second taps during a leave

struct SecondTapCase {
    const char* name;
    // Gives both inputs with no wait between them, so the second arrives while the first choice's
    // slide is still running.
    std::function<void(ChoosersTest&)> run;
    std::function<void(ChoosersTest&)> check;
};

TEST_F(ChoosersTest, ASecondChoiceDuringTheLeaveSlideNeverCounts) {
    const SecondTapCase cases[] = {
        {"two mode buttons",
         [](ChoosersTest& t) {
             t.game().get<choosemain>().show();
             t.advance(700);
             t.tap(*t.controls("levelchoose")[1]);  // EASY
             // The list is fetched again after the first tap. Index 3 relies on the sliding
             // buttons keeping their listeners, so it is the screen that must refuse the tap.
             t.tap(*t.controls("levelchoose")[3]);  // HARD
             t.advance(700);
         },
         [](ChoosersTest& t) {
             EXPECT_TRUE(t.showsText("EASY"));
             EXPECT_FALSE(t.showsText("HARD"));
         }},
        {"mode button, then the back key",
         [](ChoosersTest& t) {
             t.game().get<choosemain>().show();
             t.advance(700);
             t.tap(*t.controls("levelchoose")[2]);
             t.key("back");
             t.advance(700);
         },
         [](ChoosersTest& t) { EXPECT_EQ(t.shown(), std::vector<std::string>{"levelchoose"}); }},
        {"two level tiles",
         [](ChoosersTest& t) {
             t.openPage("3", 1);
             t.tap(t.tileOf(1));
             // Level 3 by position: the first tile is at 54, the page rests at -5, and two tiles
             // further right add 2 * 55. The level is unlocked, so its lock cannot be what stops
             // the tap.
             t.tapAt(54 - 5 + 110, 103);  // level 3
             t.advance(400);
         },
         [](ChoosersTest& t) {
             ASSERT_NE(t.running(), nullptr);
             EXPECT_EQ(t.running()->levelid, 1);
         }},
        {"tile, then the home button",
         [](ChoosersTest& t) {
             t.openPage("3", 1);
             t.tap(t.tileOf(2));
             t.tap(t.control("home"));
             t.advance(400);
         },
         [](ChoosersTest& t) { EXPECT_EQ(t.shown(), std::vector<std::string>{"level"}); }},
    };
    for (const SecondTapCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // Written afresh for each case, so progress saved by an earlier one cannot carry over.
        writeDocument("levels.json", progressFile());
        c.run(*this);
        c.check(*this);
    }
}

// ---- The back key on every screen

struct BackCase {
    const char* name;
    std::function<void(ChoosersTest&)> open;
    // Time given to the slide after the key press; 0 leaves just the frame that key() itself runs.
    double waitMs;
    // The complete list of shown screens in order: the exit dialog lies over the main screen,
    // while the other cases replace their screen.
    std::vector<std::string> after;
};

TEST_F(ChoosersTest, BackKeyOnEachScreen) {
    const BackCase cases[] = {
        {"main screen asks before quitting",
         [](ChoosersTest& t) { t.game().get<mainscreen>().show(); },
         0,
         {"mainscreen", "exitdialog"}},
        {"mode chooser slides back to the main screen",
         [](ChoosersTest& t) { t.game().get<choosemain>().show(); },
         450,
         {"mainscreen"}},
        {"level chooser slides back to the mode chooser",
         [](ChoosersTest& t) { t.openPage("3", 2); },
         250,
         {"choosemain"}},
        {"a level with no options panel returns to the mode chooser",
         [](ChoosersTest& t) {
             installMenus(t.game());
             // Cleared after installMenus(), which could otherwise put an options exit back in
             // place.
             t.game().get<LevelExits>().options = nullptr;
             t.game().get<level>().jumpstart("2", 1);
         },
         0,
         {"choosemain"}},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        writeDocument("levels.json", progressFile());
        c.open(*this);
        advance(300);
        key("back");
        advance(c.waitMs);
        EXPECT_EQ(shown(), c.after);
    }
}

TEST_F(ChoosersTest, BackKeyInALevelOpensTheOptionsPanelOnlyWhilePlaying) {
    int opened = 0;
    // Takes the place of the options panel: it counts the calls and sets the status itself, which
    // is what the second key press runs into.
    game().get<LevelExits>().options = [&](level& opener) {
        EXPECT_EQ(&opener, &game().get<level>());
        ++opened;
        game().get<level>().getlevelstatus().status = "options";
    };
    // jumpstart() goes past the chooser and its locks: the progress file has no mode "4", yet the
    // level runs.
    game().get<level>().jumpstart("4", 2);
    key("back");
    key("back");  // the panel is open: the status is no longer "playing"
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"level"});
    // With the level gone no screen is left, and the back key must neither call the options exit
    // again nor bring a screen up.
    game().get<level>().free();
    key("back");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace wf::testing
