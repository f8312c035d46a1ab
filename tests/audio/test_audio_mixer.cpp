// The sound manager on the engine's own mixer, headless: real clips, real channels, completion notices that
// come in the frame's audio stage, a game torn down while its sounds still play, and the channel budget with
// clips long enough to be streamed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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
                writeTone(root_ / "res" / "sndfx" / (std::string(stem) + ".mp3"), clipMs(stem), 440);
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
    // How long each effect's clip is: these are all short enough to be decoded whole.
    virtual double clipMs(const std::string&) const { return 100; }
    keysound& sound() { return game_->get<keysound>(); }
    // The channels that effects may use, and how many of them hold a play now.
    int sounding() {
        int n = 0;
        for (int c = 4; c <= engine::Audio::kChannelCount; ++c)
            n += audio_->isChannelActive(c) ? 1 : 0;
        return n;
    }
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

// Clips past the streaming threshold: every effect lasts 2 s of 22.05 kHz mono (88 KB of samples), except
// two that stay short and decoded whole, so that streamed and whole clips share the budget.
class StreamedMixer : public Mixer {
  protected:
    static constexpr double kLongMs = 2000;
    double clipMs(const std::string& stem) const override {
        return stem == "coin" || stem == "pop" ? 100 : kLongMs;
    }
};

TEST_F(StreamedMixer, TheLongEffectsStreamAndTheShortOnesAreHeldWhole) {
    EXPECT_TRUE(log_.empty()) << log_.front();
    const std::size_t longClipBytes = 44100 * 2;
    // At rest: the ambient track and the two short clips (22 + 4 + 4 KB), no long clip held whole.
    const std::size_t atRest = audio_->bufferedBytes();
    EXPECT_LT(atRest, longClipBytes);
    // A long effect playing holds the buffers of its stream, less than its clip.
    sound().crack();
    EXPECT_GT(audio_->bufferedBytes(), atRest);
    EXPECT_LT(audio_->bufferedBytes() - atRest, longClipBytes);
}

TEST_F(StreamedMixer, StreamedEffectsKeepTheirPlaceInTheBudgetUntilTheirLastSample) {
    struct Case {
        const char* name;
        int cap;
        int sounding;
    };
    const Case cases[] = {
        {"the full budget", 20, 21},
        {"the limited device's budget", 5, 6},
        {"a budget past the channels", 100, engine::Audio::kChannelCount - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().maxchannels = c.cap;
        ASSERT_EQ(app().numchannels, 0);
        // Pitch 1, so each plays its clip's 2 s exactly.
        for (int i = 0; i < 40; ++i)
            sound().crack();
        EXPECT_EQ(app().numchannels, c.sounding);
        EXPECT_EQ(sounding(), c.sounding);
        // Past the first second queued at the start: each stream has been topped up and plays on.
        advance(1500);
        EXPECT_EQ(app().numchannels, c.sounding);
        EXPECT_EQ(sounding(), c.sounding);
        sound().crack();
        EXPECT_EQ(app().numchannels, c.sounding) << "no room for one more";
        advance(kLongMs - 1500 + 100);
        EXPECT_EQ(app().numchannels, 0) << "one notice for every play, at its end";
        EXPECT_EQ(sounding(), 0);
    }
}

TEST_F(StreamedMixer, TheCountIsTheEffectsSoundingFrameByFrame) {
    // Streams at their random pitches (a streamed clip at up to twice its speed runs through its buffers
    // faster), one at pitch 1, and the two short clips, started three at a time while the earlier ones end.
    using Op = void (keysound::*)();
    const Op ops[] = {&keysound::select, &keysound::tesla2, &keysound::coin, &keysound::crack,
                      &keysound::pop};
    std::size_t next = 0;
    int most = 0;
    for (int frame = 1; frame <= 60 * 8; ++frame) {
        now_ += 1000.0 / 60.0;
        audio_->update(now_);
        const int count = app().numchannels;
        ASSERT_EQ(count, sounding()) << "frame " << frame;
        ASSERT_LE(count, 21) << "frame " << frame;
        most = std::max(most, count);
        // Effects are asked for during the first 4 s; the slowest ends 2 s / 0.56 later, before 8 s.
        if (frame <= 60 * 4 && frame % 3 == 0) {
            for (int i = 0; i < 3; ++i)
                (sound().*ops[next++ % std::size(ops)])();
        }
    }
    EXPECT_EQ(most, 21) << "the budget was reached";
    EXPECT_EQ(app().numchannels, 0);
    EXPECT_EQ(sounding(), 0);
}

}  // namespace
}  // namespace wf
