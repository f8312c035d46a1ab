// The sound manager against a recording mixer: the channel budget, the pitch rules on both kinds of device,
// the climbing match sound, the music channel and the four switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "engine/core/log.hpp"
#include "fakeport.hpp"

namespace wf {
namespace {

namespace fs = std::filesystem;
using test::FakePort;

// Drives a Game and its sound manager with a FakePort in the mixer's place, which records the
// plays, stops, volumes and loads it is asked for. Apart from the last test, each gets its game
// from start(), calls operations on the manager and reads the port's records back. The count of
// sounding effects lives in the game's AppConfig, so tests compare numchannels with the recorded
// plays, and ending a play through the port brings that count down. kEffectOps and expectedPitch()
// form the table that the first test walks on both devices.
constexpr const char* kLimited = "BNRV200";

// Each test has its own res and docs folders. Several start() calls within one test share them, so
// a setting saved by one game is still on disk for the next.
class SoundManager : public ::testing::Test {
  protected:
    void SetUp() override {
        // Seeded once per process and stepped on for each test, so that test processes running
        // side by side are unlikely to pick the same folder and delete each other's files in
        // TearDown().
        static std::mt19937 names(std::random_device{}());
        root_ = fs::temp_directory_path() / ("wf-keysound-" + std::to_string(names()));
        fs::create_directories(root_ / "res");
        fs::create_directories(root_ / "docs");
        // All four switches begin as on. A test that needs another stored state writes
        // docs/settings.json, whose values win over these when openSettings() runs. The temporary
        // stream closes at the end of the statement, so the file is complete before a game reads
        // it.
        std::ofstream(root_ / "res" / "settings.json")
            << R"({"soundstate": "on", "musicstate": "on", "bannerstate": "on", "hintstate": "on"})";
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed removal through ec instead of throwing,
        // so a leftover file does not fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A fresh game on the given device with the manager loaded, as the start-up leaves it.
    keysound& start(const std::string& device = "", int channels = 32) {
        // Replacing game_ destroys the previous game along with the port its manager owned, so
        // port_ and references taken from an earlier start() must not be used after this line
        // until they are set again.
        game_ = std::make_unique<Game>(GamePaths{root_ / "res", root_ / "docs"});
        auto& config = game_->get<gameconfig>();
        // The device has to be set before nosfx() is asked and before preloadDefaults(), which
        // picks the ambient track by device.
        config.getAppConfig().device = device;
        if (config.nosfx()) config.getAppConfig().maxchannels = 5;
        auto owned = std::make_unique<FakePort>(channels);
        // The raw pointer is taken before the move, because owned is empty afterwards.
        port_ = owned.get();
        auto& sound = game_->get<keysound>();
        sound.attachPort(std::move(owned));
        // Preloading comes after the port is attached, since its load and reserve requests are
        // among the things the port records.
        sound.preloadDefaults();
        return sound;
    }
    // Returns a reference into the current game, not a copy: a test that writes numchannels or
    // maxchannels changes the numbers the sound manager works with.
    AppConfig& app() { return game_->get<gameconfig>().getAppConfig(); }
    // Reads the file back from docs rather than asking the game, so a switch that changed in
    // memory but was not saved is caught.
    std::string storedSetting(const char* key) {
        std::ifstream in(root_ / "docs" / "settings.json");
        return engine::Json::parse(std::string{std::istreambuf_iterator<char>(in), {}})[key]
            .get<std::string>();
    }

    fs::path root_;
    std::unique_ptr<Game> game_;
    // Borrowed: the sound manager of game_ owns the port, and the pointer is replaced at each
    // start().
    FakePort* port_ = nullptr;
};

using Op = void (keysound::*)();
// One row of the effect table. The clip is compared as a prefix, so "ghost" accepts both ghost1
// and ghost2, and it can differ from the operation's name, as with straightflush and "flush".
struct EffectCase {
    const char* name;
    Op op;
    const char* clip;  // the clip it plays (for the two that choose: one of their clips)
};

// Every effect of the game by its operation, with the clip it is heard as.
const EffectCase kEffectOps[] = {
    {"select", &keysound::select, "select"},
    {"plank", &keysound::plank, "plank"},
    {"gameover", &keysound::gameover, "gameover"},
    {"bonus", &keysound::bonus, "bonus"},
    {"coin", &keysound::coin, "coin"},
    {"chaching", &keysound::chaching, "chaching"},
    {"levelintro", &keysound::levelintro, "levelintro"},
    {"swap", &keysound::swap, "swap"},
    {"jelly", &keysound::jelly, "jelly"},
    {"wrapper", &keysound::wrapper, "wrapper"},
    {"straightflush", &keysound::straightflush, "flush"},
    {"vacuum", &keysound::vacuum, "vacuum"},
    {"drop", &keysound::drop, "drop"},
    {"newpowerup", &keysound::newpowerup, "newpowerup"},
    {"tesla", &keysound::tesla, "tesla"},
    {"swarm", &keysound::swarm, "swarm"},
    {"winding", &keysound::winding, "winding"},
    {"eggup", &keysound::eggup, "eggup"},
    {"rose", &keysound::rose, "rose"},
    {"pop", &keysound::pop, "pop"},
    {"ghost", &keysound::ghost, "ghost"},
    {"tesla2", &keysound::tesla2, "tesla2"},
    {"netout", &keysound::netout, "netout2"},
    {"parrotin", &keysound::parrotin, "parrotin"},
    {"parrotfly", &keysound::parrotfly, "parrotfly"},
    {"endlevel", &keysound::endlevel, "endlevel"},
    {"match", &keysound::match, "match"},
    {"obstacle", &keysound::obstacle, "obstacle"},
    {"crack", &keysound::crack, "crack"},
    {"staticoff", &keysound::staticoff, "staticoff"},
    {"timebeat", &keysound::timebeat, "timebeat"},
    {"bell", &keysound::bell, "bell"},
    {"steam", &keysound::steam, "steam"},
    {"checked", &keysound::checked, "checked"},
    {"scrape", &keysound::scrape, "scrape"},
    {"scrapeturn", &keysound::scrapeturn, "scrapeturn"},
    {"pestland", &keysound::pestland, "pestland"},
    {"key", &keysound::key, "key"},
    {"biteapple", &keysound::biteapple, "biteapple"},
    {"heartbeat", &keysound::heartbeat, "heartbeat"},
    {"freeze", &keysound::freeze, "freeze"},
    {"fastfreeze", &keysound::fastfreeze, "fastfreeze"},
    {"crushice", &keysound::crushice, "crushice"},
    {"batflap", &keysound::batflap, "batflap"},
    {"brick", &keysound::brick, "brick"},
    {"broom", &keysound::broom, "broom"},
    {"catscream", &keysound::catscream, "catscream"},
    {"snarl", &keysound::snarl, "snarl"},
    {"howl", &keysound::howl, "howl"},
    {"draculaout", &keysound::draculaout, "draculaout"},
    {"meow", &keysound::meow, "meow"},
    {"drums", &keysound::drums, "drums"},
    {"hoho", &keysound::hoho, "hoho"},
};

// None means the play carries no pitch at all, while One means a pitch was set and equals 1. The
// tests keep the two apart. Random and High are ranges of whole steps of 1/180.
enum class Pitch { Random, High, One, None };

// The pitch each effect gets, where pitch is allowed and on the limited device.
Pitch expectedPitch(const std::string& name, bool limited) {
    // These vary where pitch is allowed and get no pitch on the limited device. So select is
    // Random on the ordinary device and None on the limited one.
    static const std::set<std::string> randomWhenAllowed = {
        "select",  "plank",   "gameover",      "bonus",  "coin",  "chaching",   "levelintro", "swap",
        "jelly",   "wrapper", "straightflush", "vacuum", "drop",  "newpowerup", "tesla",      "swarm",
        "winding", "eggup",   "rose",          "pop",    "ghost", "drums"};
    // These go the other way round: freeze plays at exactly 1 on the ordinary device and at a
    // random pitch on the limited one.
    static const std::set<std::string> reversedOnLimited = {"freeze", "fastfreeze", "crushice",  "batflap",
                                                            "brick",  "broom",      "catscream", "snarl",
                                                            "howl",   "draculaout", "meow"};
    // These carry no pitch on either device, which is why they are looked up before the device is
    // considered.
    static const std::set<std::string> never = {"key", "biteapple", "heartbeat"};
    if (never.count(name)) return Pitch::None;
    if (limited) return reversedOnLimited.count(name) ? Pitch::Random : Pitch::None;
    if (name == "tesla2") return Pitch::High;
    // Whatever is in none of the sets, such as bell, falls through to One here and to None on the
    // limited device. A new effect left out of the sets is therefore expected to follow that rule.
    return randomWhenAllowed.count(name) ? Pitch::Random : Pitch::One;
}

TEST_F(SoundManager, EveryEffectPlaysItsClipUnderItsPitchRuleOnBothDevices) {
    // Guards the table's length: adding or removing a row means changing this number too, so an
    // effect cannot drop out of the table unnoticed.
    EXPECT_EQ(std::size(kEffectOps), 53u);
    for (const char* device : {"", kLimited}) {
        const bool limited = std::string(device) == kLimited;
        for (const auto& c : kEffectOps) {
            SCOPED_TRACE(std::string(c.name) + (limited ? " on the limited device" : ""));
            keysound& sound = start(device);
            // Enough draws that a random rule shows itself even when a single draw lands on 1.
            for (int i = 0; i < 6; ++i) {
                (sound.*c.op)();
                // Ending each play before the next frees its channel and its place in the budget,
                // so all six requests must be heard even with the limited device's cap of 5.
                port_->endAll();
            }
            ASSERT_EQ(port_->plays.size(), 6u);
            const bool owl = std::string(c.name) == "parrotfly";
            std::set<float> pitches;
            for (const auto& play : port_->plays) {
                // rfind from position 0 can match only at the start of the string, which makes
                // this a prefix test.
                EXPECT_EQ(play.clip.rfind(c.clip, 0), 0u) << play.clip;
                EXPECT_EQ(play.loops, 0);
                if (owl) {
                    EXPECT_EQ(play.channel, keysound::kOwlChannel);
                } else {
                    // Ordinary effects have to stay off the three reserved channels, so the first
                    // one they may use is 4.
                    EXPECT_GT(play.channel, 3);
                }
                // The completion callback is what lowers the count when a play ends. The owl's
                // flight is not counted when it starts, so a callback there would take the count
                // one too low.
                EXPECT_EQ(play.onComplete == nullptr, owl) << "only the owl's flight goes uncounted";
                if (play.pitch) pitches.insert(*play.pitch);
            }
            switch (expectedPitch(c.name, limited)) {
                case Pitch::None:
                    EXPECT_TRUE(pitches.empty());
                    break;
                case Pitch::One:
                    EXPECT_EQ(pitches, std::set<float>{1.0f});
                    EXPECT_TRUE(std::all_of(port_->plays.begin(), port_->plays.end(),
                                            [](auto& p) { return p.pitch; }));
                    break;
                case Pitch::Random:
                case Pitch::High: {
                    const bool high = expectedPitch(c.name, limited) == Pitch::High;
                    EXPECT_TRUE(std::all_of(port_->plays.begin(), port_->plays.end(),
                                            [](auto& p) { return p.pitch; }));
                    // Each range holds 160 steps, so if they are equally likely, six equal draws
                    // come up about once in 160 to the fifth power, roughly 10^11 runs.
                    EXPECT_GT(pitches.size(), 1u) << "a random pitch varies";
                    for (float p : pitches) {
                        EXPECT_GE(p, (high ? 201.0f : 101.0f) / 180.0f - 1e-6f);
                        EXPECT_LE(p, (high ? 360.0f : 260.0f) / 180.0f + 1e-6f);
                        // Pitches are whole numbers divided by 180. A draw of 101 gives 0.5611,
                        // and multiplying by 180 must land on 101 again, with a small tolerance
                        // for float rounding.
                        const float steps = p * 180.0f;
                        EXPECT_NEAR(steps, std::round(steps), 1e-3);
                    }
                    break;
                }
            }
        }
    }
}

TEST_F(SoundManager, RandomPitchesCoverTheirWholeRange) {
    keysound& sound = start();
    // The lows start above and the highs below any legal pitch, so the first play replaces them.
    // The second pair belongs to tesla2, whose range is 201 to 360 steps.
    float low = 10, high = 0, lowHigh = 10, highHigh = 0;
    // With 160 equally likely steps, the chance that 4000 draws miss one given end value is
    // (159/160)^4000, about 10^-11, so the exact comparisons below can be relied on.
    for (int i = 0; i < 4000; ++i) {
        sound.select();
        sound.tesla2();
        port_->endAll();
    }
    for (const auto& play : port_->plays) {
        if (play.clip == "select")
            low = std::min(low, *play.pitch), high = std::max(high, *play.pitch);
        else
            lowHigh = std::min(lowHigh, *play.pitch), highHigh = std::max(highHigh, *play.pitch);
    }
    EXPECT_FLOAT_EQ(low, 101.0f / 180.0f);
    EXPECT_FLOAT_EQ(high, 260.0f / 180.0f);
    EXPECT_FLOAT_EQ(lowHigh, 201.0f / 180.0f);
    EXPECT_FLOAT_EQ(highHigh, 2.0f);
}

TEST_F(SoundManager, TheBudgetLetsOneMoreEffectThanTheCapSound) {
    struct Case {
        const char* device;
        int expectSounding;
    };
    // An effect is refused once the count has passed the cap, not when it reaches it: a cap of 5
    // lets the sixth start and refuses the seventh. The port's 32 channels leave 29 for effects,
    // so the budget stops the 40 requests before the channels do.
    for (const Case& c : {Case{"", 21}, Case{kLimited, 6}}) {
        SCOPED_TRACE(c.device);
        keysound& sound = start(c.device);
        for (int i = 0; i < 40; ++i)
            sound.select();
        EXPECT_EQ(port_->sounding(), c.expectSounding);
        EXPECT_EQ(app().numchannels, c.expectSounding);
        // The owl's flight is outside the budget and leaves the count alone.
        sound.parrotfly();
        EXPECT_EQ(port_->plays.back().clip, "parrotfly");
        EXPECT_EQ(app().numchannels, c.expectSounding);
        // One ends, one more may start.
        port_->end(4);
        EXPECT_EQ(app().numchannels, c.expectSounding - 1);
        sound.coin();
        EXPECT_EQ(port_->plays.back().clip, "coin");
        EXPECT_EQ(app().numchannels, c.expectSounding);
    }
}

TEST_F(SoundManager, NoFreeChannelDropsTheEffectAndKeepsTheCount) {
    // Nine requests stay under the ordinary budget, so here the channels run out first. The four
    // refused plays must not raise the count, as no completion would ever lower it again.
    keysound& sound = start("", 8);  // five channels beyond the three reserved ones
    for (int i = 0; i < 9; ++i)
        sound.drop();
    EXPECT_EQ(port_->plays.size(), 5u);
    EXPECT_EQ(app().numchannels, 5);
}

TEST_F(SoundManager, ACountResetWhileEffectsSoundCanFallBelowZero) {
    keysound& sound = start();
    for (int i = 0; i < 3; ++i)
        sound.swap();
    app().numchannels = 0;  // what the board does at a level start
    // The three plays still report their ends after the reset, taking the count from 0 to -3. The
    // manager does not clamp it at zero.
    port_->endAll();
    EXPECT_EQ(app().numchannels, -3);
    for (int i = 0; i < 30; ++i)
        sound.swap();
    // Starting at -3, effects are accepted while the count is at most 20, which makes 24 starts
    // and leaves it at 21.
    EXPECT_EQ(port_->sounding(), 24) << "until the next reset three more may sound";
}

TEST_F(SoundManager, TheMatchSoundClimbsWithTheCascade) {
    keysound& sound = start();
    sound.match();
    EXPECT_EQ(port_->plays.back().clip, "match") << "no board: the first step";

    std::optional<int> step;
    // The source is asked again at each match(), so assigning step is enough to change the clip.
    // The lambda holds step by reference, so step has to outlive the calls.
    sound.setMatchPitchSource([&] { return step; });
    struct Case {
        std::optional<int> matchpitch;
        const char* clip;
    };
    // Steps 0 to 4 climb through the five clips and 5 repeats the last one. No value, a negative
    // one or one above 5 falls back to the first clip.
    const Case cases[] = {{std::nullopt, "match"}, {0, "match"},  {1, "match2"}, {2, "match3"},
                          {3, "match4"},           {4, "match5"}, {5, "match5"}, {6, "match"},
                          {-1, "match"},           {99, "match"}};
    for (const auto& c : cases) {
        // -100 labels the case without a value and cannot be mistaken for the -1 case.
        SCOPED_TRACE(c.matchpitch ? *c.matchpitch : -100);
        step = c.matchpitch;
        sound.match();
        port_->endAll();
        EXPECT_EQ(port_->plays.back().clip, c.clip);
        EXPECT_EQ(port_->plays.back().pitch, 1.0f);
    }

    // A cascade as the board counts it: from 0, one up per pass that matched, 5 wraps to 1.
    std::vector<std::string> heard;
    step = 0;
    for (int pass = 0; pass < 8; ++pass) {
        sound.match();
        heard.push_back(port_->plays.back().clip);
        // The counter runs 0, 1, 2, 3, 4, 5, 1, 2 over the eight passes. As 4 and 5 share match5,
        // that clip is heard twice, and the wrap to 1 resumes at match2 rather than match.
        step = *step == 5 ? 1 : *step + 1;
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"match", "match2", "match3", "match4", "match5", "match5",
                                               "match2", "match3"}));
}

TEST_F(SoundManager, TheGhostPicksEitherClipAboutEquallyOften) {
    keysound& sound = start();
    int first = 0, second = 0;
    for (int i = 0; i < 2000; ++i) {
        sound.ghost();
        port_->endAll();
        const std::string& clip = port_->plays.back().clip;
        first += clip == "ghost1";
        second += clip == "ghost2";
    }
    // The sum shows that no third clip was played. For a fair choice the expected 1000 has a
    // standard deviation of about 22, so the bound of 850 lies more than six deviations away.
    EXPECT_EQ(first + second, 2000);
    EXPECT_GT(first, 850);
    EXPECT_GT(second, 850);
}

TEST_F(SoundManager, PreloadLoadsOneAmbientTrackAndEveryClipThenReservesThreeChannels) {
    for (const char* device : {"", kLimited}) {
        SCOPED_TRACE(device);
        keysound& sound = start(device);
        const bool limited = std::string(device) == kLimited;
        EXPECT_EQ(sound.pitchAllowed(), !limited);
        ASSERT_GE(port_->stems.size(), 2u);
        EXPECT_EQ(port_->stems[0], limited ? "ambience2" : "ambience1");
        EXPECT_EQ(port_->stems[1], "levelintro");
        const std::set<std::string> stems(port_->stems.begin(), port_->stems.end());
        // A set drops duplicates, so equal sizes mean that no stem was loaded twice.
        EXPECT_EQ(stems.size(), port_->stems.size()) << "each clip loads once";
        EXPECT_EQ(stems.size(), 59u) << "58 effect clips and one ambient track";
        // The other device's ambient track must not be loaded, since a single track is kept per
        // device.
        EXPECT_EQ(stems.count(limited ? "ambience1" : "ambience2"), 0u);
        for (const char* unused : {"stinger", "squeek"})
            EXPECT_EQ(stems.count(unused), 0u);
        for (const auto& path : port_->loaded) {
            EXPECT_EQ(fs::path(path).parent_path(), root_ / "res" / "sndfx");
            EXPECT_EQ(fs::path(path).extension(), ".mp3");
        }
        // The vector fixes both the requests and their order: two channels first, then three. The
        // last one keeps channels 1 to 3 out of the search for a free channel.
        EXPECT_EQ(port_->reserveRequests, (std::vector<int>{2, 3}));
    }
}

TEST_F(SoundManager, TheMusicStartsAudibleWhateverTheStoredState) {
    // Written before the game exists, so that openSettings() finds the music stored as off.
    std::ofstream(root_ / "docs" / "settings.json")
        << R"({"soundstate": "on", "musicstate": "off", "bannerstate": "on", "hintstate": "on"})";
    keysound& sound = start();
    game_->get<gameconfig>().openSettings();
    EXPECT_EQ(port_->volumes[keysound::kMusicChannel], 0.0f) << "the stored state is applied first";
    sound.ambience();
    EXPECT_EQ(port_->stops.back(), keysound::kMusicChannel);
    // Starting the music sets the channel to 0.8 although the stored state had just put it at 0.
    EXPECT_EQ(port_->volumes[keysound::kMusicChannel], 0.8f);
    ASSERT_FALSE(port_->plays.empty());
    EXPECT_EQ(port_->plays.back().clip, "ambience1");
    EXPECT_EQ(port_->plays.back().channel, keysound::kMusicChannel);
    // -1 repeats the track without end, and the zero count below shows that music takes no place
    // in the effect budget.
    EXPECT_EQ(port_->plays.back().loops, -1);
    EXPECT_EQ(app().numchannels, 0);
}

TEST_F(SoundManager, SwitchesFlipApplySaveAndReturnTheNewState) {
    keysound& sound = start();
    game_->get<gameconfig>().openSettings();
    struct Step {
        std::string (keysound::*flip)();
        const char* key;
        const char* expect;
    };
    // Order matters: every switch begins as on, and each pair flips it off and back, so a row's
    // expected state depends on the row before it.
    const Step steps[] = {
        {&keysound::mute, "soundstate", "off"},        {&keysound::mute, "soundstate", "on"},
        {&keysound::muteMusic, "musicstate", "off"},   {&keysound::muteMusic, "musicstate", "on"},
        {&keysound::bannermute, "bannerstate", "off"}, {&keysound::bannermute, "bannerstate", "on"},
        {&keysound::hintmute, "hintstate", "off"},     {&keysound::hintmute, "hintstate", "on"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " to " + s.expect);
        EXPECT_EQ((sound.*s.flip)(), s.expect);
        EXPECT_EQ(storedSetting(s.key), s.expect);
        // The sound switch acts on the master volume and the music switch on its own channel. For
        // the banner and hint switches just the returned and saved state is checked.
        if (std::string(s.key) == "soundstate") {
            EXPECT_EQ(port_->master, std::string(s.expect) == "on" ? 1.0f : 0.0f);
        }
        if (std::string(s.key) == "musicstate") {
            EXPECT_EQ(port_->volumes[keysound::kMusicChannel], std::string(s.expect) == "on" ? 0.8f : 0.0f);
        }
    }
}

TEST_F(SoundManager, MuteLeavesASilencedMusicChannelSilent) {
    keysound& sound = start();
    game_->get<gameconfig>().openSettings();
    // The music channel goes to 0 first, then the master goes to 0 and back to 1. Turning the
    // sound on again must not rewrite the channel's own volume.
    sound.muteMusic();
    sound.mute();
    sound.mute();
    EXPECT_EQ(port_->master, 1.0f);
    EXPECT_EQ(port_->volumes[keysound::kMusicChannel], 0.0f);
}

TEST_F(SoundManager, AnOddStoredStateCountsAsOnAndBecomesOnAtItsFirstFlip) {
    std::ofstream(root_ / "docs" / "settings.json")
        << R"({"soundstate": "loud", "musicstate": "quiet", "bannerstate": "on", "hintstate": "on"})";
    keysound& sound = start();
    game_->get<gameconfig>().openSettings();
    EXPECT_EQ(port_->master, 1.0f);
    EXPECT_EQ(port_->volumes[keysound::kMusicChannel], 0.8f);
    // A flip gives off when the state is exactly "on"; from "loud" or "quiet" it gives on, even
    // though the sound was already audible.
    EXPECT_EQ(sound.mute(), "on");
    EXPECT_EQ(sound.muteMusic(), "on");
}

TEST_F(SoundManager, AnUnknownEffectNameIsLoggedOnceAndPlaysNothing) {
    keysound& sound = start();
    std::vector<std::string> log;
    // Installed after start(), so lines logged while loading are not counted. The sink refers to
    // the local log, so the previous one has to be put back before the test returns.
    auto previous = engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    EXPECT_FALSE(sound.playEffect("kazoo"));
    EXPECT_FALSE(sound.playEffect("kazoo"));
    // The lookup goes by the operation's name: "straightflush" is accepted and plays the clip
    // flush.
    EXPECT_TRUE(sound.playEffect("straightflush"));
    engine::setLogSink(previous);
    EXPECT_EQ(log.size(), 1u);
    ASSERT_EQ(port_->plays.size(), 1u);
    EXPECT_EQ(port_->plays[0].clip, "flush");
}

TEST_F(SoundManager, WithoutAMixerEverySoundIsDroppedQuietly) {
    // Built by hand because start() would attach a port. The count has to stay at 0, since without
    // a mixer no completion would bring it down again.
    Game game(GamePaths{root_ / "res", root_ / "docs"});
    auto& sound = game.get<keysound>();
    sound.preloadDefaults();
    sound.select();
    sound.parrotfly();
    sound.ambience();
    EXPECT_EQ(game.get<gameconfig>().getAppConfig().numchannels, 0);
}

}  // namespace
}  // namespace wf
