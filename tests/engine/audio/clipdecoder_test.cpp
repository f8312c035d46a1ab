/*
 * Writes small sound files to a temp folder, runs engine::decodeClip on them and checks which
 * result comes back: decoded samples, a record of a clip left encoded, or an error text. The tones
 * from soundkit::writeTone have a known pitch, level and length, so decoded samples are judged by
 * measuring them, not against stored data. asMix joins the two sides by giving the 16-bit samples
 * the float form that soundkit::Mix measures.
 */
#include "engine/audio/clipdecoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "soundkit.hpp"

namespace {

using soundkit::Tone;

// Dividing by 32768 maps 16-bit samples onto -1 to just under 1, the scale of Tone::amplitude:
// 16384 becomes 0.5.
soundkit::Mix asMix(const engine::DecodedClip& clip) {
    soundkit::Mix mix;
    mix.sampleRate = clip.sampleRate;
    mix.channels = clip.channels;
    for (std::int16_t s : clip.samples)
        mix.samples.push_back(float(s) / 32768.0f);
    return mix;
}

TEST(ClipDecoder, ReadsEachFormatTheGameShipsWhole) {
    struct Case {
        const char* name;
        Tone tone;
        double frameSlack;  // lossy encoders pad the start and end
    };
    const Case cases[] = {
        {"mono.wav", {.hz = 440, .ms = 1500}, 0},
        {"stereo.wav", {.hz = 660, .ms = 250, .channels = 2}, 0},
        {"low-rate.wav", {.hz = 300, .ms = 400, .sampleRate = 22050}, 0},
        {"float.wav", {.hz = 500, .ms = 300, .format = SF_FORMAT_WAV | SF_FORMAT_FLOAT}, 0},
        {"tone.ogg", {.hz = 440, .ms = 700, .format = SF_FORMAT_OGG | SF_FORMAT_VORBIS}, 2048},
        {"tone.mp3", {.hz = 440, .ms = 700, .format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}, 2304},
    };
    soundkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        soundkit::writeTone(path, c.tone);
        const engine::ClipDecode decoded = engine::decodeClip(path);
        // The next line dereferences the clip, so a failure has to end the test here instead of
        // moving on to the next case.
        ASSERT_TRUE(decoded.clip.has_value()) << decoded.error;
        const engine::DecodedClip& clip = *decoded.clip;
        EXPECT_EQ(clip.channels, c.tone.channels);
        EXPECT_EQ(clip.sampleRate, c.tone.sampleRate);
        // 1500 ms at 44100 Hz is 66150 frames. The WAV cases have no slack and must match exactly.
        const double expectedFrames = c.tone.ms * c.tone.sampleRate / 1000.0;
        EXPECT_NEAR(double(clip.frames()), expectedFrames, c.frameSlack);
        const soundkit::Mix mix = asMix(clip);
        // Away from the ends, where encoders fade in and out.
        EXPECT_NEAR(mix.frequency(50, c.tone.ms - 50), c.tone.hz, c.tone.hz * 0.01);
        // A sine's RMS is its peak over the square root of two, so amplitude 0.5 should measure
        // about 0.354.
        EXPECT_NEAR(mix.rms(50, c.tone.ms - 50), c.tone.amplitude / std::sqrt(2.0), 0.02);
    }
}

// A clip is kept encoded only when its 16-bit samples would take more than the limit: one second of stereo
// at 44.1 kHz is 176400 bytes, of mono half that.
TEST(ClipDecoder, KeepsAClipEncodedOnlyWhenItsSamplesWouldExceedTheLimit) {
    struct Case {
        const char* name;
        int channels;
        std::size_t streamAboveBytes;
        bool encoded;
    };
    const Case cases[] = {
        {"stereo, exactly at the limit", 2, 176400, false},
        {"stereo, a byte over it", 2, 176399, true},
        {"mono, exactly at the limit", 1, 88200, false},
        {"mono, a byte over it", 1, 88199, true},
        {"mono under a limit stereo would pass", 1, 176399, false},
    };
    soundkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".wav");
        // The other Tone defaults matter here: 16-bit samples at 44100 Hz make 1000 ms exactly
        // 88200 bytes per channel.
        soundkit::writeTone(path, {.ms = 1000, .channels = c.channels});
        const engine::ClipDecode decoded = engine::decodeClip(path, c.streamAboveBytes);
        ASSERT_TRUE(decoded.error.empty()) << decoded.error;
        EXPECT_EQ(decoded.clip.has_value(), !c.encoded);
        // Stops on a mismatch because the checks below read through encoded.
        ASSERT_EQ(decoded.encoded.has_value(), c.encoded);
        if (!c.encoded) continue;
        EXPECT_EQ(decoded.encoded->channels, c.channels);
        EXPECT_EQ(decoded.encoded->sampleRate, 44100);
        EXPECT_EQ(decoded.encoded->frames, 44100);
        EXPECT_EQ(decoded.encoded->path, path) << "the file, for each play to read";
    }
}

TEST(ClipDecoder, RefusesWhatItCannotPlayWithAReason) {
    soundkit::TempDir dir;
    const std::string garbage = dir.file("garbage.mp3");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // decoder opens it.
    std::ofstream(garbage) << "this is not a sound file, not even close to one";
    const std::string empty = dir.file("empty.mp3");
    // Braces make this a temporary that creates the file; with parentheses it would declare a
    // variable named empty.
    std::ofstream{empty};
    const std::string silent = dir.file("no-frames.wav");
    // Zero milliseconds gives a WAV with a header and no frames.
    soundkit::writeTone(silent, {.ms = 0});
    const std::string surround = dir.file("three-channels.wav");
    soundkit::writeTone(surround, {.ms = 100, .channels = 3});

    // missing.mp3 is never written, since dir.file only builds a path.
    for (const std::string& path : {dir.file("missing.mp3"), garbage, empty, silent, surround}) {
        SCOPED_TRACE(path);
        const engine::ClipDecode decoded = engine::decodeClip(path);
        EXPECT_FALSE(decoded.clip.has_value());
        EXPECT_FALSE(decoded.error.empty());
    }
}

}  // namespace
