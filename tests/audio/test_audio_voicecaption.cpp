// Voice lines on a headless platform: which line a group gives at a given clock second, the reseed that makes
// later draws depend on that second alone, channel 2, and the caption banner's swing on virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "audio/voicecaption.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "fakeport.hpp"

namespace wf {
namespace {

namespace fs = std::filesystem;
using test::FakePort;

// Runs the voice lines of a Game on a headless platform, with a FakePort recording what would be
// heard and the engine's stage holding the caption banners. A say() call leaves two traces that
// the tests read back: a play on the voice channel, found by lastVoice(), and a five-part group on
// the stage, found by banners(). The line, the plate's colour and the first angle follow from the
// clock second, so tests that compare or vary lines call nextSecond() first. Banner movement is
// followed by advancing the engine in milliseconds.
class Voices : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::mt19937 names(std::random_device{}());
        root_ = fs::temp_directory_path() / ("wf-voices-" + std::to_string(names()));
        fs::create_directories(root_ / "res");
        fs::create_directories(root_ / "docs");
        engine::PlatformOptions options;
        options.headless = true;
        options.resources = root_ / "res";
        options.documents = root_ / "docs";
        platform_ = engine::Platform::create(options);
        // A fatal check, because the next line dereferences the platform.
        ASSERT_TRUE(platform_);
        game_ = std::make_unique<Game>(*platform_);
        auto port = std::make_unique<FakePort>();
        port_ = port.get();
        game_->get<keysound>().attachPort(std::move(port));
        game_->get<keysound>().preloadDefaults();
        // The port must be attached and the manager's clips loaded before this. The table test
        // expects the 22 voice files at the very end of the port's load list.
        voices().preload();
    }
    void TearDown() override {
        // The game was built on *platform_ and its banners sit on that platform's stage, so it has
        // to go before the platform does.
        game_.reset();
        platform_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    voicecaption& voices() { return game_->get<voicecaption>(); }
    engine::Engine& engine() { return platform_->engine(); }
    // Moves the clock to the start of the next whole second, so a test knows which second its calls fall in.
    void nextSecond() {
        // Frames run until the second changes, which leaves nearly a whole second for the calls
        // that follow. Starting at an arbitrary moment could split two say() calls across a
        // boundary and give them different seeds.
        const auto second = engine().wallSeconds();
        while (engine().wallSeconds() == second)
            engine().runFrame();
    }
    const FakePort::Play& lastVoice() const {
        // Searches from the newest play backwards, since effects and music share the list. The
        // result refers into that list, so a test copies the clip before it calls say() again.
        for (auto it = port_->plays.rbegin(); it != port_->plays.rend(); ++it) {
            if (it->channel == keysound::kVoiceChannel) return *it;
        }
        throw std::logic_error("no voice line played");
    }
    // The banners on screen: groups whose last child is a text.
    std::vector<engine::Group*> banners() {
        std::vector<engine::Group*> found;
        engine::Group& stage = engine().stage();
        // Children are numbered from 1 and listed in stage order, so back() of the result is the
        // latest banner. The raw pointers hold just as long as the banners stay on the stage.
        for (int i = 1; i <= stage.numChildren(); ++i) {
            auto group = stage.child(i).as<engine::Group>();
            if (!group || group->numChildren() != 5) continue;
            if (group->child(5).as<engine::Text>()) found.push_back(group.get());
        }
        return found;
    }
    static std::string caption(engine::Group* banner) { return banner->child(5).as<engine::Text>()->text(); }

    fs::path root_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<Game> game_;
    FakePort* port_ = nullptr;
};

TEST_F(Voices, TheTableHoldsFiveGroupsOfTwentyTwoLines) {
    std::vector<std::pair<std::string, std::size_t>> sizes;
    std::size_t lines = 0;
    for (const auto& group : voices().table()) {
        sizes.emplace_back(group.name, group.lines.size());
        lines += group.lines.size();
    }
    // 1 + 3 + 5 + 9 + 4 makes the 22 lines. The order of the groups counts as well, because files
    // are loaded in table order.
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, std::size_t>>{
                         {"reshuffle", 1}, {"intro", 3}, {"one", 5}, {"two", 9}, {"outtro", 4}}));
    EXPECT_EQ(lines, 22u);
    // Loaded after the sound manager's clips, in table order, from voices/.
    ASSERT_GE(port_->loaded.size(), 22u);
    const auto firstVoice = port_->loaded.end() - 22;
    EXPECT_EQ(fs::path(*firstVoice).filename(), "reshuffle.mp3");
    EXPECT_EQ(fs::path(*firstVoice).parent_path(), root_ / "res" / "voices");
    EXPECT_EQ(fs::path(port_->loaded.back()).filename(), "happyhal.mp3");
}

TEST_F(Voices, TheReshuffleLineIsAlwaysTheSame) {
    for (int i = 0; i < 3; ++i) {
        voices().say("reshuffle");
        EXPECT_EQ(lastVoice().clip, "reshuffle");
        ASSERT_FALSE(banners().empty());
        EXPECT_EQ(caption(banners().back()), "Reshuffling");
        // Longer than a banner's 1,000 ms, so each round sees its own banner and not the one
        // before.
        engine().advance(1100);
    }
}

TEST_F(Voices, ALineStopsTheLastOneAndPlaysOnChannelTwoOutsideTheBudget) {
    voices().say("intro");
    // Taken between the two lines, so the stop that is checked must come from the second say() and
    // not from the first.
    const std::size_t stopsBefore = port_->stops.size();
    voices().say("intro");
    ASSERT_GT(port_->stops.size(), stopsBefore);
    EXPECT_EQ(port_->stops.back(), keysound::kVoiceChannel);
    EXPECT_EQ(port_->volumes[keysound::kVoiceChannel], 0.8f);
    const FakePort::Play& play = lastVoice();
    EXPECT_EQ(play.loops, 0);
    EXPECT_FALSE(play.pitch) << "voices keep their pitch";
    // No completion callback goes with a line, matching the effect count of 0 below: a voice takes
    // no place in the budget.
    EXPECT_EQ(play.onComplete, nullptr);
    EXPECT_EQ(game_->get<gameconfig>().getAppConfig().numchannels, 0);
}

TEST_F(Voices, OneClockSecondGivesOneLineOneColourAndOneFirstAngle) {
    nextSecond();
    voices().say("one");
    const std::string clip = lastVoice().clip;
    // Draws from the game's shared generator right after the line. Getting the same number after
    // the second line shows that say() put the generator back into the same state.
    const int afterFirst = game_->random().random(1000000);
    game_->random().random(7);  // other draws in between change nothing once the next line reseeds
    voices().say("one");
    EXPECT_EQ(lastVoice().clip, clip);
    EXPECT_EQ(game_->random().random(1000000), afterFirst)
        << "what follows a line depends on its second alone";

    auto shown = banners();
    // No frame has run since the two lines, so both banners are still there at their first angle
    // and can be compared exactly.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(caption(shown[0]), caption(shown[1]));
    EXPECT_EQ(shown[0]->rotation, shown[1]->rotation);
    const auto plate0 = shown[0]->child(1).as<engine::RoundedRect>();
    const auto plate1 = shown[1]->child(1).as<engine::RoundedRect>();
    EXPECT_EQ(plate0->fill, plate1->fill);
}

TEST_F(Voices, EveryLineOfAGroupComesUpOverManySeconds) {
    std::set<std::string> heard;
    for (int second = 0; second < 60; ++second) {
        // Without a new second in each round, the reseed would give the same line all 60 times.
        nextSecond();
        voices().say("two");
        heard.insert(lastVoice().clip);
    }
    EXPECT_EQ(heard.size(), 9u);
}

TEST_F(Voices, TheBannerSwingsDownSwaysAndLeaves) {
    voices().say("outtro");
    auto shown = banners();
    ASSERT_EQ(shown.size(), 1u);
    engine::Group* banner = shown[0];
    // The raw pointer is useless once the banner is removed, whereas the handle can still be asked
    // whether its object exists.
    const engine::DisplayHandle handle = banner->handle();

    EXPECT_DOUBLE_EQ(banner->x, 160);
    EXPECT_DOUBLE_EQ(banner->y, -50);
    EXPECT_GE(banner->rotation, -9);
    EXPECT_LE(banner->rotation, 9);
    const auto plate = banner->child(1).as<engine::RoundedRect>();
    for (float c : {plate->fill.r, plate->fill.g, plate->fill.b}) {
        EXPECT_GE(c * 255, 50 - 1e-3);
        EXPECT_LE(c * 255, 150 + 1e-3);
        // Each colour part is a whole number from 50 to 150 divided by 255, so multiplying by 255
        // must give a whole number again.
        EXPECT_NEAR(c * 255, std::round(c * 255), 1e-3);
    }
    EXPECT_FLOAT_EQ(plate->fill.a, 0.8f);
    EXPECT_DOUBLE_EQ(plate->strokeWidth, 3);
    const auto text = banner->child(5).as<engine::Text>();
    EXPECT_EQ(text->face(), game_->get<gameconfig>().getfont()[3]);
    EXPECT_DOUBLE_EQ(text->size(), 30);

    // The banner drops from -50 to 240 in the first 300 ms and has risen to 230 by 800 ms. It
    // still exists at 900 ms and is gone at 1,000.
    engine().advance(300);
    EXPECT_DOUBLE_EQ(banner->y, 240);
    engine().advance(500);
    EXPECT_DOUBLE_EQ(banner->y, 230);
    EXPECT_GE(banner->rotation, -9);
    EXPECT_LE(banner->rotation, 9);
    engine().advance(100);
    EXPECT_TRUE(handle.valid());
    engine().advance(100);
    EXPECT_FALSE(handle.valid()) << "gone after 1,000 ms, whatever the line's length";
}

TEST_F(Voices, QuickLinesShowTheirBannersSideBySide) {
    voices().say("intro");
    engine().advance(400);
    voices().say("two");
    EXPECT_EQ(banners().size(), 2u);
    // The first banner began at 0 ms and the second at 400. At 1,050 the first is past its 1,000
    // ms, while the second lasts until 1,400 and has gone by the last check at 1,450.
    engine().advance(650);
    EXPECT_EQ(banners().size(), 1u) << "the first has left; the second goes on";
    engine().advance(400);
    EXPECT_TRUE(banners().empty());
}

TEST_F(Voices, WithTheSoundOffTheBannerStillShows) {
    // Muting takes the master volume to 0 but does not keep say() from building the caption.
    game_->get<keysound>().mute();
    voices().say("intro");
    EXPECT_EQ(port_->master, 0.0f);
    EXPECT_EQ(banners().size(), 1u);
}

TEST_F(Voices, AnUnknownGroupIsLoggedOnceAndDoesNothing) {
    std::vector<std::string> log;
    auto previous = engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    // Preloading has already happened, so the test compares the number of plays before and after
    // instead of expecting none.
    const std::size_t plays = port_->plays.size();
    voices().say("three");
    voices().say("three");
    engine::setLogSink(previous);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(port_->plays.size(), plays);
    EXPECT_TRUE(banners().empty());
}

TEST_F(Voices, AGameGoneWhileItsBannerMovesLeavesTheDisplaySafe) {
    voices().say("intro");
    // The last child of the stage is the newest, which is the banner just shown.
    const engine::DisplayHandle banner = engine().stage().child(engine().stage().numChildren());
    game_.reset();
    EXPECT_FALSE(banner.valid());
    // Runs past the banner's 1,000 ms, so that a movement or removal step still pending for it
    // would come due now that the game is gone. TearDown() then resets an already empty game_,
    // which does nothing.
    engine().advance(1200);
}

}  // namespace
}  // namespace wf
