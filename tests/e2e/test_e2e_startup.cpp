// Start-up through the real binary: the splash, the back key during it, the hand-over to the main screen at
// 5 s, and the music actually mixed once the splash has ended.
#include <sndfile.h>

#include <cmath>

#include "driver.hpp"

namespace wf::e2e {
namespace {

bool has(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Root mean square of the mix between two times, from a WAV file.
double rmsBetween(const std::filesystem::path& wav, double fromMs, double toMs) {
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    if (!file) return -1;
    const sf_count_t from = static_cast<sf_count_t>(fromMs * info.samplerate / 1000);
    const sf_count_t to =
        std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(toMs * info.samplerate / 1000));
    if (to <= from) {
        sf_close(file);
        return 0;
    }
    std::vector<float> samples(static_cast<std::size_t>((to - from) * info.channels));
    sf_seek(file, from, SEEK_SET);
    const sf_count_t got = sf_readf_float(file, samples.data(), to - from);
    sf_close(file);
    double sum = 0;
    for (sf_count_t i = 0; i < got * info.channels; ++i)
        sum += samples[static_cast<std::size_t>(i)] * samples[static_cast<std::size_t>(i)];
    return got > 0 ? std::sqrt(sum / static_cast<double>(got * info.channels)) : 0;
}

TEST(StartUp, SplashThenMainScreenWithMusicMixed) {
    TempDir docs;
    const auto wav = docs.path() / "mix.wav";
    {
        Driver game(docs.path() / "documents", {"--audio-out", wav.string()});
        game.send("advance 100");
        EXPECT_TRUE(game.screens().empty());
        EXPECT_TRUE(game.shows("Quendrix presents"));
        EXPECT_TRUE(game.shows("\"Vellacort in his secret laboratory.\""));

        game.send("advance 2600");  // the caption has faded under the title scene
        EXPECT_FALSE(game.shows("Quendrix presents"));
        EXPECT_TRUE(game.screens().empty());

        game.send("advance 2400");  // 5.1 s: the main screen has opened
        EXPECT_TRUE(has(game.screens(), "mainscreen"));
        const auto shot = docs.path() / "main.png";
        game.send("screenshot " + shot.string());
        ASSERT_TRUE(std::filesystem::exists(shot));
        EXPECT_GT(std::filesystem::file_size(shot), 20000u) << "the title scene and the main screen are drawn";
        const Json settings = game.state()["settings"];
        EXPECT_EQ(settings["musicstate"], "on");
        game.send("advance 2000");
        EXPECT_EQ(game.quit(), 0);
    }
    // The settings file was copied from the shipped one on first launch.
    EXPECT_TRUE(std::filesystem::exists(docs.path() / "documents" / "settings.json"));
    ASSERT_TRUE(std::filesystem::exists(wav));
    EXPECT_LT(rmsBetween(wav, 0, 4900), 0.002) << "no music plays during the splash";
    EXPECT_GT(rmsBetween(wav, 5200, 7000), 0.01) << "the music plays once the splash has ended";
}

TEST(StartUp, BackKeyDuringTheSplashOpensAndClosesTheExitDialog) {
    TempDir docs;
    Driver game(docs.path());
    game.send("advance 500");
    game.send("key back");
    EXPECT_TRUE(has(game.screens(), "exitdialog"));
    game.send("key back");
    EXPECT_FALSE(has(game.screens(), "exitdialog"));
    game.send("key back");
    EXPECT_TRUE(has(game.screens(), "exitdialog"));
    // The splash still ends on time under the open dialog, and the dialog stays on top of the main screen.
    game.send("advance 4600");
    const auto screens = game.screens();
    EXPECT_TRUE(has(screens, "mainscreen"));
    EXPECT_TRUE(has(screens, "exitdialog"));
    EXPECT_TRUE(game.shows("NO"));
}

TEST(StartUp, TheLimitedDeviceRunsAtThirtyFrames) {
    TempDir docs;
    Driver game(docs.path(), {"--device-model", "BNRV200"});
    const Json answer = game.send("key menu");
    EXPECT_NEAR(answer["time"].get<double>(), 1000.0 / 30, 1e-6);
    EXPECT_TRUE(has(game.screens(), "exitdialog"));
}

}  // namespace
}  // namespace wf::e2e
