// The main screen and the exit dialog: the links and their offline alerts, the sound switch, the exit dialog
// from its control and from the back key, the modal guard, and the promotion tile's place in the screen.
#include <set>

#include "app/menuhooks.hpp"
#include "audio/keysound.hpp"
#include "screens/exitdialog.hpp"
#include "screens/mainscreen.hpp"
#include "screens_fixture.hpp"

namespace wf::testing {
namespace {

// Plays the main screen and its exit dialog as a player would: a test opens the screen, taps
// controls found by id or presses a key, moves virtual time on, then reads the outcome from the
// state JSON, the AppConfig and the list of shown screens. Calling start() again begins a new run
// of the game, so references and hooks taken from the earlier run must be fetched or installed
// anew. The promotion tests build on the same fixture with hooks that count their calls.
class MainScreenTest : public ScreensTest {
  protected:
    void open() {
        game().get<mainscreen>().show();
        advance(1100);  // past the fade-in
    }
    mainscreen& screen() { return game().get<mainscreen>(); }
    std::string alertMessage() {
        const engine::Json alert = state()["alert"];
        return alert.is_null() ? "" : alert["message"].get<std::string>();
    }
};

struct LinkCase {
    const char* id;
    const char* offline;
};
const LinkCase kLinks[] = {
    {"moregames", "Internet connectivity is required to see other Games"},
    {"fb", "Internet connectivity is required to go to App's FaceBook Page"},
    {"insta", "Internet connectivity is required to go to App's Instagram"},
};

// No probe port is given to start(), so the game counts as offline. The alert of one link is
// dismissed before the next link is tapped, which ties each message to its own control.
TEST_F(MainScreenTest, EveryLinkOfflineShowsItsOwnAlertAndOpensNothing) {
    open();
    for (const LinkCase& c : kLinks) {
        SCOPED_TRACE(c.id);
        tap(control(c.id));
        engine().runFrame();
        const engine::Json alert = state()["alert"];
        ASSERT_FALSE(alert.is_null());
        EXPECT_EQ(alert["title"], "Notification");
        EXPECT_EQ(alert["message"], c.offline);
        EXPECT_EQ(alert["buttons"], engine::Json::array({"OK"}));
        // Buttons count from 1, so this is the "OK" checked above. An alert left up would still be
        // there when the next link is tapped.
        ASSERT_TRUE(platform().alerts().press(1));
        engine().runFrame();
        EXPECT_TRUE(state()["alert"].is_null());
    }
    EXPECT_TRUE(state()["urls"].empty());
    EXPECT_EQ(shown(), std::vector<std::string>{"mainscreen"});
}

TEST_F(MainScreenTest, OnlineTheSocialLinksFallBackToTheBrowserWhenTheAppCannotOpen) {
    // The listener has to live as long as the test, since the game finds itself online by way of
    // its port.
    LoopbackListener listener;
    start(listener.port());
    open();
    // Headless, only http, https and mailto have a handler: the app addresses fail as on a desktop without
    // the apps.
    const AppConfig& a = app();
    struct Case {
        const char* id;
        std::vector<std::string> urls;
    };
    // The addresses stand in the order they are tried: the app's own first, then the browser page.
    // The other-games link has a single address and so no fallback.
    const Case cases[] = {
        {"moregames", {a.otherappurl}},
        {"fb", {a.fbpage, a.fbpagebrowser}},
        {"insta", {a.ipage, a.ipagebrowser}},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        tap(control(c.id));
        engine().runFrame();
        EXPECT_TRUE(state()["alert"].is_null());
        // The state keeps the addresses opened during the whole run, so the expectation grows with
        // it: one entry after "moregames", three after "fb", five after "insta".
        expected.insert(expected.end(), c.urls.begin(), c.urls.end());
        EXPECT_EQ(state()["urls"].get<std::vector<std::string>>(), expected);
    }
}

TEST_F(MainScreenTest, SoundSwitchFlipsItsImageAndIsStored) {
    open();
    tap(control("speaker"));
    EXPECT_EQ(app().soundstate, "off");
    EXPECT_EQ(dynamic_cast<engine::Image&>(control("speaker")).path(), "skins/speakoff.png");
    EXPECT_EQ(state()["settings"]["soundstate"], "off");

    // The next run reads the stored state and shows the off image from the start.
    start();
    // The settings must be read before the screen is built, because the screen picks the speaker
    // image from the state it finds then.
    game().get<gameconfig>().openSettings();
    open();
    EXPECT_EQ(dynamic_cast<engine::Image&>(control("speaker")).path(), "skins/speakoff.png");
    tap(control("speaker"));
    EXPECT_EQ(dynamic_cast<engine::Image&>(control("speaker")).path(), "skins/speakon.png");
}

TEST_F(MainScreenTest, MoreAppsIsHiddenWithItsIconWhenOtherAppsAreOff) {
    // Set before open(), since the flag decides what the screen builds.
    app().showotherapp = "F";
    open();
    EXPECT_TRUE(controls("moregames").empty());
    EXPECT_FALSE(showsText("More Apps by this developer"));
    EXPECT_TRUE(showsText("How to Play"));
    int moreIcons = 0;
    // The icon is looked up by its picture among the siblings of the Play button, as it has no id
    // to search for. A match adds 1 only while it is visible.
    for (const auto& child : screen().playButton()->parent()->children())
        if (auto* image = dynamic_cast<engine::Image*>(child.get()))
            moreIcons += image->path() == "movingimg/candyc.png" && image->visibleInTree();
    EXPECT_EQ(moreIcons, 0);
}

// The main screen reaches the how-to and about screens only through their hooks; without them nothing breaks.
TEST_F(MainScreenTest, HowToAndAboutDoNothingWithoutTheirHooks) {
    open();
    tap(control("howto"));
    tap(control("about"));
    advance(500);
    EXPECT_FALSE(app().modaled);
    EXPECT_EQ(shown(), std::vector<std::string>{"mainscreen"});
    // The screen still answers.
    tap(control("speaker"));
    EXPECT_EQ(app().soundstate, "off");
}

// Both taps land before any time passes. At 200 ms the slide is still under way and the main
// screen is the one listed; at 500 ms the mode chooser has replaced it.
TEST_F(MainScreenTest, PlayTappedTwiceSlidesOnceIntoTheModeChooser) {
    open();
    tap(*screen().playButton());
    tap(*screen().playButton());
    advance(200);
    EXPECT_EQ(shown(), std::vector<std::string>{"mainscreen"});
    advance(300);
    EXPECT_EQ(shown(), std::vector<std::string>{"choosemain"});
    EXPECT_TRUE(showsText("RELAXED MODE"));
}

// ---- The exit dialog

struct ExitCase {
    const char* name;
    bool byKey;  // opened by the back key, else by the exit control
    const char* answer;
    // Doubles as the expected value for the exit request, the dialog staying up and the modal
    // flag, which go together in both answers.
    bool quits;
};
const ExitCase kExitCases[] = {
    {"control, quit", false, "OK", true},
    {"control, no", false, "CANCEL", false},
    {"back key, quit", true, "OK", true},
    {"back key, no", true, "CANCEL", false},
};

TEST_F(MainScreenTest, ExitDialogFromTheControlAndTheBackKeyWithBothAnswers) {
    for (const ExitCase& c : kExitCases) {
        SCOPED_TRACE(c.name);
        // A quit leaves its request and the open dialog behind, so each case needs a new run.
        start();
        open();
        if (c.byKey)
            key("back");
        else
            tap(control("exit"));
        ASSERT_TRUE(isShown("exitdialog"));
        EXPECT_TRUE(app().modaled);
        EXPECT_EQ(app().modaledwindow, "exitbox");
        EXPECT_TRUE(showsText("Quit Wraithfall ?"));
        // Two booleans are compared, so this passes when exactly one of the two first lines is on
        // screen, whichever was picked.
        EXPECT_NE(showsText("OH! COME ON QUIT ALREADY ?"), showsText("ARE YOU SURE ?"));
        EXPECT_TRUE(showsText("Quit Please"));
        EXPECT_TRUE(showsText("NO"));

        tap(control(c.answer));
        EXPECT_EQ(engine().exitRequested(), c.quits);
        // Quitting leaves the dialog up until the app has ended; "NO" closes it at once.
        EXPECT_EQ(isShown("exitdialog"), c.quits);
        EXPECT_EQ(app().modaled, c.quits);
        EXPECT_EQ(app().modaledwindow, c.quits ? "exitbox" : "");
        if (!c.quits) {
            // The main screen answers touches again.
            tap(control("speaker"));
            EXPECT_EQ(app().soundstate, "off");
        }
    }
}

TEST_F(MainScreenTest, BackKeyOpensClosesAndReopensTheDialog) {
    open();
    // The key works as a toggle: open, closed, open again. The dialog is left open by the third
    // press so that the menu key below has something to close.
    for (bool expectOpen : {true, false, true}) {
        key("back");
        EXPECT_EQ(isShown("exitdialog"), expectOpen);
        EXPECT_EQ(app().modaled, expectOpen);
        EXPECT_EQ(app().modaledwindow, expectOpen ? "exitbox" : "");
    }
    key("menu");
    EXPECT_FALSE(isShown("exitdialog"));
}

TEST_F(MainScreenTest, TouchesUnderTheDialogReachNoControl) {
    open();
    tap(control("exit"));
    ASSERT_TRUE(isShown("exitdialog"));
    auto& play = *screen().playButton();
    // These controls still exist under the dialog and are found by id; the taps go to their places
    // on screen, where the dialog has to take them.
    const std::string lines[] = {"speaker", "fb", "exit"};
    for (const std::string& id : lines)
        tap(control(id));
    tap(play);
    // The box itself, beside the two answers.
    tapAt(kScreenW / 2, kScreenH / 2 - 50);
    advance(1000);
    EXPECT_EQ(app().soundstate, "on");
    EXPECT_TRUE(state()["alert"].is_null());
    // Play keeps its full size, and the shown list below proves that no slide to the mode chooser
    // began.
    EXPECT_EQ(play.xScale, 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"mainscreen", "exitdialog"}));
}

TEST_F(MainScreenTest, DialogOpenedBeforeTheMainScreenStaysAboveIt) {
    auto brightness = [](engine::Rgba8 p) { return p.r + p.g + p.b; };
    open();
    const int bare = brightness(engine().readPixel(kScreenW / 2, 315));  // Play, with nothing over it
    // The comparison below needs a bright starting point. With a sum of 300 for the bare pixel,
    // for example, the covered one must come out under 100.
    ASSERT_GT(bare, 150);

    // As when the back key is pressed during the splash: the main screen is built after the dialog.
    start();
    game().get<exitdialog>().show();
    open();
    EXPECT_LT(brightness(engine().readPixel(kScreenW / 2, 315)), bare / 3);  // under the dialog's backdrop
    engine::DisplayObject& no = control("CANCEL");
    const engine::Bounds b = no.contentBounds();
    // Being drawn on top is not enough: the first object hit at the middle of "NO" must be the
    // button itself, or touches would go to the main screen built later.
    const auto hits = engine().hitTest((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().get(), &no);
    tap(no);
    EXPECT_FALSE(app().modaled);
    EXPECT_EQ(brightness(engine().readPixel(kScreenW / 2, 315)), bare);
    tap(control("speaker"));
    EXPECT_EQ(app().soundstate, "off");
}

TEST_F(MainScreenTest, BothFirstLinesComeUpOverManyOpenings) {
    exitdialog& dialog = game().get<exitdialog>();
    std::set<std::string> seen;
    // If the two lines are drawn evenly and independently, forty openings miss one of them about
    // once in 550 billion runs. Each round closes the dialog again, so the next one starts without
    // it.
    for (int i = 0; i < 40; ++i) {
        dialog.show();
        for (const char* line : {"OH! COME ON QUIT ALREADY ?", "ARE YOU SURE ?"})
            if (showsText(line)) seen.insert(line);
        EXPECT_TRUE(showsText("Quit Wraithfall ?"));
        dialog.out();
    }
    EXPECT_EQ(seen.size(), 2u);
}

// ---- The promotion tile and the fetch, through the client's hooks

class PromotionHostTest : public MainScreenTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, because install() writes into the game it creates.
        MainScreenTest::SetUp();
        install();
    }
    // The hooks belong to the running game, so this must be called again after each start(). The
    // counters are members of the test and carry on across runs.
    void install() {
        MenuHooks& hooks = game().get<MenuHooks>();
        hooks.initiate = [this] { ++initiated; };
        hooks.showInMainScreen = [] { return true; };
        hooks.versionUpdate = [this] { ++versionChecks; };
        hooks.parseObj = [this](engine::Group& parent, double x, double y, engine::TouchListener listener) {
            ++tilesBuilt;
            auto tile = parent.newGroup();
            tile->x = x;
            tile->y = y;
            // The tile starts at a hundredth of its size, so a test can tell that the screen has
            // grown it to 1.
            tile->xScale = tile->yScale = 0.01;
            auto body = tile->newRect(0, 0, 164, 79);
            auto close = tile->newRect(83, -41, 25, 25);
            fields(*body).id = "promote";
            fields(*close).id = "closepromote";
            fields(*close).exec = ActionObject([this, tile] { game().get<gameconfig>().groupClean(tile); });
            // Both rectangles get the listener the screen handed in, so a tap goes through the
            // screen's own handling and the action stored on the close button.
            body->setTouchListener(listener);
            close->setTouchListener(listener);
            return engine::DisplayHandle(tile);
        };
    }
    int initiated = 0, versionChecks = 0, tilesBuilt = 0;
};

TEST_F(PromotionHostTest, TileComesFiveSecondsAfterOpeningBesidePlayAndItsCloseSlidesPlayBack) {
    // Shown directly instead of through open(), so that the times below count from the opening
    // itself: 4900 ms is just short of five seconds, 5600 ms leaves room for the tile to grow.
    game().get<mainscreen>().show();
    advance(4900);
    EXPECT_EQ(tilesBuilt, 0);
    EXPECT_EQ(versionChecks, 0);
    advance(700);
    EXPECT_EQ(tilesBuilt, 1);
    EXPECT_EQ(versionChecks, 1);
    EXPECT_DOUBLE_EQ(screen().playButton()->x, kScreenW / 2 + 100);
    ASSERT_EQ(controls("promote").size(), 1u);
    EXPECT_DOUBLE_EQ(controls("promote").front()->parent()->xScale, 1);

    tap(control("closepromote"));
    advance(600);
    EXPECT_TRUE(controls("promote").empty());
    EXPECT_DOUBLE_EQ(screen().playButton()->x, kScreenW / 2);
}

TEST_F(PromotionHostTest, LeavingBeforeFiveSecondsShowsNoTileAndNoVersionAlert) {
    game().get<mainscreen>().show();
    advance(1000);
    tap(*screen().playButton());
    // Nine seconds after the opening in total, well past the moment the tile would have come.
    advance(8000);
    EXPECT_EQ(tilesBuilt, 0);
    EXPECT_EQ(versionChecks, 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"choosemain"});
}

TEST_F(PromotionHostTest, FetchStartsOnlyOnlineAndNeverOverOneUnderWay) {
    AppConfig& a = app();
    a.promotions.gotpromotion = "T";
    game().get<mainscreen>().show();
    EXPECT_EQ(initiated, 0);  // offline
    // Opening the screen clears the mark set above even though no fetch can start.
    EXPECT_EQ(a.promotions.gotpromotion, "F");

    LoopbackListener listener;
    start(listener.port());
    install();
    game().get<mainscreen>().show();
    EXPECT_EQ(initiated, 1);

    // Marks a fetch as under way. Opening the screen must then start no second one and must leave
    // the "T" of gotpromotion alone.
    app().promotions.initiating = "T";
    app().promotions.gotpromotion = "T";
    game().get<mainscreen>().show();
    EXPECT_EQ(initiated, 1);
    EXPECT_EQ(app().promotions.gotpromotion, "T");
}

}  // namespace
}  // namespace wf::testing
