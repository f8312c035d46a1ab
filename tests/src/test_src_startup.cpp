// The start-up's splash timeline and key handler, its sound budget and the preload group it keeps through
// every later screen change, on a headless game and virtual time.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/gameconfig.hpp"
#include "app/objectfields.hpp"
#include "app/preloadassets.hpp"
#include "audio/keysound.hpp"
#include "legacy/oldlevels.hpp"
#include "level/level.hpp"
#include "src/startup.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

// Drives a started game through virtual time and injected touches, then finds controls by walking
// the display tree. A test sets its options and stored settings first, then calls start(), which
// makes the game and runs the start-up; the lookups after that read whatever is on screen at the
// moment of the call.
class StartUpTest : public testing::GameTest {
  protected:
    void start() {
        startGame();
        game().get<main>().start();
    }
    main& startup() { return game().get<main>(); }
    AppConfig& app() { return game().get<gameconfig>().getAppConfig(); }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // Call it before start(), so that the start-up finds the settings in place.
    void storeSettings(const std::string& json) { std::ofstream(root_ / "docs" / "settings.json") << json; }

    void tapAt(double x, double y) {
        // Press and release each get a frame of their own, so the game handles the press before
        // the release arrives.
        for (const auto phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
            engine().injectTouch(phase, x, y);
            engine().runFrame();
        }
    }
    void tap(const engine::DisplayObject& object) {
        // The centre is worked out before the first frame runs, as the press or release may remove
        // the object. Bounds of 100 to 140 across give x = 120.
        const engine::Bounds b = object.contentBounds();
        tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Controls on screen taking touches whose field `id` or `type` is `name`, in drawing order.
    std::vector<const engine::DisplayObject*> controls(const std::string& name) {
        std::vector<const engine::DisplayObject*> found;
        // The lambda is handed to itself as `self` because it cannot name itself inside its own
        // initializer. The explicit void return type is needed for the recursive call to compile.
        auto walk = [&](auto&& self, const engine::Group& group) -> void {
            for (const auto& child : group.children()) {
                const ObjectFields* f = findFields(*child);
                // Objects without fields are skipped before the fields are read. A control hidden
                // by a parent group does not count, so one left on a hidden screen is not found.
                if (f && (f->id == name || f->type == name) && child->hasTouchListener() &&
                    child->visibleInTree())
                    found.push_back(child.get());
                // Groups are entered even when they do not match themselves, since a control may
                // sit inside a plain group. A parent is pushed before its children.
                if (const auto* inner = dynamic_cast<const engine::Group*>(child.get())) self(self, *inner);
            }
        };
        walk(walk, engine().stage());
        // The overlay is walked after the stage, so its controls come last in the list.
        walk(walk, engine().overlay());
        return found;
    }
    // The one control of that name; throws when there is none or several.
    const engine::DisplayObject& control(const std::string& name) {
        const auto found = controls(name);
        if (found.size() != 1)
            throw std::runtime_error(name + ": " + std::to_string(found.size()) + " controls");
        return *found.front();
    }
    const engine::DisplayObject& levelTile(int level) {
        // findFields needs no null check here: controls() returns objects that have fields. The
        // tile shares its type or id "level" with other controls, so the number in its id decides.
        for (const auto* tile : controls("level"))
            if (findFields(*tile)->id == std::to_string(level)) return *tile;
        throw std::runtime_error("no tile for level " + std::to_string(level));
    }
};

TEST_F(StartUpTest, SplashFadesAtOneAndAHalfSecondsAndHandsOverAtFive) {
    start();
    struct Step {
        double at;
        double splashAlpha;  // < 0: the splash is gone
        bool mainscreen;
    };
    // The values fit a linear fade from 1 to 0.01 between 1500 and 2500 ms: halfway, at 2000, it
    // is (1 + 0.01) / 2 = 0.505. The last two rows bracket the hand-over at 5000.
    const Step steps[] = {
        {1000, 1.0, false}, {2000, 0.505, false}, {2600, 0.01, false}, {4980, 0.01, false}, {5010, -1, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        // Step times are absolute while advance() takes a duration, so time already spent in
        // start() is subtracted and does not shift the later steps.
        advance(step.at - engine().nowMs());
        if (step.splashAlpha < 0) {
            EXPECT_FALSE(startup().splashing());
        } else {
            // Asserted rather than expected, because the next line dereferences the splash group.
            ASSERT_TRUE(startup().splashing());
            // The fade loses 0.99 in a second, so 0.02 allows about 20 ms, a little more than one
            // frame at 60 fps.
            EXPECT_NEAR(startup().splashGroup()->alpha, step.splashAlpha, 0.02);
        }
        EXPECT_EQ(screenShown("mainscreen"), step.mainscreen);
    }
}

TEST_F(StartUpTest, KeyHandlerTakesOnlyTheReleaseOfBackAndMenu) {
    start();
    struct Case {
        const char* name;
        const char* phase;
        bool handled;
        bool dialogAfter;
    };
    // Each row runs after the previous one, so the dialog opens, closes and opens again.
    const Case cases[] = {
        {"back", "down", false, false}, {"down", "up", false, false},  {"a", "up", false, false},
        {"back", "up", true, true},     {"menu", "down", false, true}, {"menu", "up", true, false},
        {"menu", "up", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.phase);
        EXPECT_EQ(startup().onKey({c.name, c.phase}), c.handled);
        EXPECT_EQ(app().modaled, c.dialogAfter);
        EXPECT_EQ(app().modaledwindow, c.dialogAfter ? "exitbox" : "");
    }
}

TEST_F(StartUpTest, SplashEndsOnTimeUnderAnOpenDialogAndRemovesItsHandler) {
    start();
    advance(300);
    key("back");
    ASSERT_TRUE(screenShown("exitdialog"));
    // Runs to 5010 ms whatever the clock shows now, just past the hand-over, so a dialog that held
    // up the splash timer would fail the next check.
    advance(5000 - engine().nowMs() + 10);
    EXPECT_FALSE(startup().splashing());
    EXPECT_TRUE(screenShown("mainscreen"));
    EXPECT_TRUE(screenShown("exitdialog"));
    // The main screen's own handler routes the key now: back closes the dialog.
    key("back");
    EXPECT_FALSE(screenShown("exitdialog"));
    EXPECT_FALSE(app().modaled);
}

TEST_F(StartUpTest, MusicStartsWhateverTheStoredMusicStateAndSoundOffSilencesAll) {
    storeSettings(R"({"soundstate":"off","musicstate":"off","bannerstate":"on","hintstate":"on"})");
    start();
    advance(5100);
    EXPECT_EQ(app().musicstate, "off");
    EXPECT_EQ(app().soundstate, "off");
    // Channel 1 plays at its normal 0.8 although the stored music state is off; the silence comes
    // from the master volume of 0 checked below.
    EXPECT_FLOAT_EQ(platform().audio().volume(1), 0.8f);
    EXPECT_TRUE(platform().audio().isChannelActive(1));
    EXPECT_FLOAT_EQ(platform().audio().masterVolume(), 0.0f);
}

TEST_F(StartUpTest, LimitedDeviceHasItsBudgetBeforeTheSoundsLoad) {
    // Must be set before start(), because the device's limits are settled during the start-up.
    options.deviceModel = "BNRV200";
    start();
    EXPECT_EQ(app().device, "BNRV200");
    EXPECT_EQ(app().maxchannels, 5);
    EXPECT_EQ(engine().fps(), 30);
    EXPECT_TRUE(game().get<gameconfig>().nosfx());
    // The sound manager, made while the start-up loads the sounds, saw the limited device already: it chose
    // the limited device's track and no pitch.
    const keysound& sound = game().get<keysound>();
    EXPECT_FALSE(sound.pitchAllowed());
    EXPECT_STREQ(sound.ambientTrack(), "ambience2");
}

TEST_F(StartUpTest, DesktopKeepsTheFullBudget) {
    start();
    // The counterpart of the limited device's 5 channels and 30 fps.
    EXPECT_EQ(app().maxchannels, 20);
    EXPECT_EQ(engine().fps(), 60);
    EXPECT_FALSE(app().device.empty());
}

TEST_F(StartUpTest, PreloadGroupStaysForTheWholeRun) {
    start();
    const preloadassets& preload = game().get<preloadassets>();
    // Each step leaves one screen for another as a player would; the group is looked at after every one.
    struct Step {
        const char* name;
        std::function<void()> run;
        const char* shown;  // the screen the step ends on
    };
    const Step steps[] = {
        {"the splash ends", [&] { advance(5100); }, "mainscreen"},
        {"Play, then the first mode",
         [&] {
             tapAt(160, 315);
             advance(1100);
             // The first match in drawing order stands for the first mode; at() throws if the
             // chooser is not up, which fails the test.
             tap(*controls("levelchoose").at(0));
             advance(700);
         },
         "levelchoose"},
        {"level 1 from its tile, played a while",
         [&] {
             tap(levelTile(1));
             advance(1000);
             tap(control("objective_close"));
             advance(4000);
         },
         "level"},
        {"restarted from the options panel",
         [&] {
             key("back");
             advance(1000);
             tap(control("restart"));
             advance(2000);
             // The objective was closed in the step before, so its close button showing again
             // proves a fresh start.
             EXPECT_EQ(controls("objective_close").size(), 1u) << "the level started again";
         },
         "level"},
        {"left for the main screen: the level torn down",
         [&] {
             key("back");
             advance(1000);
             tap(control("home"));
             advance(1500);
             EXPECT_EQ(game().get<level>().getlevelstatus().status, "");
         },
         "mainscreen"},
        {"a level again, left for the mode chooser",
         [&] {
             tapAt(160, 315);
             advance(1100);
             tap(*controls("levelchoose").at(0));
             advance(700);
             tap(levelTile(1));
             advance(1000);
             key("back");
             advance(1000);
             tap(control("level"));
             advance(1500);
         },
         "choosemain"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // A failed assertion ends the test, as each later step taps controls on the screen this
        // one should have reached.
        ASSERT_TRUE(screenShown(step.shown));
        // Fetched anew after each step, so a group removed or replaced by a screen change is
        // noticed instead of a stale pointer being read.
        const engine::Group* group = preload.group();
        ASSERT_NE(group, nullptr) << "the group was removed";
        EXPECT_EQ(group->numChildren(), 78);
        EXPECT_DOUBLE_EQ(group->alpha, 0.01);
        EXPECT_EQ(group->parent(), &engine().stage());
        for (const auto& child : group->children()) {
            const auto* image = dynamic_cast<const engine::Image*>(child.get());
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(image->loaded()) << image->path();
        }
    }
}

class OldLevelTablesInAGame : public testing::GameTest {};

TEST_F(OldLevelTablesInAGame, TheGameNeverOpensThem) {
    startGame();
    game().get<main>().start();
    advance(6000);  // past the splash, on the main screen
    // These checks come before the get() calls below: find() reports a table that was not made
    // with null, while get() hands one out on request.
    EXPECT_EQ(game().find<levels_Copy_2>(), nullptr);
    EXPECT_EQ(game().find<levels_Copy>(), nullptr);
    EXPECT_EQ(game().find<levels_orig>(), nullptr);
    // Asked for by name, each is there with its own records.
    EXPECT_EQ(game().get<levels_orig>().name(), "levels_orig");
    EXPECT_EQ(game().get<levels_Copy_2>().name(), "levels - Copy (2)");
    EXPECT_EQ(game().get<levels_Copy>().at(1)->blackhole.size(), 32u);
    // Levels are numbered from 1, so 0 gives null instead of a record.
    EXPECT_EQ(game().get<levels_Copy>().at(0), nullptr);
}

}  // namespace
}  // namespace wf
