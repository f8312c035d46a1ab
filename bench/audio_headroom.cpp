// Headroom of the mix: a scripted busy session, played headless through the automation commands with
// everything the mixer played written to a WAV file (`--audio-out`), then the loudest sample of that capture.
// The session starts level 1 of the medium mode and swaps a matching pair every 1.2 s, so match clips, combo
// voices and the music pile up as they do in play.
//
//   bench_audio_headroom [seconds of play]     (target: peak below 0 dBFS, no full-scale samples)
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "app/main.hpp"
#include "engine/net/json.hpp"
#include "engine/platform/platform.hpp"

namespace {

constexpr int kColumns = 9, kRows = 11;

// One automation command through the real driver; its JSON answer.
engine::Json command(engine::Platform& platform, const std::string& line) {
    std::istringstream in(line + "\n");
    std::ostringstream out;
    platform.runAutomation(in, out);
    const auto parsed = engine::parseJson(out.str());
    return parsed.value ? *parsed.value : engine::Json();
}

// A swipe that makes a run of three or more: the first found scanning the board, as a swipe command.
std::string matchingSwipe(const engine::Json& cells) {
    auto kind = [&](int column, int row) -> char {
        if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
        const auto& k = cells[static_cast<std::size_t>((column - 1) * kRows + row - 1)]["ctypeid"];
        const std::string text = k.is_string() ? k.get<std::string>() : "";
        return text.size() == 1 && text[0] >= 'a' && text[0] <= 'f' ? text[0] : 0;
    };
    auto runAt = [&](int column, int row, auto&& at) {
        const char k = at(column, row);
        if (!k) return false;
        int across = 1, down = 1;
        for (int c = column - 1; at(c, row) == k; --c)
            ++across;
        for (int c = column + 1; at(c, row) == k; ++c)
            ++across;
        for (int r = row - 1; at(column, r) == k; --r)
            ++down;
        for (int r = row + 1; at(column, r) == k; ++r)
            ++down;
        return across >= 3 || down >= 3;
    };
    for (int column = 1; column <= kColumns; ++column) {
        for (int row = 1; row <= kRows; ++row) {
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int c2 = column + dc, r2 = row + dr;
                if (!kind(column, row) || !kind(c2, r2) || kind(column, row) == kind(c2, r2)) continue;
                auto swapped = [&](int c, int r) {
                    if (c == column && r == row) return kind(c2, r2);
                    if (c == c2 && r == r2) return kind(column, row);
                    return kind(c, r);
                };
                if (!runAt(column, row, swapped) && !runAt(c2, r2, swapped)) continue;
                const auto& cell = cells[static_cast<std::size_t>((column - 1) * kRows + row - 1)];
                const double x = cell["x"].get<double>(), y = cell["y"].get<double>();
                return "swipe " + std::to_string(x) + " " + std::to_string(y) + " " +
                       std::to_string(x + 20 * dc) + " " + std::to_string(y + 20 * dr);
            }
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 85.0;
    const auto dir = std::filesystem::temp_directory_path() / "wf-bench-headroom";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "documents");
    const auto wav = dir / "mix.wav";
    int moves = 0;
    {
        engine::PlatformOptions options;
        options.headless = true;
        options.automate = true;
        options.resources = WF_ASSETS_DIR;
        options.documents = dir / "documents";
        options.audioOut = wav;
        auto platform = engine::Platform::create(options, wf::config::content);
        if (!platform) return 1;
        wf::Game game(*platform);
        game.get<wf::main>().start();
        for (const char* step :
             {"advance 6100", "touch 160 315", "advance 1100", "touch 160 195", "advance 700", "touch 49 103",
              "advance 300", "touch 160 447", "advance 1700"})
            command(*platform, step);
        const double start = platform->engine().nowMs();
        while (platform->engine().nowMs() - start < seconds * 1000) {
            const engine::Json state = command(*platform, "state");
            const engine::Json& level = state["level"];
            if (!level.is_object() || level["status"] != "playing") break;
            const std::string swipe = matchingSwipe(level["cells"]);
            if (!swipe.empty()) {
                command(*platform, swipe);
                ++moves;
            }
            command(*platform, "advance 1200");
        }
    }

    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    if (!file) {
        std::printf("no capture at %s\n", wav.c_str());
        return 1;
    }
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    int peak = 0;
    long fullScale = 0;
    for (short s : samples) {
        const int magnitude = std::abs(static_cast<int>(s));
        peak = std::max(peak, magnitude);
        fullScale += magnitude >= 32767;
    }
    const double seconds_played = static_cast<double>(info.frames) / info.samplerate;
    std::printf("busy session: %d moves, %.1f s captured\n", moves, seconds_played);
    std::printf("peak: %d of 32767 = %.2f dBFS (target below 0 dBFS)\n", peak,
                peak > 0 ? 20 * std::log10(peak / 32767.0) : -INFINITY);
    std::printf("full-scale samples: %ld (target 0)\n", fullScale);
    std::filesystem::remove_all(dir);
    return 0;
}
