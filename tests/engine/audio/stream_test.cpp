// Long clips decoded as they play: each script runs twice on the headless mixer, once with the clip decoded
// whole and once streamed, and what the mixer wrote and the notices it gave must be the same.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "soundkit.hpp"

namespace {

using engine::Audio;
using engine::AudioConfig;
using engine::AudioMode;
using engine::ClipHandle;
using engine::PlayEnded;
using soundkit::LogCapture;
using soundkit::Tone;

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kStreamEverything = 0;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// Three seconds of stereo: 529 KB decoded, where a play of it streamed holds a third of that.
const Tone kLongTone{.hz = 440, .ms = 3000, .amplitude = 0.5, .channels = 2, .format = kMp3};

// One notice, and the clock when it came.
struct Heard {
    double atMs;
    int channel;
    bool completed;
    friend bool operator==(const Heard&, const Heard&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Heard& h) {
        return out << "channel " << h.channel << (h.completed ? " completed" : " stopped") << " at "
                   << h.atMs;
    }
};

// What one run of a script left behind.
struct Outcome {
    soundkit::Mix mix;
    std::vector<Heard> notices;
    std::size_t loadedBytes = 0;  // held once the clip was loaded
    std::size_t peakBytes = 0;    // the most held while it played
};

enum class Act { Pitch, Volume, Stop, PlayAgain, Suspend, Resume, Dispose };

struct Step {
    double atMs;
    Act act;
    float value = 1.0f;  // of a pitch or a volume
};

struct Script {
    const char* name;
    int loops;
    std::vector<Step> steps;
    double untilMs;
    double stepMs = kFrameMs;
};

Outcome perform(const std::string& clipPath, const Script& script, std::size_t streamAboveBytes) {
    soundkit::TempDir dir;
    const std::string out = dir.file("mix.wav");
    Outcome run;
    {
        Audio audio(
            AudioConfig{.mode = AudioMode::Loopback, .outputWav = out, .streamAboveBytes = streamAboveBytes});
        double now = 0.0;
        auto heard = [&](const PlayEnded& ended) {
            run.notices.push_back({now, ended.channel, ended.completed});
        };
        const ClipHandle clip = audio.loadClip(clipPath);
        EXPECT_TRUE(clip);
        run.loadedBytes = audio.bufferedBytes();
        const auto first = audio.play(clip, {.loops = script.loops, .onComplete = heard});
        EXPECT_GT(first.channel, 0);
        std::size_t next = 0;
        for (int step = 1; now < script.untilMs; ++step) {
            now = step * script.stepMs;
            audio.update(now);
            run.peakBytes = std::max(run.peakBytes, audio.bufferedBytes());
            for (; next < script.steps.size() && script.steps[next].atMs <= now; ++next) {
                const Step& s = script.steps[next];
                switch (s.act) {
                    case Act::Pitch:
                        audio.setPitch(first.source, s.value);
                        break;
                    case Act::Volume:
                        audio.setVolume(first.channel, s.value);
                        break;
                    case Act::Stop:
                        audio.stop(first.channel);
                        break;
                    case Act::PlayAgain:
                        audio.play(clip, {.loops = script.loops, .onComplete = heard});
                        break;
                    case Act::Suspend:
                        audio.suspend();
                        break;
                    case Act::Resume:
                        audio.resume();
                        break;
                    case Act::Dispose:
                        audio.disposeClip(clip);
                        break;
                }
            }
        }
    }
    run.mix = soundkit::readMix(out);
    return run;
}

// The first frame where two mixes differ, or -1.
std::int64_t firstDifference(const soundkit::Mix& a, const soundkit::Mix& b) {
    const std::size_t n = std::min(a.samples.size(), b.samples.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a.samples[i] != b.samples[i]) return std::int64_t(i) / a.channels;
    }
    return a.samples.size() == b.samples.size() ? -1 : std::int64_t(n) / a.channels;
}

TEST(StreamedClip, MixesSampleForSampleAsTheWholeClipAndEndsAtTheSameMoment) {
    const Script scripts[] = {
        {"played once", 0, {}, 3600},
        {"looped across two wraps, then stopped", -1, {{7000, Act::Stop}}, 7300},
        {"a counted loop of three passes", 2, {}, 9600},
        {"pitch raised, then lowered, mid-play",
         0,
         {{700, Act::Pitch, 1.6f}, {1500, Act::Pitch, 0.6f}},
         4000},
        {"wrapping at three times the pitch", 1, {{500, Act::Pitch, 3.0f}}, 3200},
        {"wrapping at twelve times the pitch, in long steps", 4, {{300, Act::Pitch, 12.0f}}, 2000, 250},
        {"volume lowered mid-play", 0, {{800, Act::Volume, 0.4f}}, 3600},
        {"stopped mid-play", 0, {{1300, Act::Stop}}, 2000},
        {"two plays of it at once", 0, {{400, Act::PlayAgain}}, 4000},
        {"suspended mid-play, then resumed", 0, {{900, Act::Suspend}, {1700, Act::Resume}}, 4500},
        {"disposed while playing", -1, {{1100, Act::Dispose}}, 1500},
        {"rendered in steps longer than what is queued", -1, {{6800, Act::Stop}}, 7000, 1700},
    };
    soundkit::TempDir dir;
    const std::string path = dir.file("long.mp3");
    soundkit::writeTone(path, kLongTone);
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        const Outcome whole = perform(path, script, kWhole);
        const Outcome streamed = perform(path, script, kStreamEverything);
        ASSERT_GT(whole.mix.rms(100, 300), soundkit::kSounding) << "the script plays something to compare";
        EXPECT_EQ(streamed.loadedBytes, 0u) << "a streamed clip holds no samples until it plays";
        EXPECT_GT(streamed.peakBytes, 0u);
        EXPECT_LT(streamed.peakBytes, whole.loadedBytes) << "the streamed run really streamed";
        EXPECT_EQ(streamed.mix.frames(), whole.mix.frames());
        EXPECT_EQ(firstDifference(streamed.mix, whole.mix), -1);
        EXPECT_EQ(streamed.notices, whole.notices);
        EXPECT_FALSE(whole.notices.empty());
    }
}

std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Blanks a share of a file out with zeros, as a damaged copy would, from one fraction of its length to
// another.
void blank(const std::string& path, double from, double to) {
    std::vector<char> bytes = bytesOf(path);
    std::fill(bytes.begin() + std::ptrdiff_t(double(bytes.size()) * from),
              bytes.begin() + std::ptrdiff_t(double(bytes.size()) * to), 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// The ambience the game ships, the clip this is for: 36 s of stereo, over 6 MB when decoded whole.
TEST(StreamedClip, APlayOfTheAmbienceHoldsOnlyAFewBuffersOfIt) {
    const std::string ambience = std::string(WF_ASSETS_DIR) + "/sndfx/ambience1.mp3";
    constexpr std::size_t kBound = 256 * 1024;
    Audio whole(AudioConfig{.mode = AudioMode::Loopback, .streamAboveBytes = kWhole});
    const ClipHandle wholeClip = whole.loadClip(ambience);
    ASSERT_TRUE(wholeClip);
    EXPECT_GT(whole.bufferedBytes(), kBound) << "decoded whole, it would not fit the bound";

    Audio audio(AudioConfig{.mode = AudioMode::Loopback});
    const ClipHandle clip = audio.loadClipInBackground(ambience);  // as the game loads it
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(audio.clipDurationMs(clip), whole.clipDurationMs(wholeClip));
    EXPECT_EQ(audio.bufferedBytes(), 0u);
    const auto played = audio.play(clip, {.channel = 1, .loops = -1});
    std::size_t peak = 0;
    for (int frame = 1; frame * kFrameMs < 40000; ++frame) {  // past the first wrap
        audio.update(frame * kFrameMs);
        peak = std::max(peak, audio.bufferedBytes());
    }
    EXPECT_TRUE(audio.isChannelActive(played.channel));
    EXPECT_GT(peak, 0u);
    EXPECT_LT(peak, kBound);
    audio.stop(played.channel);
    EXPECT_EQ(audio.bufferedBytes(), 0u) << "a stopped play gives its buffers back";
}

// A long file is read, opened and checked at load: what does not open or does not decode from its start
// fails there, with one line naming it, as it does when decoded whole.
TEST(StreamedClip, ALongFileThatIsBrokenFromItsStartFailsAtLoad) {
    soundkit::TempDir dir;
    const std::string blanked = dir.file("blank-after-its-header.mp3");
    soundkit::writeTone(blanked, kLongTone);
    blank(blanked, 0.05, 1.0);
    const std::string cut = dir.file("cut-short.mp3");
    soundkit::writeTone(cut, kLongTone);
    std::vector<char> head = bytesOf(cut);
    head.resize(100);
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(head.data(), std::streamsize(head.size()));
    const std::string surround = dir.file("surround.wav");
    soundkit::writeTone(surround, {.ms = 3000, .channels = 3});

    for (const std::string& path : {blanked, cut, surround, dir.file("missing.mp3")}) {
        SCOPED_TRACE(path);
        for (const std::size_t streamAbove : {kWhole, kStreamEverything}) {
            LogCapture log;
            Audio audio(AudioConfig{.mode = AudioMode::Loopback, .streamAboveBytes = streamAbove});
            EXPECT_FALSE(audio.loadClip(path));
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.count(path), 1);
        }
    }
}

// Damage in the middle of a long file is met only as it plays: the play ends there as if the clip ended,
// after the last sample that decoded, with one line, whether it was to play once or for ever.
TEST(StreamedClip, AFileThatStopsDecodingHalfwayEndsThePlayThere) {
    soundkit::TempDir dir;
    const std::string path = dir.file("broken-halfway.mp3");
    soundkit::writeTone(path, kLongTone);
    blank(path, 0.50, 0.75);
    for (const int loops : {0, -1}) {
        SCOPED_TRACE(loops);
        LogCapture log;
        const std::string out = dir.file("mix.wav");
        std::vector<Heard> notices;
        {
            Audio audio(AudioConfig{
                .mode = AudioMode::Loopback, .outputWav = out, .streamAboveBytes = kStreamEverything});
            const ClipHandle clip = audio.loadClip(path);
            ASSERT_TRUE(clip);
            double now = 0.0;
            const auto played = audio.play(clip, {.loops = loops, .onComplete = [&](const PlayEnded& e) {
                                                      notices.push_back({now, e.channel, e.completed});
                                                  }});
            for (int frame = 1; frame * kFrameMs < 5000; ++frame) {
                now = frame * kFrameMs;
                audio.update(now);
            }
            EXPECT_FALSE(audio.isChannelActive(played.channel));
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].completed);
        // The blank starts half way into the clip; what decodes before it plays to its last sample.
        EXPECT_GT(notices[0].atMs, 1100);
        EXPECT_LT(notices[0].atMs, 1600);
        EXPECT_EQ(log.count(path), 1);
        const soundkit::Mix mix = soundkit::readMix(out);
        EXPECT_GT(mix.rms(100, notices[0].atMs - 50), soundkit::kSounding);
        EXPECT_LT(mix.rms(notices[0].atMs + 20, 5000), 1e-4);
    }
}

// Bytes the C library's heap has handed out and not had back, over every arena.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A long clip keeps nothing of its file: loading the ambience (0.67 MB of MP3) and then playing it and
// stopping leave the heap as they found it, give or take the clip's record. Each play reads the file as it
// is on the disk then: one put in its place after the load (same channels and rate, another pitch) is what
// sounds, whole, while the play of a copy of the clip held in memory would sound the old one.
TEST(StreamedClip, EachPlayReadsTheFileFromTheDiskAndNothingOfItIsHeldBetweenPlays) {
    soundkit::TempDir dir;
    const std::string path = dir.file("ambience.mp3");
    std::filesystem::copy_file(std::string(WF_ASSETS_DIR) + "/sndfx/ambience1.mp3", path);
    const std::size_t fileBytes = std::filesystem::file_size(path);
    ASSERT_GT(fileBytes, 600'000u);
    constexpr std::size_t kRecord = 16 * 1024;
    {
        Audio audio(AudioConfig{.mode = AudioMode::Loopback});
        const std::size_t before = heapInUse();
        const ClipHandle clip = audio.loadClip(path);
        ASSERT_TRUE(clip);
        const std::size_t loaded = heapInUse();
        EXPECT_LT(loaded, before + kRecord) << "the load kept " << loaded - before << " bytes";
        const auto played = audio.play(clip, {.channel = 1});
        ASSERT_GT(played.channel, 0);
        for (int frame = 1; frame <= 60; ++frame)
            audio.update(frame * kFrameMs);
        audio.stop(played.channel);
        audio.update(61 * kFrameMs);
        EXPECT_LT(heapInUse(), loaded + kRecord) << "a play that ended left bytes of the clip behind";
    }

    const std::string out = dir.file("mix.wav");
    const std::string other = dir.file("long.mp3");
    soundkit::writeTone(other, kLongTone);
    const Tone higher{.hz = 660, .ms = kLongTone.ms, .amplitude = 0.5, .channels = 2, .format = kMp3};
    std::vector<Heard> notices;
    {
        Audio audio(AudioConfig{.mode = AudioMode::Loopback, .outputWav = out, .streamAboveBytes = 0});
        const ClipHandle clip = audio.loadClip(other);
        ASSERT_TRUE(clip);
        soundkit::writeTone(other, higher);
        double now = 0.0;
        audio.play(clip, {.onComplete = [&](const PlayEnded& e) {
                       notices.push_back({now, e.channel, e.completed});
                   }});
        for (int frame = 1; frame * kFrameMs < 3600; ++frame) {
            now = frame * kFrameMs;
            audio.update(now);
        }
    }
    const soundkit::Mix mix = soundkit::readMix(out);
    EXPECT_NEAR(mix.frequency(100, 2900), 660, 660 * 0.01) << "the file as it was at load played";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].completed);
    EXPECT_NEAR(notices[0].atMs, kLongTone.ms, 100) << "played whole";
}

// A long clip's file that goes after the load: a play that has it open plays on to its end, as the file
// stays readable while open; a play started once it is gone, or once another file stands in its place that
// the play's buffers would misread (mono for stereo), ends at once with one line naming it, its notice given
// as for any play that cannot start, and no channel held. The next play of a sound clip is unharmed.
TEST(StreamedClip, AFileThatGoesAfterTheLoadEndsThePlaysStartedSinceQuietly) {
    struct Case {
        const char* name;
        bool whilePlaying;  // else before the play starts
        bool replaceWithMono;
        bool plays;
    };
    const Case cases[] = {
        {"removed while a play has it open", true, false, true},
        {"removed before the play", false, false, false},
        {"replaced by a mono file before the play", false, true, false},
    };
    soundkit::TempDir dir;
    const std::string fine = dir.file("fine.mp3");
    soundkit::writeTone(fine, kLongTone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("going.mp3");
        soundkit::writeTone(path, kLongTone);
        const std::string out = dir.file("mix.wav");
        LogCapture log;
        std::vector<Heard> notices;
        {
            Audio audio(AudioConfig{
                .mode = AudioMode::Loopback, .outputWav = out, .streamAboveBytes = kStreamEverything});
            const ClipHandle clip = audio.loadClip(path);
            const ClipHandle other = audio.loadClip(fine);
            ASSERT_TRUE(clip && other);
            auto gone = [&] {
                std::filesystem::remove(path);
                if (c.replaceWithMono) soundkit::writeTone(path, {.ms = kLongTone.ms, .format = kMp3});
            };
            double now = 0.0;
            if (!c.whilePlaying) gone();
            const auto played = audio.play(clip, {.onComplete = [&](const PlayEnded& e) {
                                               notices.push_back({now, e.channel, e.completed});
                                           }});
            EXPECT_EQ(played.channel > 0, c.plays);
            for (int frame = 1; frame * kFrameMs < 3600; ++frame) {
                now = frame * kFrameMs;
                audio.update(now);
                if (c.whilePlaying && frame == 30) gone();
                if (frame > 1 && now < kLongTone.ms - 200) {
                    EXPECT_EQ(audio.isChannelActive(1), c.plays);
                }
            }
            EXPECT_FALSE(audio.isChannelActive(1));
            const auto next = audio.play(other, {});
            EXPECT_GT(next.channel, 0) << "a later play of another clip starts";
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].completed, c.plays);
        EXPECT_EQ(log.lines().size(), c.plays ? 0u : 1u);
        EXPECT_EQ(log.count(path), c.plays ? 0 : 1);
        const soundkit::Mix mix = soundkit::readMix(out);
        if (c.plays) {
            EXPECT_NEAR(notices[0].atMs, kLongTone.ms, 100) << "played whole";
            EXPECT_GT(mix.rms(2500, 2900), soundkit::kSounding) << "still sounding after the file went";
        } else {
            EXPECT_EQ(notices[0].channel, 0);
            EXPECT_LT(notices[0].atMs, 20) << "the notice came in the first frame";
            EXPECT_LT(mix.rms(0, 3500), 1e-4);
        }
    }
}

}  // namespace
