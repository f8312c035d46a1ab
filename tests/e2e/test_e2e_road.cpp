// The road from start-up to a level chooser's second page and back, driven through the real binary in
// automation mode: one command per line in, one JSON answer per line out, checking `state` at every step.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// One run of `wraithfall --headless --automate` on its own documents folder, spoken to through two pipes.
class Game {
  public:
    explicit Game(const std::filesystem::path& documents) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("no pipes");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            const std::string binary = std::string(WF_BINARY_DIR) + "/src/wraithfall";
            const std::string docs = documents.string();
            execl(binary.c_str(), binary.c_str(), "--headless", "--automate", "--resources", WF_ASSETS_DIR,
                  "--documents", docs.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Game() {
        if (to_) fclose(to_);
        if (from_) fclose(from_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Sends one command and returns its answer; an answer that is not JSON fails the test.
    Json send(const std::string& command) {
        std::fputs((command + "\n").c_str(), to_);
        std::fflush(to_);
        char* line = nullptr;
        size_t size = 0;
        const ssize_t got = getline(&line, &size, from_);
        std::string text = got > 0 ? std::string(line, static_cast<size_t>(got)) : std::string();
        std::free(line);
        Json answer = Json::parse(text, nullptr, false);
        EXPECT_FALSE(answer.is_discarded()) << command << " -> " << text;
        EXPECT_EQ(answer.value("ok", false), true) << command << " -> " << text;
        return answer;
    }
    Json state() { return send("state"); }
    std::vector<std::string> screens() { return state()["screens"].get<std::vector<std::string>>(); }
    bool shows(const std::string& text) {
        const Json now = state();
        for (const auto& t : now["texts"])
            if (t["text"] == text && t["alpha"].get<double>() > 0.05) return true;
        return false;
    }

  private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

using Screens = std::vector<std::string>;

TEST(RoadToALevel, StartUpPlayModePageTwoAndBack) {
    const auto documents =
        std::filesystem::temp_directory_path() / ("wf-e2e-road-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(documents);
    {
        // Progress of a player who reached the second page of the medium mode.
        Json progress = Json::object();
        for (int level = 1; level <= 60; ++level)
            progress["3"][std::to_string(level)] = {{"score", level == 1 ? 2500 : 0},
                                                    {"unlocked", level == 1 || level == 21 ? "T" : "F"}};
        std::FILE* file = std::fopen((documents / "levels.json").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(progress.dump().c_str(), file);
        std::fclose(file);
    }
    {
        Game game(documents);
        game.send("advance 4900");
        EXPECT_EQ(game.screens(), Screens{});  // still the splash
        game.send("advance 1200");
        EXPECT_EQ(game.screens(), Screens{"mainscreen"});
        EXPECT_TRUE(game.shows("How to Play"));
        EXPECT_EQ(game.state()["settings"]["soundstate"], "on");

        game.send("touch 160 315");  // Play
        game.send("advance 450");
        EXPECT_EQ(game.screens(), Screens{"choosemain"});
        EXPECT_TRUE(game.shows("MEDIUM"));

        game.send("advance 600");
        game.send("touch 160 195");  // the third mode, MEDIUM
        game.send("advance 650");
        EXPECT_EQ(game.screens(), Screens{"levelchoose"});
        EXPECT_TRUE(game.shows("MEDIUM"));
        EXPECT_TRUE(game.shows("Choose level box."));
        EXPECT_TRUE(game.shows("1"));
        EXPECT_TRUE(game.shows("2,500"));
        EXPECT_FALSE(game.shows("21"));

        game.send("touch 286 446");  // the right arrow
        game.send("advance 450");
        EXPECT_EQ(game.screens(), Screens{"levelchoose"});
        EXPECT_TRUE(game.shows("21"));
        EXPECT_FALSE(game.shows("22"));  // locked
        EXPECT_FALSE(game.shows("2,500"));
        game.send("key back");
        game.send("advance 250");
        EXPECT_EQ(game.screens(), Screens{"choosemain"});

        game.send("key back");
        game.send("advance 450");
        EXPECT_EQ(game.screens(), Screens{"mainscreen"});
        game.send("key back");
        EXPECT_EQ(game.screens(), (Screens{"mainscreen", "exitdialog"}));
        game.send("quit");
    }
    std::error_code ec;
    std::filesystem::remove_all(documents, ec);
}

}  // namespace
