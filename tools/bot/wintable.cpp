// Plays every level of the table with the headless bot, several seeds per level and mode, each play in a
// child process of its own so a crash is counted rather than ending the run, and prints the wins per level
// and mode. `--soak` plays the soak test's set instead (modes "3" and "5", one seed, at most 200 moves) and
// reports its crashes, soft-locks and whole run time.
//
// `--detail` adds one line per play: its outcome, the moves the bot made, the virtual time and the score.
//
//   wintable [--soak] [--detail] [-j JOBS] [--levels FIRST-LAST] [--modes 12345] [--seeds N] [--moves N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/bot/bot.hpp"

namespace {

using wf::bot::Outcome;

// One play. The mode is a single character held as a string, since main splits the mode list into
// characters.
struct Job {
    std::string mode;
    int level = 0;
    unsigned seed = 0;
};

// What the parent knows of a play once its child has ended. `outcome` is a name from outcomeName,
// or "crash" when the child gave no usable result.
struct Finished {
    Job job;
    bool crashed = false;
    std::string outcome;
    int moves = 0;
    long long score = 0;
    long long seconds = 0;  // virtual play time
    std::string detail;
};

struct Settings {
    bool soak = false;
    bool detail = false;
    int jobs = 8;
    int first = 1, last = 60;
    std::string modes = "12345";
    int seeds = 5;
    int moves = 1000;
};

// Options apply in the order given, and `--soak` overwrites modes, seeds and moves. So `--soak
// --seeds 3` plays three seeds, while `--seeds 3 --soak` plays one.
bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and steps past it. At the end of the line it gives an empty
        // string, which atoi turns into 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--soak") {
            s.soak = true;
            s.modes = "35";
            s.seeds = 1;
            s.moves = 200;
        } else if (a == "--detail") {
            s.detail = true;
        } else if (a == "-j") {
            // At least one job, because runAll starts no child while the number running is not
            // below this figure.
            s.jobs = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--levels") {
            const std::string range = next();
            // "5-9" gives levels 5 to 9 and "12" gives level 12 alone. A range that runs backwards
            // makes no jobs.
            const auto dash = range.find('-');
            s.first = std::atoi(range.substr(0, dash).c_str());
            s.last = dash == std::string::npos ? s.first : std::atoi(range.substr(dash + 1).c_str());
        } else if (a == "--modes") {
            s.modes = next();
        } else if (a == "--seeds") {
            s.seeds = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--moves") {
            s.moves = std::max(1, std::atoi(next().c_str()));
        } else {
            std::cerr << "usage: wintable [--soak] [--detail] [-j JOBS] [--levels FIRST-LAST] [--modes "
                         "12345] [--seeds N] "
                         "[--moves N]\n";
            return false;
        }
    }
    return true;
}

// The child's whole life: one play, its result as one line on the pipe.
[[noreturn]] void runChild(const Job& job, int maxMoves, int out) {
    // The child leaves through _exit, which runs no exit handlers and flushes no stdio buffers
    // inherited from the parent. A short or failed write ends with status 3, which the parent
    // counts as a crash.
    wf::bot::PlayOptions options;
    options.mode = job.mode;
    options.level = job.level;
    options.seed = job.seed;
    options.maxMoves = maxMoves;
    const wf::bot::PlayResult r = wf::bot::playHeadless(options, WF_ASSETS_DIR);
    std::ostringstream line;
    // The order must match what runAll extracts. The detail comes last because it may hold spaces;
    // the fields before it are single words.
    line << wf::bot::outcomeName(r.outcome) << ' ' << r.moves << ' ' << r.score << ' '
         << static_cast<long long>(r.virtualMs / 1000) << ' ' << r.detail << '\n';
    const std::string text = line.str();
    const ssize_t written = ::write(out, text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
}

// Keeps up to `s.jobs` children going: it fills the free places, waits for one child to end,
// collects its line and goes round again. Results come back in the order the children finish, not
// in job order.
std::vector<Finished> runAll(const std::vector<Job>& jobs, const Settings& s) {
    struct Running {
        Job job;
        int pipe = -1;
    };
    std::map<pid_t, Running> running;
    std::vector<Finished> done;
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < s.jobs) {
            int fds[2];
            if (::pipe(fds) != 0) {
                std::perror("pipe");
                std::exit(2);
            }
            // Text still in the buffer would be copied into the child by the fork and could be
            // printed twice.
            std::cout.flush();
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                runChild(jobs[next], s.moves, fds[1]);
            }
            ::close(fds[1]);
            // The parent's write end is closed by now, so reading meets end of file once the child
            // is gone, and children forked later do not inherit that end.
            running[pid] = {jobs[next], fds[0]};
            ++next;
        }
        int status = 0;
        // The pipe is read after the child has ended, so its line must fit in the pipe's buffer; a
        // longer one would block the child in its write while the parent waits here.
        const pid_t pid = ::waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) continue;
        Finished f;
        f.job = it->second.job;
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(it->second.pipe, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(it->second.pipe);
        running.erase(it);
        std::istringstream in(text);
        // A result counts when the child exited with 0 and its first four fields can be read; the
        // status is tested first, so a failed child's text is not parsed.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            !(in >> f.outcome >> f.moves >> f.score >> f.seconds)) {
            f.crashed = true;
            f.outcome = "crash";
            // A child ended by a signal is told by its number; "exit" stands for a non-zero status
            // or a line that could not be read.
            f.detail = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit";
        } else {
            // The rest of the line keeps its leading space, which parts it from the word before it
            // in the soft-lock report.
            std::getline(in, f.detail);
        }
        done.push_back(f);
    }
    return done;
}

// Mode "3" on level 12 gives "3/12". The tally and the table must build the key alike for the wins
// to be found.
std::string key(const std::string& mode, int level) {
    return mode + "/" + std::to_string(level);
}

}  // namespace

// Returns 0 when no play crashed or soft-locked, 1 when one did and 2 for bad arguments. Lost
// levels and spent move budgets do not fail the run.
int main(int argc, char** argv) {
    Settings s;
    if (!parse(argc, argv, s)) return 2;
    std::vector<Job> jobs;
    for (int level = s.first; level <= s.last; ++level)
        for (char mode : s.modes)
            for (int seed = 1; seed <= s.seeds; ++seed)
                jobs.push_back({std::string(1, mode), level, static_cast<unsigned>(seed)});

    const auto started = std::chrono::steady_clock::now();
    std::vector<Finished> done = runAll(jobs, s);
    // Restores the order of level, mode and seed, so that reports do not depend on which child
    // finished first.
    std::sort(done.begin(), done.end(), [](const Finished& a, const Finished& b) {
        return std::tie(a.job.level, a.job.mode, a.job.seed) < std::tie(b.job.level, b.job.mode, b.job.seed);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::map<std::string, int> wins;
    int crashes = 0, softlocks = 0;
    for (const Finished& f : done) {
        // Crashes carry the outcome "crash", so no play is counted both as a crash and as a
        // soft-lock.
        if (f.outcome == "completed") ++wins[key(f.job.mode, f.job.level)];
        if (f.crashed) ++crashes;
        if (f.outcome == "softlock") ++softlocks;
    }

    if (!s.soak) {
        std::cout << "Wins per level and mode (" << s.seeds << " seeds each, bot budget " << s.moves
                  << " moves)\n\nlevel";
        for (char mode : s.modes)
            std::cout << "  mode " << mode;
        std::cout << '\n';
        std::map<char, int> levelsWon;
        for (int level = s.first; level <= s.last; ++level) {
            // std::printf and std::cout take turns on one line here, which relies on the two
            // staying synchronised, as they are by default.
            std::printf("%5d", level);
            for (char mode : s.modes) {
                // A level without wins has no entry yet; indexing the map creates one with 0.
                const int w = wins[key(std::string(1, mode), level)];
                // Two wins make a level count as won, or one when a single seed is played: with 5
                // seeds 2/5 is enough, with 1 seed 1/1.
                if (w >= std::min(2, s.seeds)) ++levelsWon[mode];
                std::printf("  %4d/%d", w, s.seeds);
            }
            std::cout << '\n';
        }
        std::cout << "\nlevels won on at least " << std::min(2, s.seeds) << " seeds:";
        for (char mode : s.modes)
            std::cout << "  mode " << mode << ": " << levelsWon[mode] << "/" << (s.last - s.first + 1);
        std::cout << '\n';
    }
    if (s.detail)
        for (const Finished& f : done)
            std::cout << "level " << f.job.level << " mode " << f.job.mode << " seed " << f.job.seed << ": "
                      << f.outcome << " after " << f.moves << " moves and " << f.seconds
                      << " s of play, score " << f.score << '\n';
    // Crashes and soft-locks are listed with or without `--detail`, each with the level, mode and
    // seed needed to play it again.
    for (const Finished& f : done)
        if (f.crashed || f.outcome == "softlock")
            std::cout << f.outcome << ": level " << f.job.level << " mode " << f.job.mode << " seed "
                      << f.job.seed << " after " << f.moves << " moves" << f.detail << '\n';
    std::printf("%zu plays, %d crashes, %d soft-locks, %.1f s wall time on %d jobs%s\n", done.size(), crashes,
                softlocks, seconds, s.jobs, s.soak ? " (soak target: under 600 s on 8 jobs)" : "");
    return crashes == 0 && softlocks == 0 ? 0 : 1;
}
