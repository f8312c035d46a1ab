// The options panel over a running level, the how-to pages and the about panel over the main screen: what the
// panel holds still and gives back, its switches and ways out, paging through the book, the texts of the
// about panel, every link's offline alert, the close button and the back key, and the modal guard.
#include <fstream>
#include <functional>

#include "app/menuhooks.hpp"
#include "app/objectfields.hpp"
#include "level/boardpiece.hpp"
#include "level/countdownlook.hpp"
#include "level/level.hpp"
#include "level/revisions.hpp"
#include "screens/about.hpp"
#include "screens/howto.hpp"
#include "screens/leveloptions.hpp"
#include "screens/mainscreen.hpp"
#include "screens_fixture.hpp"

namespace wf::testing {
namespace {

// Runs the options panel, the how-to book and the about panel over the screens that open them, and
// checks what they hold still, hand back and lead to. A test puts a level or the main screen up,
// opens the overlay by key, tap or direct call, advances virtual time past its animation and reads
// the level status, the shown screens, the alert and the opened addresses. The menus have to be
// installed in the game before a board exit is used, so restart() does it again for every new run.
// Most tests loop over a table of cases, with a new run per case where state would carry over.
class OverlaysTest : public ScreensTest {
  public:
    void SetUp() override {
        ScreensTest::SetUp();
        installMenus(game());
    }
    // A fresh game with the menus installed; `probePort` above 0 puts it online.
    void restart(int probePort = 0) {
        start(probePort);
        installMenus(game());
    }

    // Fetched from the current game at every call, so it stays correct after restart(). A
    // reference kept from before a restart would belong to the earlier run.
    level& board() { return game().get<level>(); }
    LevelStatus& status() { return board().getlevelstatus(); }
    leveloptions& options() { return game().get<leveloptions>(); }

    // Level 2 has a time limit that mode "3" keeps; its clock runs once the objective panel is closed and
    // the board has dropped in.
    void playTimedLevel() {
        // The first second brings the objective panel in, the tap closes it, and the four seconds
        // after that cover the drop of the pieces and the start of the clock.
        board().jumpstart("3", 2);
        advance(1000);
        tap(control("objective_close"));
        advance(4000);
        // A failed ASSERT leaves just this helper, and the calling test goes on from there.
        ASSERT_TRUE(state()["level"]["hastimer"].get<bool>());
    }
    // Needs a level on the board: without one the "level" entry of the state is null and the
    // conversion to int throws.
    int timeLeft() { return state()["level"]["expires"].get<int>(); }

    void openMainScreen() {
        game().get<mainscreen>().show();
        advance(1100);
    }

    std::string alertMessage() {
        const engine::Json alert = state()["alert"];
        return alert.is_null() ? "" : alert["message"].get<std::string>();
    }
    // Presses "OK" on an offline alert after checking its title and single button.
    void expectOfflineAlert(const std::string& message) {
        // Leaves no alert behind on success, so it can be called for one link after another. It
        // too returns only from itself when an ASSERT fails.
        engine().runFrame();
        const engine::Json alert = state()["alert"];
        ASSERT_FALSE(alert.is_null());
        EXPECT_EQ(alert["title"], "Notification");
        EXPECT_EQ(alert["message"], message);
        EXPECT_EQ(alert["buttons"], engine::Json::array({"OK"}));
        ASSERT_TRUE(platform().alerts().press(1));
        engine().runFrame();
        EXPECT_TRUE(state()["alert"].is_null());
    }
    std::vector<std::string> urls() { return state()["urls"].get<std::vector<std::string>>(); }

    // Reads the file on disk and not the game's memory, so a test sees what was really saved. With
    // exceptions turned off, a file that cannot be parsed gives a discarded value instead of a
    // throw.
    engine::Json storedSettings() {
        std::ifstream in(root_ / "docs" / "settings.json");
        return engine::Json::parse(in, nullptr, false);
    }

    // Visible images of a path in a group and its subgroups.
    static int imagesIn(const engine::Group& group, const std::string& path) {
        // Each matching visible image adds 1, and nested groups add their own totals through
        // recursion. An image inside a hidden group does not count, as its visibility is taken
        // through the tree.
        int n = 0;
        for (const auto& child : group.children()) {
            if (auto* image = dynamic_cast<const engine::Image*>(child.get()))
                n += image->path() == path && image->visibleInTree();
            if (auto* inner = dynamic_cast<const engine::Group*>(child.get())) n += imagesIn(*inner, path);
        }
        return n;
    }
};

// ---- The options panel

TEST_F(OverlaysTest, OptionsHoldTheLevelStillAndResumeGivesItBack) {
    playTimedLevel();
    const int before = timeLeft();
    advance(2000);
    ASSERT_LT(timeLeft(), before) << "the clock must be running before the panel opens";

    key("back");
    EXPECT_EQ(status().status, "options");
    EXPECT_DOUBLE_EQ(board().settingsbutton()->alpha, 0.5);
    EXPECT_EQ(shown(), (std::vector<std::string>{"level", "leveloptions"}));
    // Ten seconds pass under the panel, far more than the two that visibly moved the clock before,
    // and the remaining time must not change by a single second.
    const int paused = timeLeft();
    advance(10000);
    EXPECT_EQ(timeLeft(), paused);

    // Neither the back key nor the settings button opens a second panel or closes this one.
    key("back");
    // The settings button is a group, so the tap goes to its first child. One "resume" control
    // afterwards means that no second panel was built.
    tap(*board().settingsbutton()->child(1));
    EXPECT_EQ(controls("resume").size(), 1u);
    EXPECT_EQ(status().status, "options");

    tap(control("resume"));
    // The panel takes its leave first: at 200 ms the level is still held, at 350 ms it plays
    // again.
    advance(200);
    EXPECT_EQ(status().status, "options");  // still flying up
    advance(150);
    EXPECT_EQ(status().status, "playing");
    EXPECT_DOUBLE_EQ(board().settingsbutton()->alpha, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"level"});
    // The clock goes on from the value it was stopped at; neither the time under the panel nor its
    // way out is charged.
    EXPECT_EQ(timeLeft(), paused);
    advance(3000);
    EXPECT_LT(timeLeft(), paused);

    // After resume the key opens the panel again.
    key("back");
    EXPECT_EQ(status().status, "options");
    EXPECT_EQ(controls("resume").size(), 1u);
}

// Every countdown on the board (dynamite, the crawler, the pest in Expert) stands still under the panel and
// runs on once it is resumed.
TEST_F(OverlaysTest, OptionsHoldEveryCountdownAndResumeLetsThemRun) {
    struct Case {
        const char* what;
        const char* mode;
        int level;
    };
    const Case cases[] = {{"dynamite", "3", 11}, {"crawler", "3", 14}, {"pest", "5", 15}};
    // Each countdown's value and whether its timer is paused: seconds for dynamite and the crawler, tenths
    // for the pest.
    auto countdowns = [this] {
        // Walks the cells in order, so two lists taken at different times can be compared entry by
        // entry. A paused timer still reports running(), which is why held countdowns stay in the
        // list with their flag set.
        std::vector<std::pair<int, bool>> out;
        for (int cell = 1; cell <= board().cells().count(); ++cell) {
            auto piece = board().pieceAt(cell);
            // A cell may hold no piece, for instance where the board has a gap.
            if (!piece) continue;
            const ObjectFields& f = fields(*piece);
            if (f.bombtimer.running()) out.push_back({piecefields(*piece).bombvalue, f.bombtimer.paused()});
            if (f.crawltimer.running()) out.push_back({piecefields(*piece).bombvalue, f.crawltimer.paused()});
            if (f.pesttimer.running())
                out.push_back({countdownlook(*piece).tenthsleft, f.pesttimer.paused()});
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board().jumpstart(c.mode, c.level);
        advance(1000);
        tap(control("objective_close"));
        advance(4000);
        const auto running = countdowns();
        // Without at least one countdown the checks on the held values below would pass while
        // testing nothing.
        ASSERT_FALSE(running.empty());
        for (const auto& [value, paused] : running)
            EXPECT_FALSE(paused);

        key("back");
        ASSERT_EQ(status().status, "options");
        const auto held = countdowns();
        advance(6000);
        // Compares values and pause flags together, so a countdown that moved, resumed or vanished
        // during the six seconds fails here.
        EXPECT_EQ(countdowns(), held);
        for (const auto& [value, paused] : held)
            EXPECT_TRUE(paused);

        tap(control("resume"));
        advance(350);
        ASSERT_EQ(status().status, "playing");
        advance(3000);
        const auto after = countdowns();
        // Equal lengths are needed before entries are paired by index; a countdown that ended or
        // joined would shift the pairs.
        ASSERT_EQ(after.size(), held.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_LT(after[i].first, held[i].first) << i;
            EXPECT_FALSE(after[i].second) << i;
        }
    }
}

TEST_F(OverlaysTest, ResumeNeverBringsAnEndedLevelBackToPlay) {
    for (const char* ended : {"gameover", "completed"}) {
        SCOPED_TRACE(ended);
        // Each round begins the level anew, which replaces the ended status left by the round
        // before.
        playTimedLevel();
        key("back");
        ASSERT_EQ(status().status, "options");
        // The end-of-turn goal check keeps running under the panel and may end the level meanwhile.
        status().status = ended;
        // Resume gives back "playing" only to a level still marked "options". Putting it back
        // blindly would revive a level that is already over.
        tap(control("resume"));
        advance(400);
        EXPECT_EQ(status().status, ended);
        EXPECT_EQ(shown(), std::vector<std::string>{"level"});
    }
}

struct SwitchCase {
    const char* id;
    // A pointer to a member of AppConfig, so that one loop can read and set the state of whichever
    // switch the row names.
    std::string AppConfig::*state;
    const char* key;
    const char* on;
    const char* off;
};
const SwitchCase kSwitches[] = {
    {"speaker", &AppConfig::soundstate, "soundstate", "skins/speakon.png", "skins/speakoff.png"},
    {"ambience", &AppConfig::musicstate, "musicstate", "skins/speakon.png", "skins/speakoff.png"},
    {"banner", &AppConfig::bannerstate, "bannerstate", "skins/speakon.png", "skins/speakoff.png"},
    {"hint", &AppConfig::hintstate, "hintstate", "skins/lighton.png", "skins/lightoff.png"},
};

TEST_F(OverlaysTest, EachSwitchOpensOnItsStateAndFlipsItsImageAndStoredSetting) {
    for (const char* initial : {"on", "off"}) {
        for (const SwitchCase& c : kSwitches) {
            SCOPED_TRACE(std::string(c.id) + " from " + initial);
            restart();
            // Set before the panel is shown, since the panel chooses the image of the switch when
            // it opens.
            app().*c.state = initial;
            board().jumpstart("3", 1);
            // Opened by a direct call with the board as its owner, so the switches are tested
            // apart from the back key.
            options().show(board());
            auto shows = [&](const char* path) {
                return dynamic_cast<engine::Image&>(control(c.id)).path() == path;
            };
            EXPECT_TRUE(shows(app().*c.state == "on" ? c.on : c.off));

            // Flips the switch and flips it back: from "on" the values are "off" then "on", from
            // "off" they are "on" then "off". The text is compared through std::string because
            // comparing two char pointers would compare addresses.
            for (const char* next : {initial == std::string("on") ? "off" : "on", initial}) {
                tap(control(c.id));
                EXPECT_EQ(app().*c.state, next);
                EXPECT_TRUE(shows(next == std::string("on") ? c.on : c.off));
                // Read after every tap, so a switch that saved just on closing the panel would
                // fail.
                EXPECT_EQ(storedSettings()[c.key], next);
            }
            // The other three stay as they were.
            for (const SwitchCase& other : kSwitches)
                if (other.id != c.id) {
                    // The restart left these at "on" and this round set no state but its own, so a
                    // switch wired to a neighbour's setting shows up here.
                    EXPECT_EQ(app().*other.state, "on") << other.id;
                }
        }
    }
}

struct WayOutCase {
    const char* id;
    // The exact list of shown screens at the end; the level and the panel must be gone from it,
    // except that a restart shows the level again.
    std::vector<std::string> screens;
};
const WayOutCase kWaysOut[] = {
    {"home", {"mainscreen"}},
    {"level", {"choosemain"}},
    {"restart", {"level"}},
};

// Follows the way out in three steps from the tap: at 250 ms the panel is flying and the board
// rests, at 650 ms the board is off to the left and its dimming hidden, at 900 ms the next screen
// stands alone.
TEST_F(OverlaysTest, WaysOutFlyThePanelUpSlideTheBoardAwayThenLeadOn) {
    for (const WayOutCase& c : kWaysOut) {
        SCOPED_TRACE(c.id);
        restart();
        board().jumpstart("4", 7);
        advance(1000);
        key("back");
        advance(1000);
        const auto groups = board().getlevelgroups();
        // Kept in a handle before the tap, so its visibility can be followed while the board
        // leaves.
        const engine::DisplayHandle dimming = groups.front()->child(1);
        ASSERT_TRUE(dimming);
        std::vector<double> resting;
        // The groups need not rest at the same place, so each one's own position is recorded for
        // the comparison after the tap.
        for (const auto& g : groups)
            resting.push_back(g->x);
        tap(control(c.id));

        // The board waits for the panel to fly up.
        advance(250);
        for (std::size_t i = 0; i < groups.size(); ++i)
            EXPECT_DOUBLE_EQ(groups[i]->x, resting[i]) << i;
        EXPECT_TRUE(dimming->isVisible);
        advance(400);
        EXPECT_FALSE(dimming->isVisible);
        for (const auto& g : groups)
            EXPECT_DOUBLE_EQ(g->x, -500);
        // The board is already out of sight, yet level and panel are still listed; the change of
        // screen comes in the last step.
        EXPECT_EQ(shown(), (std::vector<std::string>{"level", "leveloptions"}));

        advance(250);
        EXPECT_EQ(shown(), c.screens);
        if (c.screens.front() == "level") {
            EXPECT_EQ(status().status, "playing");
            EXPECT_EQ(status().levelmode, "4");
            EXPECT_EQ(status().levelid, 7);
            // Opening the panel dimmed the settings button to half; the restarted level must have
            // it at full strength again.
            EXPECT_DOUBLE_EQ(board().settingsbutton()->alpha, 1);
            EXPECT_EQ(controls("objective_close").size(), 1u);
        } else {
            // An empty status means that no level is running.
            EXPECT_EQ(status().status, "");
        }
    }
}

// The panel that an older board scene opens: `revision copy2 3 2`, the revision played on the game's table.
struct RevisionWayCase {
    const char* id;
    std::vector<std::string> screens;  // shown once the way has been taken
    const char* status;                // the revision's status then
};
const RevisionWayCase kRevisionWays[] = {
    {"resume", {"level - Copy (2)"}, "playing"},
    {"home", {"mainscreen"}, ""},
    {"level", {"choosemain"}, ""},
    {"restart", {"level - Copy (2)"}, "playing"},
};

TEST_F(OverlaysTest, ThePanelOfARevisionActsOnTheRevisionAndNeverOnTheBoardScene) {
    for (const RevisionWayCase& c : kRevisionWays) {
        SCOPED_TRACE(c.id);
        restart();
        // Held through the base type, so the same calls serve here as for the board scene, while
        // the object is a different one from board().
        level& revision = game().get<levelCopy2Scene>();
        ASSERT_TRUE(revision.jumpstart("3", 2));
        advance(1000);
        tap(control("objective_close"));
        advance(4000);
        ASSERT_TRUE(revision.getlevelstatus().hastimer);
        key("back");
        advance(1000);
        ASSERT_EQ(revision.getlevelstatus().status, "options");
        // Taken after the clock has run for a while, so it serves both ways: resume must go below
        // it, restart must go above it.
        const int paused = revision.currentlevel().expires;
        tap(control(c.id));
        // The same 900 ms that the way out of the board scene needs.
        advance(900);
        EXPECT_EQ(shown(), c.screens);
        const LevelStatus& now = revision.getlevelstatus();
        EXPECT_EQ(now.status, c.status);
        // The id is a plain char pointer, so it is wrapped in a string to compare the text.
        if (c.id == std::string("resume")) {
            EXPECT_DOUBLE_EQ(revision.settingsbutton()->alpha, 1);
            advance(3000);
            EXPECT_LT(revision.currentlevel().expires, paused) << "its clock runs again";
        } else if (c.id == std::string("restart")) {
            EXPECT_EQ(now.levelmode, "3");
            EXPECT_EQ(now.levelid, 2);
            EXPECT_FALSE(revision.cells().cells.empty());
            EXPECT_EQ(controls("objective_close").size(), 1u);
            EXPECT_GT(revision.currentlevel().expires, paused) << "a fresh clock";
        } else {
            // Nothing of the revision stays over the next screen, and its clock is gone with it.
            EXPECT_TRUE(state()["level - Copy (2)"].is_null());
            for (const auto& group : revision.getlevelgroups())
                EXPECT_EQ(group->numChildren(), 0);
            // Five minutes of virtual time give a clock or timer left behind the chance to end the
            // level or bring up a screen.
            advance(300000);
            EXPECT_EQ(revision.getlevelstatus().status, "");
            EXPECT_EQ(shown(), c.screens);
        }
        // The board scene runs no level and was never marked by the panel.
        EXPECT_EQ(board().getlevelstatus().status, "");
        // Both checks matter: a panel acting on the board scene by mistake would change its status
        // or give it a level entry.
        EXPECT_TRUE(state()["level"].is_null());
    }
}

// The tap is made in mode "2" on level 5, but the level that opens is "Expert Level - 9". The
// restart reads mode and level when the wait is over, not when it is asked for.
TEST_F(OverlaysTest, RestartStartsTheLevelAsItStandsWhenTheWaitEnds) {
    board().jumpstart("2", 5);
    key("back");
    tap(control("restart"));
    // A change of level while the panel flies away is what the restart picks up.
    status().levelmode = "5";
    status().levelid = 9;
    // Long enough for the panel to leave and the board to slide out, after which the restart takes
    // place.
    advance(900);
    EXPECT_EQ(status().levelmode, "5");
    EXPECT_EQ(status().levelid, 9);
    EXPECT_TRUE(showsText("Expert Level - 9"));
}

TEST_F(OverlaysTest, OnceAFlowHasBegunThePanelRefusesFurtherTouches) {
    board().jumpstart("3", 6);
    key("back");
    advance(1000);
    tap(control("restart"));
    // Each of these would end the level or open a screen over the restarted one.
    tap(control("home"));
    tap(control("level"));
    tap(control("resume"));
    advance(1500);
    EXPECT_EQ(shown(), std::vector<std::string>{"level"});
    EXPECT_EQ(status().status, "playing");
    EXPECT_EQ(status().levelid, 6);
    // One objective panel means that the level was started once and not once per tap.
    EXPECT_EQ(controls("objective_close").size(), 1u);
}

struct LinkCase {
    const char* id;
    const char* offline;
};
const LinkCase kOptionsLinks[] = {
    {"otherapp", "Internet connectivity is required to see Quendrix' Apps"},
    {"rate", "Internet connectivity is required to Rate and Review App"},
    {"fb", "Internet connectivity is required to Like Quendrix' FB Page"},
    {"insta", "Internet connectivity is required to go to Quendrix's Instagram"},
};

// The panel is opened once and the alerts are worked through over it, so a link that closed the
// panel would leave the next one without its control.
TEST_F(OverlaysTest, OptionsLinksOfflineShowTheirAlertsAndThePanelStays) {
    board().jumpstart("3", 1);
    key("back");
    advance(1000);
    for (const LinkCase& c : kOptionsLinks) {
        SCOPED_TRACE(c.id);
        tap(control(c.id));
        expectOfflineAlert(c.offline);
    }
    EXPECT_TRUE(urls().empty());
    EXPECT_EQ(status().status, "options");
    EXPECT_EQ(shown(), (std::vector<std::string>{"level", "leveloptions"}));
}

TEST_F(OverlaysTest, OptionsTextLinksHideByTheirFlagsAndLeaveTheirPlates) {
    // The flags are set before the panel is built. They take away the text and its touch control,
    // while the two plates behind them are still drawn.
    app().showotherapp = "F";
    app().showratelink = "F";
    board().jumpstart("3", 1);
    key("back");
    advance(1000);
    EXPECT_TRUE(controls("otherapp").empty());
    EXPECT_TRUE(controls("rate").empty());
    EXPECT_FALSE(showsText("Check out other challenging Puzzles Apps by Quendrix"));
    EXPECT_FALSE(showsText("* Review and rate Wraithfall *"));
    EXPECT_EQ(imagesIn(*options().group(), "skins/indent.png"), 2);

    // The counterpart with the flags at their defaults, which shows that the flags and not the
    // texts themselves were the cause.
    restart();
    board().jumpstart("3", 1);
    key("back");
    EXPECT_TRUE(showsText("Check out other challenging Puzzles Apps by Quendrix"));
    EXPECT_TRUE(showsText("* Review and rate Wraithfall *"));
}

// ---- The how-to pages

TEST_F(OverlaysTest, HowToPagesForwardAndBackWithinOneToTwentySix) {
    howto& book = game().get<howto>();
    book.show();
    advance(600);
    auto expectPage = [&](int n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(book.page(), n);
        EXPECT_TRUE(showsText("How to Play - Page " + std::to_string(n) + " of 26"));
        int pages = 0;
        // Adds up the visible images of all 26 pages, so a page left behind by the turn gives 2.
        // The check after it makes sure that the one image is the right page.
        for (int k = 1; k <= 26; ++k)
            pages += imagesIn(*book.group(), "manual/ins_page" + std::to_string(k) + ".jpg");
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(imagesIn(*book.group(), "manual/ins_page" + std::to_string(n) + ".jpg"), 1);
        // At the ends of the book the control is absent altogether and not just idle: page 1 has
        // no "back", page 26 no "next".
        EXPECT_EQ(controls("next").size(), n < 26 ? 1u : 0u);
        EXPECT_EQ(controls("back").size(), n > 1 ? 1u : 0u);
    };
    expectPage(1);
    // A tap where "[ Previous ]" would stand does nothing on page 1.
    tapAt(kScreenW / 2 - 85, kScreenH / 2 + 215);
    expectPage(1);
    // Turns 25 times, from page 1 to page 26, and checks the whole state after each turn.
    for (int n = 2; n <= 26; ++n) {
        tap(control("next"));
        expectPage(n);
    }
    tapAt(kScreenW / 2 + 85, kScreenH / 2 + 215);  // where "[ Next ]" stood
    expectPage(26);
    for (int n = 25; n >= 1; --n) {
        tap(control("back"));
        expectPage(n);
    }
    // A new opening starts again at page 1.
    tap(control("next"));
    // Called on a book that is still open at page 2, so the page must be reset by the opening and
    // not by the closing.
    book.show();
    expectPage(1);
}

// ---- Closing the two overlays over the main screen

struct CloseCase {
    const char* name;
    // The same name serves as the id of the control that opens the overlay and as its entry among
    // the shown screens.
    const char* overlay;
    bool byKey;
    // Counted from the tap on the close button. The rows for the back key carry 0 and are checked
    // without advancing time.
    double goneAfterMs;  // 0: at once
};
const CloseCase kCloses[] = {
    {"how-to close button", "howto", false, 200},
    {"how-to back key", "howto", true, 0},
    {"about close button", "about", false, 200},
    {"about back key", "about", true, 0},
};

TEST_F(OverlaysTest, CloseButtonSlidesAwayAndBackKeyClosesAtOnceClearingModaled) {
    for (const CloseCase& c : kCloses) {
        SCOPED_TRACE(c.name);
        restart();
        openMainScreen();
        tap(control(c.overlay));
        advance(600);
        ASSERT_TRUE(isShown(c.overlay));
        EXPECT_TRUE(app().modaled);

        if (c.byKey) {
            key("back");
        } else {
            tap(control("mainmenu"));
            // Stops 60 ms short, at 140 ms for the 200 ms slide, where the overlay and the modal
            // flag must still be there; the next 60 ms finish it.
            advance(c.goneAfterMs - 60);
            EXPECT_TRUE(isShown(c.overlay));
            EXPECT_TRUE(app().modaled);
            advance(60);
        }
        EXPECT_FALSE(isShown(c.overlay));
        EXPECT_FALSE(app().modaled);
        // The close button must go with its overlay, or it would stay on the main screen as a live
        // control.
        EXPECT_TRUE(controls("mainmenu").empty());
        // The key closed only the overlay: the main screen did not ask to quit.
        EXPECT_EQ(shown(), std::vector<std::string>{"mainscreen"});
        // The main screen answers again, and its own back key still opens the exit dialog.
        tap(control("speaker"));
        EXPECT_EQ(app().soundstate, "off");
        // Without the overlay, the key must now reach the main screen.
        key("back");
        EXPECT_TRUE(isShown("exitdialog"));
    }
}

TEST_F(OverlaysTest, MainScreenIgnoresTouchesUnderEitherOverlay) {
    for (const char* overlay : {"howto", "about"}) {
        SCOPED_TRACE(overlay);
        restart();
        openMainScreen();
        // Where the main screen's controls stand, taken before the overlay covers them.
        std::vector<engine::Bounds> spots;
        // The places are stored as bounds, because the about panel has links with some of the same
        // ids and a later lookup could find those instead.
        for (const char* id : {"speaker", "exit", "fb", "moregames", "menu"})
            spots.push_back(control(id).contentBounds());
        tap(control(overlay));
        advance(600);
        for (const engine::Bounds& b : spots)
            tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        advance(1000);
        EXPECT_EQ(app().soundstate, "on");
        // The run is offline, so a link touched through the overlay would have raised an alert.
        EXPECT_TRUE(state()["alert"].is_null());
        EXPECT_EQ(shown(), (std::vector<std::string>{"mainscreen", overlay}));
        EXPECT_TRUE(app().modaled);
    }
}

// ---- The about panel

TEST_F(OverlaysTest, AboutNamesTheGameItsVersionMakerAndSupport) {
    // Set before the panel is shown, so the texts are built from these values; the first line
    // joins the name of the game with "4.2".
    app().appversion = "4.2";
    app().company = "Quendrix Games";
    app().email = "help@quendrix.example";
    game().get<about>().display();
    advance(600);
    for (const char* text :
         {"Wraithfall v4.2", "Quendrix Games", "Exercise your brain!",
          "Dev Page : http://www.quendrix.example", "Check out other challenging Puzzles Apps by Quendrix",
          "Review and rate Wraithfall", "Support : help@quendrix.example"})
        EXPECT_TRUE(showsText(text)) << text;
    EXPECT_TRUE(app().modaled);

    // The support line takes no touch.
    const engine::Json now = state();
    // The line has no id to tap by, so its position is taken from the list of texts in the state.
    for (const auto& t : now["texts"])
        if (t["text"] == "Support : help@quendrix.example") tapAt(t["x"].get<double>(), t["y"].get<double>());
    engine().runFrame();
    EXPECT_TRUE(state()["alert"].is_null());
    EXPECT_TRUE(isShown("about"));
}

TEST_F(OverlaysTest, AboutLinesHideByTheirFlagsAndLeaveTheirPlates) {
    app().showotherapp = "F";
    app().showratelink = "F";
    game().get<about>().display();
    advance(600);
    EXPECT_TRUE(controls("otherapp").empty());
    EXPECT_TRUE(controls("rate").empty());
    EXPECT_FALSE(showsText("Check out other challenging Puzzles Apps by Quendrix"));
    EXPECT_FALSE(showsText("Review and rate Wraithfall"));
    // Four plates stay in the about panel, against two in the options panel, with both flags off.
    EXPECT_EQ(imagesIn(*game().get<about>().group(), "skins/indent.png"), 4);
}

// The web-page line and the maker's logo share their `id`: `index` picks one of the two.
struct AboutLinkCase {
    const char* id;
    // Position in the list that controls() returns for the id; 0 for a link that has its id to
    // itself.
    int index;
    const char* offline;
};
const AboutLinkCase kAboutLinks[] = {
    {"website", 0, "Internet connectivity is required to go to App's Website"},
    {"website", 1, "Internet connectivity is required to go to App's Website"},
    {"otherapp", 0, "Internet connectivity is required to see Quendrix' Apps"},
    {"rate", 0, "Internet connectivity is required to Rate and Review App"},
    {"fb", 0, "Internet connectivity is required to go to App's FaceBook Page"},
    {"insta", 0, "Internet connectivity is required to go to App's Instagram"},
    {"twit", 0, "Internet connectivity is required to go to App's Twitter Page"},
};

TEST_F(OverlaysTest, EachAboutLinkOfflineShowsItsOwnAlert) {
    game().get<about>().display();
    advance(600);
    // Has to hold before the loop, which takes the second "website" control by index.
    ASSERT_EQ(controls("website").size(), 2u);
    for (const AboutLinkCase& c : kAboutLinks) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.index));
        tap(*controls(c.id).at(c.index));
        expectOfflineAlert(c.offline);
    }
    // Offline, no link may hand an address on, and the panel must outlast all the alerts.
    EXPECT_TRUE(urls().empty());
    EXPECT_TRUE(isShown("about"));
}

TEST_F(OverlaysTest, OnlineTheLinksOpenTheirAddresses) {
    LoopbackListener listener;
    struct Case {
        const char* name;
        std::function<void(OverlaysTest&)> open;
        const char* id;
        // A function and not a ready list, because the addresses come from the configuration of
        // the run the case starts in.
        std::function<std::vector<std::string>(const AppConfig&)> expected;
        // Put into runningasNook before the overlay opens. With "T" the rating link opens no
        // address and raises no alert either.
        const char* nook;
    };
    auto openAbout = [](OverlaysTest& t) { t.game().get<about>().display(); };
    auto openOptions = [](OverlaysTest& t) {
        t.board().jumpstart("3", 1);
        // The back key opens the options panel over a level that has just begun, even with its
        // objective panel still up.
        t.key("back");
    };
    const Case cases[] = {
        {"about web page, lower-cased", openAbout, "website",
         [](const AppConfig&) { return std::vector<std::string>{"http://www.quendrix.example/home"}; }, "F"},
        {"about social page falls back to the browser", openAbout, "fb",
         [](const AppConfig& a) {
             return std::vector<std::string>{a.fbpage, a.fbpagebrowser};
         },
         "F"},
        {"about photo profile falls back to the browser", openAbout, "insta",
         [](const AppConfig& a) {
             return std::vector<std::string>{a.ipage, a.ipagebrowser};
         },
         "F"},
        {"about short messages", openAbout, "twit",
         [](const AppConfig& a) { return std::vector<std::string>{a.tpage}; }, "F"},
        {"about rating", openAbout, "rate",
         [](const AppConfig& a) { return std::vector<std::string>{a.rateurl}; }, "F"},
        {"about rating in the e-reader store opens no address", openAbout, "rate",
         [](const AppConfig&) { return std::vector<std::string>{}; }, "T"},
        {"options other apps", openOptions, "otherapp",
         [](const AppConfig& a) { return std::vector<std::string>{a.otherappurl}; }, "F"},
        {"options social page falls back to the browser", openOptions, "fb",
         [](const AppConfig& a) {
             return std::vector<std::string>{a.fbpage, a.fbpagebrowser};
         },
         "F"},
        {"options rating in the e-reader store opens no address", openOptions, "rate",
         [](const AppConfig&) { return std::vector<std::string>{}; }, "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(listener.port());
        // Mixed case on purpose: the first row expects the same address in small letters.
        app().url = "http://www.Quendrix.example/Home";
        app().runningasNook = c.nook;
        c.open(*this);
        advance(1000);
        // Two controls share the "website" id, so the first is taken; for the other links it is
        // the only one.
        tap(*controls(c.id).front());
        engine().runFrame();
        EXPECT_TRUE(state()["alert"].is_null());
        // The whole list is compared, so the order of app address and browser page counts, and so
        // does an address too many.
        EXPECT_EQ(urls(), c.expected(app()));
    }
}

// ---- The promotion tile in the two panels

TEST_F(OverlaysTest, PromotionTilePopsInAndItsCloseRemovesOnlyTheTile) {
    struct Host {
        const char* screen;
        std::function<void(OverlaysTest&)> open;
        std::function<engine::Handle<engine::Group>(OverlaysTest&)> group;
        // Picks which side of the "insta" icon the tile has to stand on.
        bool belowTheIcons;  // the options panel puts it under its rows, the about panel above its icons
    };
    const Host hosts[] = {
        {"leveloptions",
         [](OverlaysTest& t) {
             t.board().jumpstart("3", 1);
             t.key("back");
         },
         [](OverlaysTest& t) { return t.options().group(); }, true},
        {"about", [](OverlaysTest& t) { t.game().get<about>().display(); },
         [](OverlaysTest& t) { return t.game().get<about>().group(); }, false},
    };
    // Works on the bounds on screen, so objects from different groups can be compared by height.
    auto middleY = [](const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        return (b.yMin + b.yMax) / 2;
    };
    for (const Host& h : hosts) {
        SCOPED_TRACE(h.screen);
        restart();
        // The board's objective panel hosts a tile of its own: only the one in this panel counts here.
        engine::DisplayHandle hosted;
        // The hooks go in after the restart and before the overlay opens, since they belong to the
        // new game and the panel asks for its tile as it is built.
        MenuHooks& hooks = game().get<MenuHooks>();
        hooks.showInEndlevelChoose = [] { return true; };
        hooks.parseObj = [&](engine::Group& parent, double x, double y, engine::TouchListener listener) {
            auto tile = parent.newGroup();
            tile->x = x;
            tile->y = y;
            tile->xScale = tile->yScale = 0.01;
            auto body = tile->newRect(0, 0, 120, 50);
            auto close = tile->newRect(60, -25, 20, 20);
            fields(*body).id = "promote";
            fields(*close).id = "closepromote";
            fields(*close).exec = ActionObject([this, tile] { game().get<gameconfig>().groupClean(tile); });
            body->setTouchListener(listener);
            close->setTouchListener(listener);
            // Tells the tiles apart by the group they are built into, which relies on the panel
            // already returning its own group while it asks for the tile.
            if (&parent == h.group(*this).get()) hosted = tile;
            return engine::DisplayHandle(tile);
        };
        h.open(*this);
        advance(1000);
        ASSERT_TRUE(hosted);
        const engine::DisplayObject& tile = *hosted;
        EXPECT_DOUBLE_EQ(tile.xScale, 1);
        const engine::Bounds b = tile.contentBounds();
        // The close button sticks out to the right. With rectangles placed by their centres, the
        // tile reaches from 60 left to 70 right of its origin, so its middle lies 5 off, within
        // the tolerance of 10.
        EXPECT_NEAR((b.xMin + b.xMax) / 2, kScreenW / 2, 10);
        const double instaY = middleY(control("insta"));
        if (h.belowTheIcons) {
            EXPECT_GT(middleY(tile), instaY);
        } else {
            EXPECT_LT(middleY(tile), instaY);
            const engine::Json now = state();
            for (const auto& t : now["texts"])
                if (t["text"] == "Support : support@quendrix.example") {
                    // In the about panel the tile has its place between the support line above and
                    // the icons below.
                    EXPECT_GT(middleY(tile), t["y"].get<double>());
                }
        }

        // Children count from 1 in the order they were added: the body is 1, the close button 2.
        tap(*dynamic_cast<const engine::Group&>(tile).child(2));
        // The handle turns false once the object is gone, so this shows that the tile itself was
        // removed and not just hidden.
        EXPECT_FALSE(hosted);
        EXPECT_TRUE(isShown(h.screen));
    }
}

}  // namespace
}  // namespace wf::testing
