// Drives one run of the real binary in automation mode: `wraithfall --headless --automate` on its own
// documents folder, spoken to through two pipes, one command per line in and one JSON answer per line out.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace wf::e2e {

using Json = nlohmann::ordered_json;

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() / ("wf-e2e-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class Driver {
  public:
    explicit Driver(const std::filesystem::path& documents, std::vector<std::string> extra = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("no pipes");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            std::vector<std::string> args = {std::string(WF_BINARY_DIR) + "/src/wraithfall",
                                             "--headless",
                                             "--automate",
                                             "--resources",
                                             WF_ASSETS_DIR,
                                             "--documents",
                                             documents.string()};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Driver() {
        closePipes();
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Sends one command and returns its answer; an answer that is not JSON, or not ok, fails the test.
    Json send(const std::string& command) {
        Json answer = ask(command);
        EXPECT_EQ(answer.value("ok", false), true) << command << " -> " << answer.dump();
        return answer;
    }
    // The same for a command that may be refused: only an answer that is not JSON fails the test.
    Json ask(const std::string& command) {
        std::fputs((command + "\n").c_str(), to_);
        std::fflush(to_);
        char* line = nullptr;
        size_t size = 0;
        const ssize_t got = getline(&line, &size, from_);
        std::string text = got > 0 ? std::string(line, static_cast<size_t>(got)) : std::string();
        std::free(line);
        Json answer = Json::parse(text, nullptr, false);
        EXPECT_FALSE(answer.is_discarded()) << command << " -> " << text;
        return answer;
    }
    Json state() { return send("state"); }
    std::vector<std::string> screens() { return state()["screens"].get<std::vector<std::string>>(); }
    // True when a text with this string is shown above alpha 0.05.
    bool shows(const std::string& text) {
        const Json now = state();
        for (const auto& t : now["texts"])
            if (t["text"] == text && t["alpha"].get<double>() > 0.05) return true;
        return false;
    }
    // Sends quit and waits for the process to end; returns its exit status.
    int quit() {
        send("quit");
        closePipes();
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    void closePipes() {
        if (to_) fclose(to_);
        if (from_) fclose(from_);
        to_ = from_ = nullptr;
    }

    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// From the start-up through Play and MEDIUM to a level on the chooser's first page, then its objective
// panel's play button: the level is in play when this returns.
inline void openMediumLevel(Driver& game, int level) {
    game.send("advance 6100");
    game.send("touch 160 315");  // Play
    game.send("advance 1100");
    game.send("touch 160 195");  // MEDIUM
    game.send("advance 700");
    const int k = level - 1;  // five tiles to a row, 55 points apart
    game.send("touch " + std::to_string(49 + 55 * (k % 5)) + " " + std::to_string(103 + 55 * (k / 5)));
    game.send("advance 700");
    game.send("touch 160 447");  // the objective panel's play button
    game.send("advance 1700");
}

}  // namespace wf::e2e
