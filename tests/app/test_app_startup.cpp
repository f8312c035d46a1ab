// The start-up's splash timeline and key handler, on a headless game and virtual time.
#include <gtest/gtest.h>

#include <fstream>

#include "app/gameconfig.hpp"
#include "app/main.hpp"
#include "app/preloadassets.hpp"
#include "audio/keysound.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

// Makes the game and then runs its start-up, as the program's entry point does. Device options
// have to be set before start(), and stored settings must be written before the splash ends,
// because that is when the start-up opens them.
class StartUpTest : public testing::GameTest {
  protected:
    void start() {
        startGame();
        game().get<main>().start();
    }
    main& startup() { return game().get<main>(); }
    AppConfig& app() { return game().get<gameconfig>().getAppConfig(); }
    void storeSettings(const std::string& json) { std::ofstream(root_ / "docs" / "settings.json") << json; }
};

// The fade starts at 1500 ms and takes 1000 ms; the hand-over timer of 2500 ms starts when the
// fade completes, which gives 5000 ms in all.
TEST_F(StartUpTest, SplashFadesAtOneAndAHalfSecondsAndHandsOverAtFive) {
    start();
    struct Step {
        double at;
        double splashAlpha;  // < 0: the splash is gone
        bool mainscreen;
    };
    // At 2000 ms the fade is half done: 1 - 0.99 * 0.5 = 0.505. The last two rows bracket the
    // hand-over closely, with some room for the frame step.
    const Step steps[] = {
        {1000, 1.0, false}, {2000, 0.505, false}, {2600, 0.01, false}, {4980, 0.01, false}, {5010, -1, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        advance(step.at - engine().nowMs());
        if (step.splashAlpha < 0) {
            EXPECT_FALSE(startup().splashing());
        } else {
            ASSERT_TRUE(startup().splashing());
            EXPECT_NEAR(startup().splashGroup()->alpha, step.splashAlpha, 0.02);
        }
        EXPECT_EQ(screenShown("mainscreen"), step.mainscreen);
    }
}

// Calls the handler directly, so its return value can be checked as well as the dialog's state.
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

// The hand-over neither waits for the exit dialog nor closes it, so the main screen opens while
// the dialog is still up.
TEST_F(StartUpTest, SplashEndsOnTimeUnderAnOpenDialogAndRemovesItsHandler) {
    start();
    advance(300);
    key("back");
    ASSERT_TRUE(screenShown("exitdialog"));
    // Runs to 10 ms past the hand-over, whatever time the key press left on the clock.
    advance(5000 - engine().nowMs() + 10);
    EXPECT_FALSE(startup().splashing());
    EXPECT_TRUE(screenShown("mainscreen"));
    EXPECT_TRUE(screenShown("exitdialog"));
    // The main screen's own handler routes the key now: back closes the dialog.
    key("back");
    EXPECT_FALSE(screenShown("exitdialog"));
    EXPECT_FALSE(app().modaled);
}

// The settings are opened just before the music starts, so the stored "off" is already known, yet
// channel 1 plays at its normal 0.8. The silence comes from the master volume of 0 alone.
TEST_F(StartUpTest, MusicStartsWhateverTheStoredMusicStateAndSoundOffSilencesAll) {
    storeSettings(R"({"soundstate":"off","musicstate":"off","bannerstate":"on","hintstate":"on"})");
    start();
    advance(5100);
    EXPECT_EQ(app().musicstate, "off");
    EXPECT_EQ(app().soundstate, "off");
    EXPECT_FLOAT_EQ(platform().audio().volume(1), 0.8f);
    EXPECT_TRUE(platform().audio().isChannelActive(1));
    EXPECT_FLOAT_EQ(platform().audio().masterVolume(), 0.0f);
}

// The device model is set before start() because the start-up reads it from the platform and
// lowers the channel budget to 5 before anything asks for the sound manager.
TEST_F(StartUpTest, LimitedDeviceHasItsBudgetBeforeTheSoundsLoad) {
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

// Counterpart to the limited device: start() leaves the budget alone unless nosfx() holds, so the
// default of 20 stays.
TEST_F(StartUpTest, DesktopKeepsTheFullBudget) {
    start();
    EXPECT_EQ(app().maxchannels, 20);
    EXPECT_EQ(engine().fps(), 60);
    EXPECT_FALSE(app().device.empty());
}

// Looks at the group after the hand-over, when the splash has been cleaned away. The preloaded
// pictures must still hang on the stage, nearly transparent and loaded.
TEST_F(StartUpTest, PreloadGroupStaysForTheWholeRun) {
    start();
    advance(5100);
    const engine::Group* group = game().get<preloadassets>().group();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->numChildren(), 78);
    EXPECT_DOUBLE_EQ(group->alpha, 0.01);
    EXPECT_EQ(group->parent(), &engine().stage());
    for (const auto& child : group->children()) {
        // The cast also proves that the group holds nothing but images.
        const auto* image = dynamic_cast<const engine::Image*>(child.get());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->loaded()) << image->path();
    }
}

}  // namespace
}  // namespace wf
