// Start-up opens the mixer and loads about 70 clips before the title shows, and a frame with a full board
// mixes a score of effects over the streamed music; these measure the memory the mixer takes, and the loads
// and the frame on generated MP3s (the format the game ships), serial against threaded, with the samples the
// full board holds in OpenAL.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"

namespace {

constexpr int kClipCount = 70;

void writeMp3Tone(const std::string& path, double hz, double seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    std::vector<float> samples(std::size_t(seconds * info.samplerate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(0.4 * std::sin(2.0 * std::numbers::pi * hz * double(i) / info.samplerate));
    }
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

// Sixty-nine effects of 0.2 to 1.6 s and one 30 s ambient loop, made once per run.
class ClipSet {
  public:
    ClipSet() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wf-audio-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        for (int i = 0; i < kClipCount; ++i) {
            paths_.push_back((dir_ / ("clip" + std::to_string(i) + ".mp3")).string());
            const double seconds = i == 0 ? 30.0 : 0.2 + 0.02 * (i % 71);
            writeMp3Tone(paths_.back(), 220.0 + 10.0 * i, seconds);
        }
    }
    ~ClipSet() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::vector<std::string>& paths() const { return paths_; }

  private:
    std::filesystem::path dir_;
    std::vector<std::string> paths_;
};

const ClipSet& clips() {
    static const ClipSet made;
    return made;
}

// The headless mixer opened and closed, and the memory its first opening took: that one runs while the
// process is fresh, before the clips are made, so what it adds is the mixer's own (OpenAL Soft's context,
// above all its voices), not a heap that later runs find already grown.
void BM_OpenMixer(benchmark::State& state) {
    static const double firstMb = [] {
        const std::size_t before = engine::memoryInUseBytes();
        const engine::Audio audio(engine::AudioConfig{.mode = engine::AudioMode::Loopback});
        return double(engine::memoryInUseBytes() - before) / (1024 * 1024);
    }();
    for (auto _ : state) {
        engine::Audio audio(engine::AudioConfig{.mode = engine::AudioMode::Loopback});
        if (audio.mode() != engine::AudioMode::Loopback) state.SkipWithError("no loopback mixer");
    }
    state.counters["mixer_MB"] = firstMb;
}
BENCHMARK(BM_OpenMixer)->Unit(benchmark::kMillisecond);

void loadAll(benchmark::State& state, int threads) {
    const auto& paths = clips().paths();
    engine::Audio audio(engine::AudioConfig{.mode = engine::AudioMode::Loopback});
    for (auto _ : state) {
        const std::vector<engine::ClipHandle> handles = audio.loadClips(paths, threads);
        state.PauseTiming();
        for (const engine::ClipHandle handle : handles) {
            if (!handle) state.SkipWithError("a clip failed to load");
            audio.disposeClip(handle);
        }
        state.ResumeTiming();
    }
    state.counters["clips"] = double(paths.size());
}

void BM_LoadClipsSerial(benchmark::State& state) {
    loadAll(state, 1);
}
void BM_LoadClipsThreaded(benchmark::State& state) {
    loadAll(state, 0);
}
BENCHMARK(BM_LoadClipsSerial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadClipsThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 60 fps frame of mixing with the music and 21 effects sounding at varied pitches.
void BM_MixFrameFullBoard(benchmark::State& state) {
    const auto& paths = clips().paths();
    engine::Audio audio(engine::AudioConfig{.mode = engine::AudioMode::Loopback});
    const std::vector<engine::ClipHandle> handles = audio.loadClips(paths);
    audio.play(handles[0], {.channel = 1, .loops = -1});
    for (int i = 0; i < 21; ++i) {
        const auto played = audio.play(handles[std::size_t(1 + i)], {.loops = -1});
        audio.setPitch(played.source, 0.56f + 0.07f * float(i));
    }
    double now = 0.0;
    for (auto _ : state) {
        now += 1000.0 / 60.0;
        audio.update(now);
    }
    // The music streams, so what OpenAL holds is the effects and a few buffers of it, not the whole loop.
    state.counters["sample_MB"] = double(audio.bufferedBytes()) / (1024 * 1024);
}
BENCHMARK(BM_MixFrameFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
