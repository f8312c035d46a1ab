#include "engine/audio/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "soundkit.hpp"

namespace {

using engine::Audio;
using engine::AudioConfig;
using engine::AudioMode;
using engine::ClipHandle;
using engine::PlayEnded;
using engine::PlayOptions;
using soundkit::LogCapture;
using soundkit::Tone;

constexpr double kFrameMs = 1000.0 / 60.0;
// Where the mix sits below the clips, and the level a sample must stay under to keep 1 dB of headroom.
constexpr double kMixDb = -19.0;
const double kMixLevel = std::pow(10.0, kMixDb / 20);
const double kMinusOneDbfs = std::pow(10.0, -1.0 / 20);

// What the completion callback of one play saw.
struct Notices {
    std::vector<PlayEnded> seen;
    std::vector<double> atMs;
    double* clock = nullptr;
    auto callback() {
        return [this](const PlayEnded& ended) {
            seen.push_back(ended);
            atMs.push_back(clock ? *clock : -1.0);
        };
    }
};

// A headless mixer on a virtual clock of 60 frames a second, writing its mix to a temp WAV.
class LoopbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        audio_.emplace(AudioConfig{.mode = AudioMode::Loopback, .outputWav = mixPath_});
        ASSERT_EQ(audio_->mode(), AudioMode::Loopback);
    }

    Audio& audio() { return *audio_; }
    ClipHandle clip(const std::string& name, const Tone& tone) {
        const std::string path = dir_.file(name);
        soundkit::writeTone(path, tone);
        return audio().loadClip(path);
    }
    Notices& notices() {
        auto& made = notices_.emplace_back(std::make_unique<Notices>());
        made->clock = &nowMs_;
        return *made;
    }
    double now() const { return nowMs_; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            nowMs_ = frame_ * kFrameMs;
            audio().update(nowMs_);
        }
    }
    void runUntil(double ms) {
        while (nowMs_ < ms)
            step();
    }
    soundkit::Mix mix() {
        audio().closeOutput();
        return soundkit::readMix(mixPath_);
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

  private:
    soundkit::TempDir dir_;
    std::string mixPath_ = dir_.file("mix.wav");
    std::optional<Audio> audio_;
    std::vector<std::unique_ptr<Notices>> notices_;
    int frame_ = 0;
    double nowMs_ = 0.0;
};

TEST(AudioClock, RendersExactlyTheSamplesDueByTheClock) {
    struct Case {
        int sampleRate;
        double frameMs;
        int frames;
        std::int64_t expectFrames;
    };
    const Case cases[] = {
        {44100, 1000.0 / 60.0, 600, 441000},  // ten seconds at 60 fps
        {22050, 1000.0 / 60.0, 61, 22417},    // 367.5 samples a frame: the halves must not be lost or doubled
        {48000, 1000.0 / 30.0, 45, 72000},    // the limited device's 30 fps
        {44100, 7.3, 100, 32193},             // 321.93 samples a step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        soundkit::TempDir dir;
        const std::string out = dir.file("mix.wav");
        {
            Audio audio(
                AudioConfig{.mode = AudioMode::Loopback, .outputWav = out, .sampleRate = c.sampleRate});
            ASSERT_EQ(audio.mode(), AudioMode::Loopback);
            for (int i = 1; i <= c.frames; ++i)
                audio.update(i * c.frameMs);
            audio.update(c.frames * c.frameMs);  // the same time again renders nothing more
        }
        const soundkit::Mix mix = soundkit::readMix(out);
        EXPECT_EQ(mix.sampleRate, c.sampleRate);
        EXPECT_EQ(mix.channels, 2);
        EXPECT_EQ(mix.frames(), c.expectFrames);
    }
}

TEST(AudioClock, CountsFromTheClockReadingAtStart) {
    soundkit::TempDir dir;
    const std::string out = dir.file("mix.wav");
    {
        Audio audio(AudioConfig{.mode = AudioMode::Loopback, .outputWav = out, .startMs = 2000.0});
        audio.update(2500.0);
    }
    EXPECT_EQ(soundkit::readMix(out).frames(), 22050);
}

TEST_F(LoopbackTest, PitchScalesTheFrequencyOfWhatPlays) {
    struct Case {
        float pitch;
        double expectHz;
    };
    const Case cases[] = {
        {1.0f, 440}, {2.0f, 880}, {0.5f, 220}, {260.0f / 180.0f, 635.6}, {101.0f / 180.0f, 246.9}};
    const ClipHandle a = clip("a.wav", {.hz = 440, .ms = 1000});
    ASSERT_TRUE(a);
    std::vector<double> startedMs;
    for (const Case& c : cases) {
        const auto played = audio().play(a, {.channel = 5, .loops = -1});
        ASSERT_EQ(played.channel, 5);
        audio().setPitch(played.source, c.pitch);
        startedMs.push_back(now());
        step(40);
    }
    const soundkit::Mix out = mix();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pitch);
        EXPECT_NEAR(out.frequency(startedMs[i] + 50, startedMs[i] + 600), cases[i].expectHz,
                    cases[i].expectHz * 0.015);
    }
}

TEST_F(LoopbackTest, PitchBelongsToOnePlayAndTheNextStartsAtOne) {
    const ClipHandle a = clip("a.wav", {.hz = 440, .ms = 1000});
    const auto first = audio().play(a, {.channel = 4, .loops = -1});
    audio().setPitch(first.source, 2.0f);
    step(30);
    const double secondAt = now();
    const auto second = audio().play(a, {.channel = 4, .loops = -1});
    audio().setPitch(first.source, 0.5f);  // a stale handle must not reach the new play
    audio().setPitch(4, 0.0f);             // nor may a pitch that is not above zero
    step(30);
    const double bothAt = now();
    audio().setPitch(4, 1.5f);
    step(30);
    const soundkit::Mix out = mix();
    EXPECT_NEAR(out.frequency(50, secondAt), 880, 13);
    EXPECT_NEAR(out.frequency(secondAt + 50, bothAt), 440, 7);
    EXPECT_NEAR(out.frequency(bothAt + 50, now()), 660, 10);
    EXPECT_TRUE(second.source);
}

TEST(AudioVolume, MasterAndChannelVolumeScaleTheAmplitude) {
    struct Case {
        const char* name;
        float master;
        float channel;
        bool setWhilePlaying;
        double expectScale;
    };
    const Case cases[] = {
        {"full", 1.0f, 1.0f, false, 1.0},
        {"master half", 0.5f, 1.0f, false, 0.5},
        {"channel half, set before the play", 1.0f, 0.5f, false, 0.5},
        {"channel half, set while playing", 1.0f, 0.5f, true, 0.5},
        {"both", 0.5f, 0.4f, true, 0.2},
        {"master off", 0.0f, 1.0f, true, 0.0},
        {"channel off", 1.0f, 0.0f, false, 0.0},
        {"clamped above one", 3.0f, 7.0f, false, 1.0},
    };
    soundkit::TempDir dir;
    const std::string tonePath = dir.file("tone.wav");
    soundkit::writeTone(tonePath, {.hz = 440, .ms = 1000, .amplitude = 0.5});
    std::optional<double> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file("mix.wav");
        {
            Audio audio(AudioConfig{.mode = AudioMode::Loopback, .outputWav = out});
            const ClipHandle tone = audio.loadClip(tonePath);
            if (!c.setWhilePlaying) audio.setVolume(6, c.channel);
            audio.setMasterVolume(c.master);
            audio.play(tone, {.channel = 6, .loops = -1});
            audio.update(100);
            if (c.setWhilePlaying) audio.setVolume(6, c.channel);
            audio.update(600);
            EXPECT_FLOAT_EQ(audio.volume(6), std::min(c.channel, 1.0f));
            EXPECT_FLOAT_EQ(audio.masterVolume(), std::min(c.master, 1.0f));
        }
        const double level = soundkit::readMix(out).rms(150, 600);
        if (!reference) {
            reference = level;
            ASSERT_GT(level, soundkit::kSounding);
        }
        EXPECT_NEAR(level / *reference, c.expectScale, 0.01);
    }
}

TEST_F(LoopbackTest, VolumeZeroSetsEveryChannel) {
    audio().setVolume(0, 0.25f);
    for (int channel = 1; channel <= Audio::kChannelCount; ++channel) {
        EXPECT_FLOAT_EQ(audio().volume(channel), 0.25f) << channel;
    }
}

TEST_F(LoopbackTest, EveryPlayNotifiesExactlyOnceAtItsEnd) {
    enum class End { Natural, StopChannel, StopAll };
    struct Case {
        const char* name;
        double clipMs;
        int loops;
        End end;
        double stopAtMs;  // for the stops
        double endsAtMs;  // when the clip runs out by itself
        bool completed;
    };
    const Case cases[] = {
        {"runs out", 110, 0, End::Natural, 0, 110, true},
        {"counted loop runs out after three plays", 110, 2, End::Natural, 0, 330, true},
        {"stopped early", 1000, 0, End::StopChannel, 200, 1000, false},
        {"looping forever until stopped", 110, -1, End::StopChannel, 500, 0, false},
        {"stop all", 110, -1, End::StopAll, 300, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipHandle tone = clip(std::string(c.name) + ".wav", {.hz = 440, .ms = c.clipMs});
        ASSERT_TRUE(tone);
        Notices& seen = notices();
        const double startMs = now();
        const auto played = audio().play(tone, {.loops = c.loops, .onComplete = seen.callback()});
        ASSERT_GT(played.channel, 0);
        std::optional<double> stoppedAt;
        if (c.end != End::Natural) {
            runUntil(startMs + c.stopAtMs);
            EXPECT_TRUE(audio().isChannelActive(played.channel));
            audio().stop(c.end == End::StopAll ? 0 : played.channel);
            stoppedAt = now();
            EXPECT_TRUE(seen.seen.empty()) << "the notice belongs to the frame's audio stage";
            EXPECT_FALSE(audio().isChannelActive(played.channel));
        }
        runUntil(startMs + std::max(c.endsAtMs, c.stopAtMs) + 1000);
        ASSERT_EQ(seen.seen.size(), 1u);
        EXPECT_EQ(seen.seen[0].channel, played.channel);
        EXPECT_EQ(seen.seen[0].completed, c.completed);
        if (stoppedAt) {
            EXPECT_NEAR(seen.atMs[0], *stoppedAt + kFrameMs, 1e-6) << "in the next frame's audio stage";
        } else {
            EXPECT_GE(seen.atMs[0], startMs + c.endsAtMs) << "not before the clip ran out";
            EXPECT_LT(seen.atMs[0], startMs + c.endsAtMs + kFrameMs) << "in the frame it ran out";
        }
        EXPECT_FALSE(audio().isChannelActive(played.channel));
    }
}

TEST_F(LoopbackTest, SuspendedSoundHoldsEveryPlayWhereItWasAndGoesOnFromThere) {
    const ClipHandle tone = clip("held.wav", {.hz = 440, .ms = 500});
    const ClipHandle loop = clip("loop.wav", {.hz = 220, .ms = 100});
    Notices& seen = notices();
    const auto played = audio().play(tone, {.onComplete = seen.callback()});
    audio().play(loop, {.loops = -1});
    runUntil(200);
    audio().suspend();
    audio().suspend();  // a no-op
    const double heldAt = now();
    runUntil(1200);  // the mixer runs on, but nothing may sound or end
    EXPECT_TRUE(seen.seen.empty());
    EXPECT_TRUE(audio().isChannelActive(played.channel));
    audio().resume();
    audio().resume();
    runUntil(2000);
    ASSERT_EQ(seen.seen.size(), 1u);
    EXPECT_TRUE(seen.seen[0].completed);
    // 300 ms of the clip were left when it was held.
    EXPECT_GE(seen.atMs[0], 1200 + (500 - heldAt));
    EXPECT_LT(seen.atMs[0], 1200 + (500 - heldAt) + kFrameMs);
    const soundkit::Mix out = mix();
    EXPECT_GT(out.rms(10, 190), soundkit::kSounding);
    EXPECT_LT(out.rms(heldAt + 20, 1190), 1e-4);
    EXPECT_GT(out.rms(1210, 1490), soundkit::kSounding);
    EXPECT_GT(out.rms(1600, 1990), soundkit::kSounding) << "the looping play goes on too";
}

// The busiest frame of a move: three loud match clips starting together on top of the music. Played at unity
// gain they add up to well past full scale; through the mix gain they stay more than 1 dB below it, so they
// add up sample for sample, as loud as the four tones together are, and the limiter has nothing to catch.
TEST_F(LoopbackTest, ABusyFrameAddsUpBelowFullScale) {
    const ClipHandle music = clip("music.wav", {.hz = 110, .ms = 2000, .amplitude = 0.6, .channels = 2});
    audio().play(music, {.loops = -1});
    runUntil(300);
    for (double hz : {440.0, 554.0, 659.0})
        audio().play(clip("match" + std::to_string(int(hz)) + ".wav",
                          {.hz = hz, .ms = 400, .amplitude = 0.9, .channels = 2}));
    runUntil(1000);
    const soundkit::Mix out = mix();
    float peak = 0;
    for (float sample : out.samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_LT(peak, kMinusOneDbfs);
    // Four sines of 0.6, 0.9, 0.9 and 0.9: an RMS of sqrt((0.36 + 3 * 0.81) / 2) before the mix gain.
    EXPECT_NEAR(out.rms(320, 680), std::sqrt((0.36 + 3 * 0.81) / 2) * kMixLevel, 0.002)
        << "the busy frame is neither muted nor squashed";
}

// What one clip sounds like in the mix at full master and channel volume: the mix level, exactly. Real play
// starts a dozen or more counted clips in one frame; at this level measured sessions stay under -1 dBFS.
TEST_F(LoopbackTest, OneClipSoundsAtTheMixLevel) {
    const ClipHandle tone = clip("level.wav", {.hz = 440, .ms = 1000, .amplitude = 0.5, .channels = 2});
    audio().play(tone);
    runUntil(1000);
    const double rms = mix().rms(100, 900);
    ASSERT_GT(rms, 0);
    EXPECT_NEAR(20 * std::log10(rms / (0.5 / std::sqrt(2.0))), kMixDb, 0.05);
}

TEST_F(LoopbackTest, ANaturalEndLeavesSilenceBehindIt) {
    const ClipHandle tone = clip("short.wav", {.hz = 440, .ms = 110});
    audio().play(tone, {.loops = 1});
    runUntil(500);
    const soundkit::Mix out = mix();
    EXPECT_GT(out.rms(10, 210), soundkit::kSounding);
    EXPECT_LT(out.rms(230, 500), 1e-4);
}

TEST_F(LoopbackTest, AFailedPlayStillNotifiesOnce) {
    const ClipHandle tone = clip("tone.wav", {.hz = 440, .ms = 1000});
    const ClipHandle disposed = clip("gone.wav", {.hz = 440, .ms = 1000});
    audio().disposeClip(disposed);
    audio().reserveChannels(3);
    for (int channel = 4; channel <= Audio::kChannelCount; ++channel) {
        ASSERT_EQ(audio().play(tone, {.channel = channel, .loops = -1}).channel, channel);
    }

    struct Case {
        const char* name;
        ClipHandle clip;
        int channel;
    };
    const Case cases[] = {
        {"empty clip", ClipHandle{}, 0},
        {"empty clip on a reserved channel", ClipHandle{}, 2},
        {"disposed clip", disposed, 1},
        {"no free channel", tone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notices& seen = notices();
        const auto played = audio().play(c.clip, {.channel = c.channel, .onComplete = seen.callback()});
        EXPECT_EQ(played.channel, 0);
        EXPECT_FALSE(played.source);
        EXPECT_TRUE(seen.seen.empty());
        step(3);
        ASSERT_EQ(seen.seen.size(), 1u);
        EXPECT_EQ(seen.seen[0].channel, 0);
        EXPECT_FALSE(seen.seen[0].completed);
    }
    for (int channel = 4; channel <= Audio::kChannelCount; ++channel) {
        EXPECT_TRUE(audio().isChannelActive(channel)) << "a failed play must leave the busy channels alone";
    }
}

TEST_F(LoopbackTest, FreeChannelSearchSkipsReservedAndBusyChannels) {
    const ClipHandle tone = clip("tone.wav", {.hz = 440, .ms = 200});
    audio().reserveChannels(2);
    audio().reserveChannels(3);
    audio().reserveChannels(1);  // smaller requests do not give channels back
    EXPECT_EQ(audio().reservedChannels(), 3);
    EXPECT_EQ(audio().findFreeChannel(), 4);

    audio().play(tone, {.channel = 4, .loops = -1});
    audio().play(tone, {.channel = 6, .loops = -1});
    EXPECT_EQ(audio().findFreeChannel(), 5);
    EXPECT_EQ(audio().play(tone, {.loops = -1}).channel, 5);
    EXPECT_EQ(audio().findFreeChannel(), 7);

    for (int channel = 7; channel <= Audio::kChannelCount; ++channel) {
        EXPECT_EQ(audio().play(tone, {.loops = -1}).channel, channel);
    }
    EXPECT_EQ(audio().findFreeChannel(), 0);
    EXPECT_FALSE(audio().isChannelActive(1)) << "reserved channels stay idle, and still are not offered";

    audio().stop(17);
    EXPECT_EQ(audio().findFreeChannel(), 17);
    EXPECT_EQ(audio().play(tone, {}).channel, 17);
    EXPECT_EQ(audio().findFreeChannel(), 0);
    runUntil(300);  // the 200 ms play on 17 ran out
    EXPECT_EQ(audio().findFreeChannel(), 17);
}

// Every channel sounding at once, as a busy turn of the game can have it: the music streaming on reserved
// channel 1 and a clip on each of the others, the reserved ones included. Each channel plays its own pitch
// and length, so the mix tells them apart: each is heard at full level while all sound, each ends in the
// frame its clip runs out, and nothing of them is left after. A mixer that keeps one source fewer than there
// are channels fails here.
TEST_F(LoopbackTest, EveryChannelSoundsAtOnceAndEachEndsWithItsClip) {
    constexpr double kAmplitude = 0.1;  // 32 of them add up to well under full scale, so no limiter acts
    auto hzOf = [](int channel) { return 300.0 + 40.0 * channel; };
    auto msOf = [](int channel) { return 420.0 + 15.0 * (channel - 2); };
    audio().reserveChannels(3);

    // A second of stereo is more than a clip kept decoded may hold: the music streams.
    const ClipHandle music =
        clip("music.wav", {.hz = hzOf(1), .ms = 1000, .amplitude = kAmplitude, .channels = 2});
    Notices& musicSeen = notices();
    ASSERT_EQ(audio().play(music, {.channel = 1, .loops = -1, .onComplete = musicSeen.callback()}).channel,
              1);
    std::vector<Notices*> seen(Audio::kChannelCount + 1, nullptr);
    for (int channel = 2; channel <= Audio::kChannelCount; ++channel) {
        SCOPED_TRACE(channel);
        const ClipHandle effect =
            clip("channel" + std::to_string(channel) + ".wav",
                 {.hz = hzOf(channel), .ms = msOf(channel), .amplitude = kAmplitude, .channels = 2});
        ASSERT_TRUE(effect);
        seen[std::size_t(channel)] = &notices();
        // The reserved channels by number, the rest as the free-channel search hands them out.
        const int asked = channel <= 3 ? channel : 0;
        EXPECT_EQ(audio()
                      .play(effect, {.channel = asked, .onComplete = seen[std::size_t(channel)]->callback()})
                      .channel,
                  channel);
    }
    EXPECT_EQ(audio().findFreeChannel(), 0);

    runUntil(1500);
    for (int channel = 2; channel <= Audio::kChannelCount; ++channel) {
        SCOPED_TRACE(channel);
        const Notices& ended = *seen[std::size_t(channel)];
        ASSERT_EQ(ended.seen.size(), 1u);
        EXPECT_EQ(ended.seen[0].channel, channel);
        EXPECT_TRUE(ended.seen[0].completed);
        EXPECT_GE(ended.atMs[0], msOf(channel)) << "not before the clip ran out";
        EXPECT_LT(ended.atMs[0], msOf(channel) + kFrameMs) << "in the frame it ran out";
    }
    EXPECT_TRUE(musicSeen.seen.empty());
    audio().stop(1);
    const double stoppedAt = now();
    runUntil(2000);
    ASSERT_EQ(musicSeen.seen.size(), 1u);
    EXPECT_FALSE(musicSeen.seen[0].completed);
    EXPECT_NEAR(musicSeen.atMs[0], stoppedAt + kFrameMs, 1e-6);

    const soundkit::Mix out = mix();
    const double level = kAmplitude * kMixLevel;
    for (int channel = 1; channel <= Audio::kChannelCount; ++channel) {
        SCOPED_TRACE(channel);
        // Before the shortest clip ends, every one of them sounds at the mix level.
        EXPECT_NEAR(out.amplitudeAt(hzOf(channel), 40, 400), level, 0.005 * level);
        const double after = channel == 1 ? stoppedAt + 50 : msOf(Audio::kChannelCount) + 50;
        EXPECT_LT(out.amplitudeAt(hzOf(channel), after, after + 400), 0.01 * level) << "it has ended";
    }
    EXPECT_NEAR(out.amplitudeAt(hzOf(1), 950, 1450), level, 0.005 * level)
        << "the music goes on past its loop";
}

TEST_F(LoopbackTest, PlayOnABusyReservedChannelStopsTheOldPlayFirst) {
    const ClipHandle low = clip("low.wav", {.hz = 440, .ms = 500});
    const ClipHandle high = clip("high.wav", {.hz = 880, .ms = 500});
    audio().reserveChannels(3);
    Notices& oldSeen = notices();
    Notices& newSeen = notices();
    const auto first = audio().play(low, {.channel = 2, .loops = -1, .onComplete = oldSeen.callback()});
    step(30);
    const double switchAt = now();
    const auto second = audio().play(high, {.channel = 2, .loops = -1, .onComplete = newSeen.callback()});
    EXPECT_EQ(second.channel, 2);
    EXPECT_NE(second.source.play, first.source.play);
    EXPECT_TRUE(oldSeen.seen.empty());
    step();
    ASSERT_EQ(oldSeen.seen.size(), 1u);
    EXPECT_EQ(oldSeen.seen[0].channel, 2);
    EXPECT_FALSE(oldSeen.seen[0].completed);
    EXPECT_TRUE(newSeen.seen.empty());
    EXPECT_TRUE(audio().isChannelActive(2));
    step(30);
    const soundkit::Mix out = mix();
    EXPECT_NEAR(out.frequency(50, switchAt), 440, 7);
    EXPECT_NEAR(out.frequency(switchAt + 50, now()), 880, 13);
    // The old tone is gone, not mixed under the new one.
    EXPECT_NEAR(out.rms(switchAt + 50, now()) / out.rms(50, switchAt), 1.0, 0.02);
    EXPECT_EQ(oldSeen.seen.size(), 1u);
}

TEST_F(LoopbackTest, DisposingAPlayingClipStopsItAndNotifiesOnce) {
    const ClipHandle tone = clip("tone.wav", {.hz = 440, .ms = 300});
    Notices& seen = notices();
    const auto played = audio().play(tone, {.loops = -1, .onComplete = seen.callback()});
    step(5);
    audio().disposeClip(tone);
    audio().disposeClip(tone);
    EXPECT_FALSE(audio().isChannelActive(played.channel));
    EXPECT_EQ(audio().clipDurationMs(tone), 0.0);
    step(60);
    ASSERT_EQ(seen.seen.size(), 1u);
    EXPECT_FALSE(seen.seen[0].completed);
}

TEST_F(LoopbackTest, NoticesRaisedByACallbackWaitForTheNextFrame) {
    const ClipHandle tone = clip("tone.wav", {.hz = 440, .ms = 50});
    int retries = 0;
    std::function<void(const PlayEnded&)> retry = [&](const PlayEnded&) {
        ++retries;
        audio().play(ClipHandle{}, {.onComplete = retry});  // fails, and would spin within one update
    };
    audio().play(tone, {.onComplete = retry});
    while (retries == 0 && now() < 1000)
        step();
    EXPECT_EQ(retries, 1) << "the frame the clip ended delivers its own notice only";
    step();
    EXPECT_EQ(retries, 2);
    step(3);
    EXPECT_EQ(retries, 5);
}

TEST_F(LoopbackTest, AClipThatCannotBeLoadedLogsOneLineNamingIt) {
    std::ofstream(path("garbage.mp3")) << "ID3 but nothing that decodes";
    std::ofstream{path("empty.mp3")};
    soundkit::writeTone(path("surround.wav"), {.ms = 50, .channels = 3});
    for (const char* name : {"missing.mp3", "garbage.mp3", "empty.mp3", "surround.wav"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(audio().loadClip(path(name)));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(path(name)), 1);
    }
}

TEST_F(LoopbackTest, ManyClipsLoadOnWorkersInTheCallersOrder) {
    const double tones[] = {300, 0, 500, 600, 0, 800, 900, 1000};  // 0: no such file
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(tones); ++i) {
        paths.push_back(path("clip" + std::to_string(i) + ".mp3"));
        if (tones[i] > 0) {
            soundkit::writeTone(paths.back(), {.hz = tones[i], .ms = 300 + 10.0 * double(i)});
        }
    }
    LogCapture log;
    const std::vector<ClipHandle> clips = audio().loadClips(paths, 4);
    ASSERT_EQ(clips.size(), paths.size());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find(paths[1]), std::string::npos) << "failures are told in the caller's order";
    EXPECT_NE(log.lines()[1].find(paths[4]), std::string::npos);

    std::vector<double> startedMs;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bool(clips[i]), tones[i] > 0);
        if (!clips[i]) continue;
        EXPECT_NEAR(audio().clipDurationMs(clips[i]), 300 + 10.0 * double(i), 0.05);
        startedMs.push_back(now());
        audio().play(clips[i], {.channel = 8});
        step(18);
    }
    const soundkit::Mix out = mix();
    std::size_t played = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i]) continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(out.frequency(startedMs[played] + 20, startedMs[played] + 280), tones[i],
                    tones[i] * 0.02);
        ++played;
    }
}

// The handle of a background load is good at once: a play asked for before any frame could upload the clip
// waits for its decode and sounds from that moment, for its whole length; a file that cannot be decoded logs
// its one line and its plays fail with their notice, as an empty handle's do.
TEST_F(LoopbackTest, AClipLoadedInTheBackgroundPlaysWhenAskedForEvenBeforeItIsDecoded) {
    soundkit::writeTone(path("long.mp3"), {.hz = 700, .ms = 400});
    LogCapture log;
    const ClipHandle missing = audio().loadClipInBackground(path("none.mp3"));
    const ClipHandle clip = audio().loadClipInBackground(path("long.mp3"));
    ASSERT_TRUE(clip);
    EXPECT_NE(clip, missing);
    const double started = now();
    EXPECT_EQ(audio().play(clip, {.channel = 5}).channel, 5);
    EXPECT_NEAR(audio().clipDurationMs(clip), 400, 0.05);
    Notices& failed = notices();
    EXPECT_EQ(audio().play(missing, {.channel = 6, .onComplete = failed.callback()}).channel, 0);
    EXPECT_EQ(log.count(path("none.mp3")), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    runUntil(600);
    ASSERT_EQ(failed.seen.size(), 1u);
    EXPECT_FALSE(failed.seen[0].completed);
    const soundkit::Mix out = mix();
    EXPECT_NEAR(out.frequency(started + 20, started + 380), 700, 14);
    EXPECT_LT(out.rms(started + 420, 600), 1e-3) << "it plays once, for its own length";
}

TEST_F(LoopbackTest, AChannelOutsideTheTableIsAProgrammingError) {
    EXPECT_THROW(audio().play(ClipHandle{}, {.channel = Audio::kChannelCount + 1}), std::out_of_range);
    EXPECT_THROW(audio().play(ClipHandle{}, {.channel = -1}), std::out_of_range);
    EXPECT_THROW(audio().stop(-1), std::out_of_range);
    EXPECT_THROW(audio().isChannelActive(0), std::out_of_range);
    EXPECT_THROW(audio().volume(0), std::out_of_range);
    EXPECT_THROW(audio().setPitch(Audio::kChannelCount + 1, 1.0f), std::out_of_range);
}

TEST(AudioFallback, ADeviceThatWillNotOpenMixesSilentlyOnTheClock) {
    soundkit::TempDir dir;
    const std::string tonePath = dir.file("tone.wav");
    soundkit::writeTone(tonePath, {.hz = 440, .ms = 200});
    LogCapture log;
    Audio audio(AudioConfig{.mode = AudioMode::Device, .deviceName = "wraithfall-no-such-card"});
    ASSERT_EQ(audio.mode(), AudioMode::Silent);
    EXPECT_EQ(log.count("wraithfall-no-such-card"), 1);

    int ended = 0;
    bool completed = false;
    const auto played = audio.play(audio.loadClip(tonePath), {.onComplete = [&](const PlayEnded& e) {
                                       ++ended;
                                       completed = e.completed;
                                   }});
    ASSERT_GT(played.channel, 0);
    audio.update(150);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(audio.isChannelActive(played.channel));
    audio.update(250);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(completed);
}

// OpenAL Soft reads its settings once per process, so this runs in a child of its own, configured to reach a
// sound card through an ALSA device that does not exist: the ALSA library and OpenAL would each print their
// failure there, on any machine. All that may reach stderr is the one line that says the game is silent.
TEST(AudioFallback, ACardThatWillNotOpenIsOneLineNotTheDriversChatter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    soundkit::TempDir dir;
    const std::string conf = dir.file("alsoft.conf");
    std::ofstream(conf) << "[general]\ndrivers = alsa\n[alsa]\ndevice = wraithfall-no-such-pcm\n";
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            bool silent = false;
            {
                Audio audio(AudioConfig{.mode = AudioMode::Device});
                silent = audio.mode() == AudioMode::Silent;
            }
            std::exit(silent ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^audio: no sound device opened; mixing silently\n$");
}

TEST(AudioFallback, AStallOfTheWallClockMixesOnlyItsLastMoment) {
    soundkit::TempDir dir;
    const std::string out = dir.file("mix.wav");
    {
        LogCapture quiet;
        Audio audio(AudioConfig{
            .mode = AudioMode::Device, .deviceName = "wraithfall-no-such-card", .outputWav = out});
        ASSERT_EQ(audio.mode(), AudioMode::Silent);
        audio.update(100);
        audio.update(10 * 60 * 1000.0);
        audio.update(10 * 60 * 1000.0 + 100);
    }
    EXPECT_EQ(soundkit::readMix(out).frames(), 4410 + 11025 + 4410);
}

}  // namespace
