// The sound manager on the engine's own mixer, headless: real clips, real channels, completion notices that
// come in the frame's audio stage, and a game torn down while its sounds still play.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "audio/keysound.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"

namespace wf {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit sine as a WAV file; the game's clips keep their .mp3 names and the decoder reads them by
// content.
void writeTone(const fs::path& path, double ms, double hz) {
    const int rate = 22050;
    const auto frames = static_cast<std::uint32_t>(rate * ms / 1000.0);
    std::vector<std::int16_t> samples(frames);
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
    std::ofstream out(path, std::ios::binary);
    auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(frames * 2);
    out.write(reinterpret_cast<const char*>(samples.data()), frames * 2);
}

class Mixer : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::mt19937 names(std::random_device{}());
        root_ = fs::temp_directory_path() / ("wf-mixer-" + std::to_string(names()));
        fs::create_directories(root_ / "res" / "sndfx");
        fs::create_directories(root_ / "docs");
        for (const auto& effect : keysound::effects()) {
            for (const char* stem : effect.clips)
                writeTone(root_ / "res" / "sndfx" / (std::string(stem) + ".mp3"), 100, 440);
        }
        writeTone(root_ / "res" / "sndfx" / "ambience1.mp3", 500, 220);
        engine::AudioConfig config;
        config.mode = engine::AudioMode::Loopback;
        audio_ = std::make_unique<engine::Audio>(config);
        game_ = std::make_unique<Game>(GamePaths{root_ / "res", root_ / "docs"});
        previous_ = engine::setLogSink([this](std::string_view line) { log_.emplace_back(line); });
        sound().attachAudio(*audio_);
        sound().preloadDefaults();
    }
    void TearDown() override {
        engine::setLogSink(previous_);
        game_.reset();
        audio_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    keysound& sound() { return game_->get<keysound>(); }
    AppConfig& app() { return game_->get<gameconfig>().getAppConfig(); }
    // Frames of virtual time, as the game loop would run them.
    void advance(double ms) {
        for (double end = now_ + ms; now_ < end;) {
            now_ += 1000.0 / 60.0;
            audio_->update(now_);
        }
    }

    fs::path root_;
    std::unique_ptr<engine::Audio> audio_;
    std::unique_ptr<Game> game_;
    std::vector<std::string> log_;
    engine::LogSink previous_;
    double now_ = 0;
};

TEST_F(Mixer, EveryClipLoadsAndTheOwlsChannelIsKeptOutOfTheSearch) {
    EXPECT_TRUE(log_.empty()) << log_.front();
    EXPECT_EQ(audio_->reservedChannels(), 3);
    EXPECT_EQ(audio_->findFreeChannel(), 4);
}

TEST_F(Mixer, EffectsFillTheFreeChannelsAndTheirEndsBringTheCountBack) {
    app().maxchannels = 100;  // let the channels, not the budget, run out
    for (int i = 0; i < 40; ++i)
        sound().select();
    const int free = engine::Audio::kChannelCount - 3;
    EXPECT_EQ(app().numchannels, free);
    for (int c = 4; c <= engine::Audio::kChannelCount; ++c)
        EXPECT_TRUE(audio_->isChannelActive(c)) << c;
    advance(300);
    EXPECT_EQ(app().numchannels, 0);
    sound().coin();
    EXPECT_EQ(app().numchannels, 1);
}

TEST_F(Mixer, TheAmbientTrackLoopsOnChannelOne) {
    sound().ambience();
    advance(2000);  // four times the track's length
    EXPECT_TRUE(audio_->isChannelActive(keysound::kMusicChannel));
    EXPECT_FLOAT_EQ(audio_->volume(keysound::kMusicChannel), 0.8f);
    EXPECT_EQ(app().numchannels, 0);
}

TEST_F(Mixer, AGameTornDownWhileItsEffectsSoundLeavesTheMixerSafe) {
    for (int i = 0; i < 5; ++i)
        sound().swap();
    game_.reset();
    advance(300);  // the notices come for a manager that is gone
    EXPECT_FALSE(audio_->isChannelActive(4));
}

}  // namespace
}  // namespace wf
