/*
 * Makes sine tones as sound files through libsndfile and reads files back as float samples to
 * measure. The Mix methods look at the first channel only, stepping through the interleaved
 * samples by the channel count. They turn milliseconds into frame indices and clip the end to the
 * mix's length, so a range that starts past the end measures 0.
 */
#include "soundkit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <numbers>

namespace soundkit {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wf-audio-XXXXXX").string();
    // mkdtemp fills in the X's inside pattern itself, so path_ can be set only after the call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error_code remove_all reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeTone(const std::string& path, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.sampleRate;
    info.channels = tone.channels;
    info.format = tone.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT returns from this function only; the calling test carries on with its next
    // statement.
    ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    const auto frames = std::int64_t(std::llround(tone.ms * tone.sampleRate / 1000.0));
    std::vector<float> samples(std::size_t(frames * tone.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = double(i) / tone.sampleRate;
        const auto value = float(tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.hz * t));
        for (int c = 0; c < tone.channels; ++c)
            samples[std::size_t(i * tone.channels + c)] = value;
    }
    // Counts are in frames, not samples: a stereo frame holds two floats.
    EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
}

Mix readMix(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Mix mix;
    // ASSERT can't be used in a function that returns a value, so a failed open is recorded and an
    // empty Mix returned, which has zero frames.
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) return mix;
    mix.sampleRate = info.samplerate;
    mix.channels = info.channels;
    mix.samples.resize(std::size_t(info.frames * info.channels));
    EXPECT_EQ(sf_readf_float(file, mix.samples.data(), info.frames), info.frames);
    sf_close(file);
    return mix;
}

double Mix::frequency(double fromMs, double toMs) const {
    // Starts no earlier than frame 1 because the loop also reads the frame before.
    const std::int64_t from = std::max<std::int64_t>(frameAt(fromMs), 1);
    const std::int64_t to = std::min(frameAt(toMs), frames());
    int crossings = 0;
    for (std::int64_t i = from; i < to; ++i) {
        const float before = samples[std::size_t((i - 1) * channels)];
        const float now = samples[std::size_t(i * channels)];
        // Only one side accepts zero, so a sample of exactly 0 on the way up counts once.
        if (before < 0.0f && now >= 0.0f) ++crossings;
    }
    // Crossings per second: 88 in 8820 frames at 44100 Hz give 440. One crossing more or less over
    // those 200 ms shifts the result by 5 Hz.
    return to > from ? crossings * double(sampleRate) / double(to - from) : 0.0;
}

double Mix::rms(double fromMs, double toMs) const {
    const std::int64_t from = frameAt(fromMs);
    const std::int64_t to = std::min(frameAt(toMs), frames());
    double sum = 0.0;
    for (std::int64_t i = from; i < to; ++i) {
        const double v = samples[std::size_t(i * channels)];
        sum += v * v;
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double Mix::amplitudeAt(double hz, double fromMs, double toMs) const {
    const std::int64_t from = frameAt(fromMs);
    const std::int64_t to = std::min(frameAt(toMs), frames());
    if (to - from < 2) return 0.0;
    const double n = double(to - from - 1);
    double re = 0.0, im = 0.0, weights = 0.0;
    for (std::int64_t i = from; i < to; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i - from) / n);
        const double phase = 2.0 * std::numbers::pi * hz * double(i) / sampleRate;
        const double v = w * samples[std::size_t(i * channels)];
        re += v * std::cos(phase);
        im -= v * std::sin(phase);
        weights += w;
    }
    // A sine of amplitude A at hz sums to about A / 2 times the weights, so doubling restores A;
    // hypot makes the result independent of the sine's phase.
    return 2.0 * std::hypot(re, im) / weights;
}

}  // namespace soundkit
