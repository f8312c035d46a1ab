// Any bytes as a stored file, with or without a last good copy beside it: the game starts, reads its
// settings and progress, records a completion and saves, and what it then finds on disk is a good file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/log.hpp"
#include "level/levels.hpp"

namespace {

namespace fs = std::filesystem;

fs::path resources, documents;
// One game for the whole run: building its level table for every input would leave the fuzzer little time.
// Each input starts from the default record and reads everything afresh from disk.
std::unique_ptr<wf::Game> game;

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](std::string_view) {});
    // Every save is flushed to disk; in memory that costs nothing, so the fuzzer gets through far more
    // inputs.
    const fs::path scratch = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (scratch / "wf-fuzz-stored-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    documents = fs::path(pattern) / "docs";
    // Small shipped files: the fuzzer's time goes to the input, not to reading sixty levels three times a
    // run.
    resources = fs::path(pattern) / "res";
    fs::create_directories(resources);
    write(resources / "settings.json",
          R"({"soundstate": "on", "musicstate": "on", "bannerstate": "on", "hintstate": "on"})");
    write(resources / "levels.json", R"({"1": {"1": {"score": 0, "unlocked": "T"}}, "2": {}})");
    game = std::make_unique<wf::Game>(wf::GamePaths{resources, documents});
    // The level table a completion unlocks the next level from, as every board scene makes it.
    game->get<wf::levels>();
    return 0;
}

// The first byte picks the file (bit 0) and whether a good last copy lies beside it (bit 1); the rest is the
// file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string name = data[0] & 1 ? "levels.json" : "settings.json";
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
    fs::remove_all(documents);
    fs::create_directories(documents);
    write(documents / name, content);
    if (data[0] & 2) {
        write(documents / (name + ".bak"), name == "levels.json"
                                               ? R"({"1":{"1":{"score":5,"unlocked":"T"}}})"
                                               : R"({"soundstate":"off","musicstate":"on"})");
    }

    wf::gameconfig& config = game->get<wf::gameconfig>();
    config.getAppConfig() = wf::AppConfig{};
    config.openSettings();
    config.getGamelevels();
    const bool saved = config.UpdateLevelCompletion("1", 1, 123).saved;
    if (!config.saveSettings() || !saved) __builtin_trap();

    for (const char* stored : {"settings.json", "levels.json"}) {
        const engine::JsonResult reread = engine::readJsonFile(documents / stored);
        if (!reread || !reread.value->is_object()) __builtin_trap();
    }
    if (config.getGamelevels().progress("1", 1).score < 123) __builtin_trap();
    return 0;
}
