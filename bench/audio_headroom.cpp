// Headroom of the mix in real play: a session played headless through the automation commands, with
// everything the mixer played written to a WAV file (`--audio-out`), then the loudest sample of that capture.
// The session goes from the start-up through the menus into a level, touches the objective panel's play
// button once the panel stands, and has the bot make real moves (read from `state`, sent as swipes from piece
// to piece) until the session's moves are made; a level that ends first is restarted from its end panel, as a
// player would. Match clips, specials, obstacles, voice lines and the music pile up as they do in play.
//
//   bench_audio_headroom [--mode M] [--level N] [--moves N] [--seconds S] [--seed N] [--keep FILE.wav]
//
// Defaults: level 2 of mode "5" (pulp and slime under every move), 60 moves. `--seconds` ends the session
// after that much play instead (with `--moves 0`) or whichever comes first. Target: the peak at -1 dBFS or
// below and not one full-scale sample. Exits 1, with the reason, when play does not start or stops taking
// moves: a session without moves measures nothing but the menus.
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/config.hpp"
#include "app/game.hpp"
#include "engine/net/json.hpp"
#include "engine/platform/platform.hpp"
#include "src/startup.hpp"
#include "tools/bot/bot.hpp"

namespace {

using engine::Json;

struct Options {
    std::string mode = "5";
    int level = 2;
    int moves = 60;
    double seconds = 0;  // of play; 0: no time limit
    unsigned seed = 0;   // 0: the headless platform's fixed seed
    std::filesystem::path keep;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (flag == "--mode")
            o.mode = value;
        else if (flag == "--level")
            o.level = std::atoi(value.c_str());
        else if (flag == "--moves")
            o.moves = std::atoi(value.c_str());
        else if (flag == "--seconds")
            o.seconds = std::atof(value.c_str());
        else if (flag == "--seed")
            o.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        else if (flag == "--keep")
            o.keep = value;
        else
            return std::nullopt;
    }
    const bool knownMode = o.mode.size() == 1 && o.mode[0] >= '1' && o.mode[0] <= '5';
    if (!knownMode || o.level < 1 || o.level > 20 || o.moves < 0 || o.seconds < 0 ||
        (o.moves == 0 && o.seconds == 0))
        return std::nullopt;
    return o;
}

// Why the session could not be played.
struct Failed {
    std::string why;
};

// A text shown in `state`, found by its whole string or its start.
std::optional<Json> textShown(const Json& state, const std::string& text, bool prefix = false) {
    for (const auto& t : state["texts"]) {
        const std::string shown = t["text"].get<std::string>();
        const bool matches = prefix ? shown.rfind(text, 0) == 0 : shown == text;
        if (matches && t["alpha"].get<double>() > 0.05) return t;
    }
    return std::nullopt;
}

bool showsScreen(const Json& state, const std::string& name) {
    for (const auto& s : state["screens"])
        if (s == name) return true;
    return false;
}

// The pieces on the board, cell by cell: their kinds and specials.
std::string kinds(const Json& level) {
    std::string all;
    for (const auto& cell : level["cells"])
        all += cell["ctypeid"].get<std::string>() + cell["special"].get<std::string>() + ",";
    return all;
}

bool ended(const Json& level) {
    return level["status"] == "completed" || level["status"] == "gameover";
}

bool settled(const Json& level) {
    return level["status"] == "playing" && level["animationcount"] == 0 && level["swapping"] == false &&
           level["cascading"] == false && level["gotmatch"] == false;
}

// What the session did, for the report.
struct Played {
    int moves = 0;            // swaps the game took and did not swap back
    std::int64_t points = 0;  // earned, summed over the plays
    int plays = 0, won = 0, lost = 0;
    double playMs = 0;  // from the start of play to the session's last move
};

class Session {
  public:
    Session(engine::Platform& platform, const Options& options)
        : platform_(platform), options_(options), random_(options.seed == 0 ? 1 : options.seed) {}

    Played run() {
        openLevel();
        startPlay();
        const double start = now();
        for (;;) {
            const Json level = state()["level"];
            if (!level.is_object()) throw Failed{"the level went away during play"};
            if (ended(level)) {
                endPlay(level);
                if (reached(start)) break;
                restart(level);
                startPlay();
                continue;
            }
            if (reached(start)) break;
            if (!settled(level)) {
                if (now() - lastMoveMs_ > kStallMs) throw Failed{"the board stopped taking moves"};
                advance(200);
                continue;
            }
            move(level);
        }
        played_.playMs = now() - start;
        // Let the last turn sound out: its cascade and voice line belong in the capture.
        advance(kTailMs);
        const Json level = state()["level"];
        if (level.is_object() && ended(level)) {
            endPlay(level);
        } else if (level.is_object() && !counted_) {
            played_.points += level["scorebuffer"].get<std::int64_t>();
            ++played_.plays;
        }
        return played_;
    }

  private:
    static constexpr double kStallMs = 60000;

    Json send(const std::string& line) {
        std::istringstream in(line + "\n");
        std::ostringstream out;
        platform_.runAutomation(in, out);
        const auto parsed = engine::parseJson(out.str());
        if (!parsed.value || !(*parsed.value).value("ok", false))
            throw Failed{"`" + line + "` was answered " + out.str()};
        return *parsed.value;
    }
    Json state() { return send("state"); }
    void advance(double ms) { send("advance " + std::to_string(ms)); }
    void touch(double x, double y) { send("touch " + std::to_string(x) + " " + std::to_string(y)); }
    double now() const { return platform_.engine().nowMs(); }

    // Runs frames until `ready` holds for the state, looking every `stepMs`; fails with `why` after
    // `limitMs`.
    template <typename Ready>
    Json waitFor(Ready&& ready, double limitMs, const std::string& why, double stepMs = 100) {
        for (double waited = 0;; waited += stepMs) {
            Json s = state();
            if (ready(s)) return s;
            if (waited >= limitMs) throw Failed{why};
            advance(stepMs);
        }
    }

    // From the start-up through Play, the mode and the level's tile on the chooser's first page.
    void openLevel() {
        waitFor([](const Json& s) { return showsScreen(s, "mainscreen"); }, 10000,
                "the main screen did not open");
        advance(1000);  // its controls fade in
        touch(160, 315);
        waitFor([](const Json& s) { return showsScreen(s, "choosemain"); }, 3000,
                "Play did not open the mode chooser");
        advance(1000);  // the mode buttons drop in
        touch(160, 65 + 65 * (options_.mode[0] - '1'));
        waitFor([](const Json& s) { return showsScreen(s, "levelchoose"); }, 3000,
                "the mode's button did not open the level chooser");
        advance(1000);
        const int k = options_.level - 1;
        touch(54 + 55 * (k % 5), 103 + 55 * (k / 5));
        const Json opened = waitFor([](const Json& s) { return s["level"].is_object(); }, 3000,
                                    "the level's tile opened nothing");
        if (opened["level"]["levelmode"] != options_.mode || opened["level"]["levelid"] != options_.level)
            throw Failed{"the tile opened another level"};
    }

    // Waits for the objective panel to come to rest, touches its play button and waits for the board to
    // take moves.
    void startPlay() {
        std::optional<double> lastY;
        int still = 0;
        waitFor(
            [&](const Json& s) {
                const auto heading = textShown(s, "Objective");
                const std::optional<double> y =
                    heading ? std::optional((*heading)["y"].get<double>()) : std::nullopt;
                still = y && lastY && *y == *lastY && *y > 0 ? still + 1 : 0;
                lastY = y;
                return still >= 3;
            },
            5000, "the objective panel never came to rest");
        const double headingY = *lastY;
        touch(160, headingY + kPlayBelowHeading);
        waitFor([](const Json& s) { return !textShown(s, "Objective") && settled(s["level"]); }, 5000,
                "play did not start: the objective panel stayed up after its play button was touched");
        lastMoveMs_ = now();
        counted_ = false;
    }

    // The bot's choice on the board `state` shows, sent as a swipe from the piece to its partner.
    void move(const Json& level) {
        const wf::bot::StateBoard board = wf::bot::boardFromState(level);
        const std::optional<wf::bot::Move> chosen = wf::bot::chooseMove(board.view(), random_, refused_);
        if (!chosen) {
            // No swap makes a run (or every one was refused): the game reshuffles a board without moves.
            if (now() - lastMoveMs_ > kStallMs) throw Failed{"no move for a minute and no reshuffle"};
            refused_.clear();
            advance(1000);
            return;
        }
        const Json& from = level["cells"][static_cast<std::size_t>(chosen->cell - 1)];
        const Json& to = level["cells"][static_cast<std::size_t>(chosen->partner - 1)];
        send("swipe " + std::to_string(from["x"].get<double>()) + " " +
             std::to_string(from["y"].get<double>()) + " " + std::to_string(to["x"].get<double>()) + " " +
             std::to_string(to["y"].get<double>()));
        // Only a level with a move limit counts its moves, so a move is a swap that started and did not
        // come back: once the pieces stand again the board is not the one the swipe was made on.
        const Json after =
            waitFor([](const Json& s) { return !s["level"].is_object() || s["level"]["swapping"] == false; },
                    kStallMs, "a swap never came to rest", 50)["level"];
        if (after.is_object() && kinds(after) != kinds(level)) {
            ++played_.moves;
            refused_.clear();
            lastMoveMs_ = now();
        } else {
            refused_.insert({chosen->cell, chosen->partner});
        }
    }

    void endPlay(const Json& level) {
        if (counted_) return;
        counted_ = true;
        played_.points += level["scorebuffer"].get<std::int64_t>();
        ++played_.plays;
        (level["status"] == "completed" ? played_.won : played_.lost) += 1;
    }

    // The restart button of the end panel, once the panel stands with its buttons.
    void restart(const Json& level) {
        const bool won = level["status"] == "completed";
        double x = 0, y = 0;
        if (won) {
            // The tally's lines come first; the buttons with its last one.
            waitFor([](const Json& s) { return titleShown(s).has_value(); }, 20000,
                    "the completion panel did not show");
            advance(kTallyMs);
            const std::optional<Json> title = titleShown(state());
            if (!title) throw Failed{"the completion panel went away"};
            x = (*title)["x"].get<double>() + kCompletionRestartX;
            y = (*title)["y"].get<double>() + kCompletionRestartBelowTitle;
        } else {
            std::optional<double> lastY;
            int still = 0;
            const Json standing = waitFor(
                [&](const Json& s) {
                    const auto line = textShown(s, "Score : ", true);
                    const std::optional<double> at =
                        line ? std::optional((*line)["y"].get<double>()) : std::nullopt;
                    still = at && lastY && *at == *lastY ? still + 1 : 0;
                    lastY = at;
                    return still >= 3;
                },
                20000, "the game-over panel never came to rest");
            const Json line = *textShown(standing, "Score : ", true);
            x = line["x"].get<double>();
            y = line["y"].get<double>() + kGameOverRestartBelowScore;
        }
        touch(x, y);
        waitFor(
            [](const Json& s) {
                const Json& l = s["level"];
                return l.is_object() && l["status"] == "playing" && l["scorebuffer"] == 0 &&
                       textShown(s, "Objective").has_value();
            },
            5000,
            std::string("the restart button of the ") + (won ? "completion" : "game-over") +
                " panel did not start the level again");
    }

    // The completion panel's title, "<mode> Level-<n> completed".
    static std::optional<Json> titleShown(const Json& state) {
        static const std::string kEnd = " completed";
        for (const auto& t : state["texts"]) {
            const std::string shown = t["text"].get<std::string>();
            if (shown.size() > kEnd.size() &&
                shown.compare(shown.size() - kEnd.size(), kEnd.size(), kEnd) == 0 &&
                t["alpha"].get<double>() > 0.05)
                return t;
        }
        return std::nullopt;
    }

    // The session's moves or its time are reached.
    bool reached(double start) const {
        if (options_.moves > 0 && played_.moves >= options_.moves) return true;
        return options_.seconds > 0 && now() - start >= options_.seconds * 1000;
    }

    // Where the end panels' restart buttons lie, from texts of the same panel.
    static constexpr double kPlayBelowHeading = 367;
    static constexpr double kGameOverRestartBelowScore = 55;
    static constexpr double kCompletionRestartX = -22;
    static constexpr double kCompletionRestartBelowTitle = 373;
    static constexpr double kTallyMs = 2500;
    static constexpr double kTailMs = 4000;

    engine::Platform& platform_;
    const Options& options_;
    std::mt19937 random_;
    std::set<std::pair<int, int>> refused_;
    Played played_;
    bool counted_ = false;  // the running play's end was counted
    double lastMoveMs_ = 0;
};

// Progress with the first levels of every mode open, so the chosen level's tile takes a touch.
void writeProgress(const std::filesystem::path& documents, int unlocked) {
    Json progress = Json::object();
    for (const char* mode : {"1", "2", "3", "4", "5"})
        for (int level = 1; level <= 60; ++level)
            progress[mode][std::to_string(level)] = {{"score", 0},
                                                     {"unlocked", level <= unlocked ? "T" : "F"}};
    std::ofstream(documents / "levels.json") << progress.dump();
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: bench_audio_headroom [--mode 1-5] [--level 1-20] [--moves N] [--seconds S] "
                     "[--seed N] [--keep FILE.wav]\n");
        return 2;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("wf-bench-headroom-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "documents");
    writeProgress(dir / "documents", options->level);
    const auto wav = options->keep.empty() ? dir / "mix.wav" : options->keep;
    Played played;
    {
        engine::PlatformOptions platformOptions;
        platformOptions.headless = true;
        platformOptions.automate = true;
        platformOptions.resources = WF_ASSETS_DIR;
        platformOptions.documents = dir / "documents";
        platformOptions.audioOut = wav;
        platformOptions.seed = options->seed;
        auto platform = engine::Platform::create(platformOptions, wf::config::content);
        if (!platform) {
            std::printf("no session: no headless platform\n");
            return 1;
        }
        wf::Game game(*platform);
        game.get<wf::main>().start();
        try {
            played = Session(*platform, *options).run();
        } catch (const Failed& failed) {
            std::printf("no session: %s\n", failed.why.c_str());
            std::filesystem::remove_all(dir);
            return 1;
        }
    }
    if (played.moves == 0) {
        std::printf("no session: play started but no move was made\n");
        std::filesystem::remove_all(dir);
        return 1;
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
    long fullScale = 0, pastMinusOne = 0;
    const int minusOne = static_cast<int>(32767 * std::pow(10.0, -1.0 / 20));
    for (short s : samples) {
        const int magnitude = std::abs(static_cast<int>(s));
        peak = std::max(peak, magnitude);
        fullScale += magnitude >= 32767;
        pastMinusOne += magnitude > minusOne;
    }
    std::printf(
        "session: level %d of mode \"%s\", %d moves made, %lld points scored, %d plays (%d won, %d lost), "
        "%.1f s of play, %.1f s captured\n",
        options->level, options->mode.c_str(), played.moves, static_cast<long long>(played.points),
        played.plays, played.won, played.lost, played.playMs / 1000,
        static_cast<double>(info.frames) / info.samplerate);
    std::printf("peak: %d of 32767 = %.2f dBFS (target -1 dBFS or below)\n", peak,
                peak > 0 ? 20 * std::log10(peak / 32767.0) : -INFINITY);
    std::printf("samples above -1 dBFS: %ld; full-scale samples: %ld (target 0)\n", pastMinusOne, fullScale);
    std::filesystem::remove_all(dir);
    return 0;
}
