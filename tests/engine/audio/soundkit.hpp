// Test clips made on the spot with libsndfile, and measurements of what the mixer wrote, so the audio tests
// need no shipped assets and listen to the real mix.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace soundkit {

// A fresh folder under the system's temp folder, removed with everything in it at the end of the scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Log lines written while it is alive.
class LogCapture {
  public:
    LogCapture()
        : previous_(engine::setLogSink([this](std::string_view line) { lines_.emplace_back(line); })) {}
    ~LogCapture() { engine::setLogSink(std::move(previous_)); }
    // The sink runs under the log's own lock, so reading after the logging call returned is safe.
    int count(const std::string& needle) const {
        int n = 0;
        for (const std::string& line : lines_)
            n += line.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    engine::LogSink previous_;
};

// The RMS above which a test tone counts as sounding in the mix. Through the mix gain a tone of amplitude
// 0.5 comes out at about 0.04 (stereo) or 0.024 (mono, panned to the middle); silence stays below 1e-4.
inline constexpr double kSounding = 0.01;

struct Tone {
    double hz = 440.0;
    double ms = 500.0;
    double amplitude = 0.5;
    int channels = 1;
    int sampleRate = 44100;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
};

// Writes a sine tone (the same on every channel) to path; fails the calling test when libsndfile refuses.
void writeTone(const std::string& path, const Tone& tone);

// A WAV written by the mixer, read back as interleaved floats.
struct Mix {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
    std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
    std::int64_t frameAt(double ms) const { return std::int64_t(ms * sampleRate / 1000.0); }
    // Tone frequency of the first channel between two times, from its upward zero crossings.
    double frequency(double fromMs, double toMs) const;
    // Root mean square of the first channel between two times.
    double rms(double fromMs, double toMs) const;
    // Amplitude of the sine at hz in the first channel between two times, through a Hann window, so that
    // tones a few tens of hertz away leak nothing measurable into it.
    double amplitudeAt(double hz, double fromMs, double toMs) const;
};

Mix readMix(const std::string& path);

}  // namespace soundkit
