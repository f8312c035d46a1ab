// Settings and progress on disk: first-use copies, recovery of broken files, round trips that keep what this
// version does not know, and the completion rules. Every test works in its own temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/log.hpp"

namespace wf {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// Creates the parent folders first, so a test can write into documents_ right after deleting it,
// or make a folder such as `.bad` by writing a file inside it. Binary mode and truncation make the
// file hold exactly `text`, which the byte-for-byte comparisons below need.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readFile(const fs::path& path) {
    // A missing file reads as an empty string instead of failing, so a test for which that matters
    // must check that the file exists.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Json readJson(const fs::path& path) {
    return Json::parse(readFile(path));
}

// All four states are "on", so an "off" seen in a test must have come from a documents file or
// from the record in memory.
const char* kShippedSettings =
    R"({"soundstate": "on", "musicstate": "on", "bannerstate": "on", "hintstate": "on"})";

// Level 1 of each mode open, level 2 of mode "1" too; the rest is left to the missing-entry rule on purpose.
const char* kShippedLevels = R"({
  "1": {"1": {"score": 0, "unlocked": "T"}, "2": {"score": 0, "unlocked": "T"}, "3": {"score": 0, "unlocked": "F"}},
  "2": {"1": {"score": 0, "unlocked": "T"}, "2": {"score": 0, "unlocked": "F"}},
  "3": {"1": {"score": 0, "unlocked": "T"}, "2": {"score": 0, "unlocked": "F"}},
  "4": {"1": {"score": 0, "unlocked": "T"}, "2": {"score": 0, "unlocked": "F"}},
  "5": {"1": {"score": 0, "unlocked": "T"}, "2": {"score": 0, "unlocked": "F"}}
})";

// A level table of 60 records, as the board scene hands the real one over: storage asks it only whether a
// number has a record.
struct SixtyLevels : LevelTableView {
    static constexpr int kCount = 60;
    // Valid numbers are 1 to 60 inclusive. That 61 has no record is what makes 60 the last level
    // for HasNextLevel() and the unlock rule.
    bool haslevel(int number) const override { return number >= 1 && number <= kCount; }
};

// Each test gets a fresh fixture with its own `res` and `docs` folders, a captured log and a Game
// that is built only on first use. That delay lets a test arrange the documents folder before the
// game looks at it.
class Storage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The generator is static, so it is seeded once per process and each test draws the next
        // number from it for its folder name.
        static std::mt19937 names(std::random_device{}());
        root_ = fs::temp_directory_path() / ("wf-storage-" + std::to_string(names()));
        resources_ = root_ / "res";
        documents_ = root_ / "docs";
        // Only the shipped files are put in place. The documents folder stays empty, which is the
        // state of a first launch.
        writeFile(resources_ / "settings.json", kShippedSettings);
        writeFile(resources_ / "levels.json", kShippedLevels);
        fs::create_directories(documents_);
        // The sink captures `this`, so it must be taken out again before the fixture is destroyed.
        // The sink it replaces is held in previousSink_ for that purpose.
        previousSink_ = engine::setLogSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        // game_ is still alive here and goes only with the fixture, after the folders are deleted.
        // With the old sink back in place, nothing logged during that teardown can reach log_.
        engine::setLogSink(previousSink_);
        std::error_code ec;
        // The error_code overload does not throw when the cleanup fails, and the code is ignored,
        // so leftover files do not fail a test.
        fs::remove_all(root_, ec);
    }

    Game& game() {
        // The level table is attached in the same step as the build, so a Game made after
        // relaunch() has it too.
        if (!game_) {
            game_ = std::make_unique<Game>(GamePaths{resources_, documents_});
            game_->get<gameconfig>().attachLevelTable(&table_);
        }
        return *game_;
    }
    // relaunch() destroys the Game, so a reference taken from here before it must not be used
    // afterwards. The tests call config() anew each time.
    gameconfig& config() { return game().get<gameconfig>(); }
    // A new run on the same folders, as after a restart.
    void relaunch() { game_.reset(); }
    fs::path doc(const std::string& name) const { return documents_ / name; }
    int lastLevel() { return SixtyLevels::kCount; }

    // Makes a file look old, so a rewrite shows in its modification time.
    void age(const fs::path& path) {
        // A full day is far more than the resolution of file times, so even a rewrite that follows
        // at once gets a clearly different time.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }

    fs::path root_, resources_, documents_;
    // Declared before game_, so it is destroyed after it: the Game holds a pointer to this table
    // for as long as it lives.
    SixtyLevels table_;
    std::unique_ptr<Game> game_;
    std::vector<std::string> log_;
    engine::LogSink previousSink_;
};

// The two files are copied independently: opening the settings must not create the progress file,
// which appears with the first getGamelevels().
TEST_F(Storage, FirstLaunchCopiesEachShippedFileBeforeItsFirstRead) {
    EXPECT_FALSE(fs::exists(doc("settings.json")));
    EXPECT_FALSE(fs::exists(doc("levels.json")));

    config().openSettings();
    EXPECT_EQ(readJson(doc("settings.json")), Json::parse(kShippedSettings));
    EXPECT_FALSE(fs::exists(doc("levels.json"))) << "progress is copied only when first needed";

    const LevelMenuStats stats = config().getGamelevels();
    EXPECT_EQ(stats.record, Json::parse(kShippedLevels));
    EXPECT_EQ(readJson(doc("levels.json")), Json::parse(kShippedLevels));

    // Later writes go to the copies; the shipped files stay as they were.
    config().getAppConfig().musicstate = "off";
    ASSERT_TRUE(config().saveSettings());
    // 700 beats the shipped score of 0, so this call really writes to the copy.
    config().UpdateLevelCompletion("1", 1, 700);
    EXPECT_EQ(readJson(doc("settings.json"))["musicstate"], "off");
    EXPECT_EQ(readJson(doc("levels.json"))["1"]["1"]["score"], 700);
    // The shipped files are compared as raw text, not as parsed values, so rewriting them with the
    // same content in another layout would fail as well.
    EXPECT_EQ(readFile(resources_ / "settings.json"), kShippedSettings);
    EXPECT_EQ(readFile(resources_ / "levels.json"), kShippedLevels);
}

TEST_F(Storage, AnExistingDocumentsFileIsNeverReplacedByTheShippedOne) {
    // Three of the four states differ from the shipped ones, so a copy over this file would show
    // in the checks below.
    writeFile(doc("settings.json"),
              R"({"soundstate": "off", "musicstate": "off", "bannerstate": "on", "hintstate": "off"})");
    config().openSettings();
    const AppConfig& app = config().getAppConfig();
    EXPECT_EQ(app.soundstate, "off");
    EXPECT_EQ(app.musicstate, "off");
    EXPECT_EQ(app.bannerstate, "on");
    EXPECT_EQ(app.hintstate, "off");
}

TEST_F(Storage, MissingShippedFilesGiveDefaultsWithoutACrash) {
    fs::remove(resources_ / "settings.json");
    fs::remove(resources_ / "levels.json");
    config().openSettings();
    EXPECT_EQ(config().getAppConfig().soundstate, "on");
    const LevelMenuStats stats = config().getGamelevels();
    // With no file to read, the rule for missing entries decides: level 1 of a mode is open and
    // level 2 is locked.
    EXPECT_TRUE(stats.isUnlocked("4", 1));
    EXPECT_FALSE(stats.isUnlocked("4", 2));
    // The defaults are not taken silently, since the missing files must leave at least one line in
    // the log.
    EXPECT_FALSE(log_.empty());
}

TEST_F(Storage, UnknownKeysAndOddStatesSurviveARoundTrip) {
    // The unknown keys stand between and after the known ones, one with nested content and one a
    // fraction, so a loss, a change or a move of either shows after the save.
    const std::string stored =
        R"({"soundstate": "maybe", "theme": {"colours": [1, 2, 3]}, "musicstate": "off", "bannerstate": "on", "hintstate": "on", "volume": 0.25})";
    writeFile(doc("settings.json"), stored);
    config().openSettings();
    EXPECT_EQ(config().getAppConfig().soundstate, "maybe")
        << "an odd state of the right type is kept as it is";

    config().getAppConfig().hintstate = "off";
    ASSERT_TRUE(config().saveSettings());
    Json expect = Json::parse(stored);
    expect["hintstate"] = "off";
    const Json saved = readJson(doc("settings.json"));
    EXPECT_EQ(saved, expect);
    // The order of the keys counts too: the edited hintstate must stay in fifth place. A save that
    // wrote the four known states first and the rest after them would fail here.
    std::vector<std::string> order;
    for (const auto& [key, value] : saved.items())
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"soundstate", "theme", "musicstate", "bannerstate",
                                               "hintstate", "volume"}));

    writeFile(doc("levels.json"), R"({"version": 7,
        "1": {"1": {"score": 10, "unlocked": "T", "stars": 2}, "2": {"score": 0, "unlocked": "F"}, "note": "x"},
        "2": {"1": {"score": 0, "unlocked": "T"}}})");
    // 50 beats the stored 10, which forces a rewrite. The unknown keys sit at three depths (the
    // root, a mode and a level entry), and the number under "version" must not be taken for a
    // broken mode.
    config().UpdateLevelCompletion("1", 1, 50);
    const Json levelsSaved = readJson(doc("levels.json"));
    EXPECT_EQ(levelsSaved["version"], 7);
    EXPECT_EQ(levelsSaved["1"]["note"], "x");
    EXPECT_EQ(levelsSaved["1"]["1"]["stars"], 2);
    EXPECT_EQ(levelsSaved["1"]["1"]["score"], 50);
}

TEST_F(Storage, AStateMissingFromTheFileLeavesTheRecordAsItIs) {
    writeFile(doc("settings.json"), R"({"soundstate": "off"})");
    // Set before the file is opened, and the file has no hintstate. Were missing states reset to
    // the default, this would read "on" again.
    config().getAppConfig().hintstate = "off";
    config().openSettings();
    EXPECT_EQ(config().getAppConfig().soundstate, "off");
    EXPECT_EQ(config().getAppConfig().musicstate, "on");
    EXPECT_EQ(config().getAppConfig().hintstate, "off");
}

// `name` labels the round in a failure message, and `text` is written to the stored file exactly
// as it stands.
struct BrokenCase {
    const char* name;
    const char* text;
};

// Three kinds of damage: text that does not parse, valid JSON that is not an object, and an object
// with a known state that is not text. A wrong word such as "maybe" is not among them, because its
// type is right.
const BrokenCase kBrokenSettings[] = {
    {"empty", ""},
    {"truncated", R"({"soundstate": "off", "musicst)"},
    {"not json", "sound=off"},
    {"array", R"(["on", "off"])"},
    {"text", R"("on")"},
    {"number state", R"({"soundstate": 0, "musicstate": "on", "bannerstate": "on", "hintstate": "on"})"},
    {"object state",
     R"({"soundstate": "on", "musicstate": {"v": 1}, "bannerstate": "on", "hintstate": "on"})"},
};

TEST_F(Storage, BrokenSettingsRecoverFromTheLastGoodCopyElseTheShippedOne) {
    const std::string good =
        R"({"soundstate": "off", "musicstate": "off", "bannerstate": "off", "hintstate": "on"})";
    for (bool withBackup : {true, false}) {
        for (const auto& c : kBrokenSettings) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? " with backup" : " without backup"));
            relaunch();
            // Also removes the `.bad` and `.bak` files of the round before. Without this a
            // "without backup" round could recover from a stale copy. writeFile() makes the folder
            // again.
            fs::remove_all(documents_);
            if (withBackup) writeFile(doc("settings.json.bak"), good);
            writeFile(doc("settings.json"), c.text);
            config().openSettings();
            const std::string expect = withBackup ? good : kShippedSettings;
            EXPECT_EQ(config().getAppConfig().soundstate, Json::parse(expect)["soundstate"]);
            // The whole record is replaced, not only the bad key. In "number state" with a backup,
            // the broken file's own bannerstate "on" gives way to the backup's "off".
            EXPECT_EQ(config().settings().record, Json::parse(expect));
            // The recovery reaches the disk as well: the stored file is whole again before
            // anything has been saved.
            EXPECT_EQ(readJson(doc("settings.json")), Json::parse(expect));
            EXPECT_EQ(readFile(doc("settings.json.bad")), c.text) << "the broken file is kept for a look";
        }
    }
}

// The checks go down to the single entry: a mode must be an object, an entry too, its score a
// number and its lock state text. One entry of the wrong type makes the whole file count as
// broken.
const BrokenCase kBrokenLevels[] = {
    {"empty", ""},
    {"truncated", R"({"1": {"1": {"score": 120, "unlo)"},
    {"not json", "<html>oops</html>"},
    {"array", "[]"},
    {"null", "null"},
    {"mode not object", R"({"1": [], "2": {}})"},
    {"entry not object", R"({"1": {"1": 5}})"},
    {"score as text", R"({"1": {"1": {"score": "120", "unlocked": "T"}}})"},
    {"unlocked as bool", R"({"1": {"1": {"score": 120, "unlocked": true}}})"},
};

TEST_F(Storage, BrokenProgressKeepsTheLastGoodProgress) {
    for (const auto& c : kBrokenLevels) {
        SCOPED_TRACE(c.name);
        relaunch();
        fs::remove_all(documents_);
        // Two completions: the second save keeps the file of the first as the last good copy.
        config().UpdateLevelCompletion("1", 1, 300);
        // The last good copy thus holds the 300 of mode "1" but not yet this 400. The checks below
        // look at mode "1" only.
        config().UpdateLevelCompletion("2", 1, 400);
        ASSERT_TRUE(fs::exists(doc("levels.json.bak")));
        writeFile(doc("levels.json"), c.text);

        const LevelMenuStats stats = config().getGamelevels();
        EXPECT_EQ(stats.progress("1", 1).score, 300);
        EXPECT_EQ(stats.progress("1", 2).unlocked, "T");
        EXPECT_EQ(readFile(doc("levels.json.bad")), c.text);
        // The restored file is what the next completion builds on.
        config().UpdateLevelCompletion("1", 2, 90);
        const Json saved = readJson(doc("levels.json"));
        // The 300 was in the restored file and not in this completion, so finding it next to the
        // new 90 shows that the save added to the recovered progress.
        EXPECT_EQ(saved["1"]["1"]["score"], 300);
        EXPECT_EQ(saved["1"]["2"]["score"], 90);
    }
}

TEST_F(Storage, BrokenProgressWithoutABackupFallsBackToTheShippedFile) {
    // The documents folder is new and nothing has been saved yet, so there is no `.bak` to recover
    // from.
    writeFile(doc("levels.json"), "{\"1\": ");
    const LevelMenuStats stats = config().getGamelevels();
    EXPECT_EQ(stats.record, Json::parse(kShippedLevels));
    EXPECT_EQ(readFile(doc("levels.json.bad")), "{\"1\": ");
}

TEST_F(Storage, ABrokenFileNeverBecomesTheLastGoodCopy) {
    const std::string good =
        R"({"soundstate": "off", "musicstate": "on", "bannerstate": "on", "hintstate": "on"})";
    writeFile(doc("settings.json"), good);
    config().openSettings();
    // Nothing has changed since the file was read, yet this save is what puts the good file at
    // `.bak`, as the next line requires.
    ASSERT_TRUE(config().saveSettings());
    ASSERT_EQ(readJson(doc("settings.json.bak")), Json::parse(good));
    // The file breaks behind the game's back; the next save must not push out the good copy with it.
    writeFile(doc("settings.json"), "{\"soundstate\": ");
    // The save works from the record in memory, so soundstate is still "off" on disk afterwards
    // although the stored file could not be parsed at that moment.
    ASSERT_TRUE(config().saveSettings());
    EXPECT_EQ(readJson(doc("settings.json.bak")), Json::parse(good));
    EXPECT_EQ(readJson(doc("settings.json"))["soundstate"], "off");
}

// A stored file as it could be found: `deep` arrays nested in an unknown key (0: none), ending in a line
// break as the game writes it, padded with spaces to `size` bytes when that is larger.
std::string storedText(const std::string& name, int deep, std::size_t size = 0) {
    Json value =
        name == "settings.json"
            ? Json{{"soundstate", "off"}, {"musicstate", "on"}, {"bannerstate", "off"}, {"hintstate", "on"}}
            : Json{{"1",
                    {{"1", {{"score", 77}, {"unlocked", "T"}}}, {"2", {{"score", 0}, {"unlocked", "T"}}}}}};
    std::string text = value.dump();
    if (deep > 0) {
        // The nested arrays are spliced in as text, so no deeply nested value has to be built
        // here. The closing brace is dropped and put back at the end: a depth of 2 gives a text
        // ending in ,"deep":[[]]} before the line break.
        text.pop_back();
        text += ",\"deep\":" + std::string(static_cast<std::size_t>(deep), '[') +
                std::string(static_cast<std::size_t>(deep), ']') + "}";
    }
    text += "\n";
    // Spaces after the closing brace are valid JSON, so the padding changes the size and nothing
    // else. A `size` below the natural length is ignored.
    if (text.size() < size) text += std::string(size - text.size(), ' ');
    return text;
}

// The last good copy each file falls back to, different from both the shipped file and the fixtures above.
Json lastGood(const std::string& name) {
    // Each source can be told from the others: music and hints are off here, sound and banner in
    // storedText(), nothing in the shipped file. For the progress, level 1 scores 300 here, 77
    // there and 0 as shipped.
    return name == "settings.json" ? Json{{"soundstate", "on"},
                                          {"musicstate", "off"},
                                          {"bannerstate", "on"},
                                          {"hintstate", "off"}}
                                   : Json{{"1",
                                           {{"1", {{"score", 300}, {"unlocked", "T"}}},
                                            {"2", {{"score", 0}, {"unlocked", "T"}}}}}};
}

// Each case runs for both files, with and without a last good copy, and ends with a save to show
// that the recovered file can be used.
TEST_F(Storage, FilesThatAreNoFilesOrNestTooDeeplyOrAreHugeAreMovedAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // puts the odd thing at the stored file's path
        bool kept;                                  // a good file, read and saved as it is
        fs::file_type aside;                        // what lies at `.bad` afterwards (not_found: nothing)
    };
    const fs::path elsewhere = root_ / "elsewhere";
    // 1048576 bytes. The limit is inclusive: a file of exactly this size is kept, and one of
    // 1048577 is moved aside.
    const std::size_t limit = 1u << 20;
    const auto text = [](int deep, std::size_t size = 0) {
        // The inner lambda captures both numbers by value because it runs long after this call has
        // returned. On depth, 63 arrays inside the outer object are accepted and 64 are not.
        return
            [deep, size](const fs::path& path) { writeFile(path, storedText(path.filename(), deep, size)); };
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, false, fs::file_type::not_found},
        {"a folder", [](const fs::path& path) { fs::create_directories(path / "inside"); }, false,
         fs::file_type::directory},
        {"a link to a folder",
         [&](const fs::path& path) {
             // The target lies outside documents_, so moving or deleting the link leaves it alone
             // and its survival can be checked afterwards.
             fs::create_directories(elsewhere);
             fs::create_directory_symlink(elsewhere, path);
         },
         false, fs::file_type::symlink},
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false,
         fs::file_type::fifo},
        {"nested 63 deep in an unknown key", text(63), true, fs::file_type::not_found},
        {"nested 64 deep in an unknown key", text(64), false, fs::file_type::regular},
        {"nested 100000 deep", text(100000), false, fs::file_type::regular},
        {"nested 200000 deep", text(200000), false, fs::file_type::regular},
        {"exactly 1 MiB", text(0, limit), true, fs::file_type::not_found},
        {"one byte over 1 MiB", text(0, limit + 1), false, fs::file_type::regular},
    };
    for (const std::string name : {"settings.json", "levels.json"}) {
        for (bool withBackup : {true, false}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(name + ": " + c.name + (withBackup ? " with a last good copy" : " without"));
                relaunch();
                fs::remove_all(documents_);
                // The link's target is not inside documents_, so it needs its own cleanup between
                // rounds.
                fs::remove_all(elsewhere);
                fs::create_directories(documents_);
                if (withBackup) writeFile(doc(name + ".bak"), lastGood(name).dump());
                c.make(doc(name));
                // Read only for files that are kept: opening the FIFO here would block until some
                // writer came, and a folder has no text to read.
                const std::string before = c.kept ? readFile(doc(name)) : std::string();

                const Json record = name == "settings.json" ? config().openSettings().record
                                                            : config().getGamelevels().record;
                // A good file wins, then the last good copy, then the shipped file.
                const Json expect =
                    c.kept       ? Json::parse(before)
                    : withBackup ? lastGood(name)
                                 : Json::parse(name == "settings.json" ? kShippedSettings : kShippedLevels);
                EXPECT_EQ(record, expect);
                // symlink_status() does not follow links, so a link left at this path would be
                // reported as a link and not as what it points to.
                EXPECT_EQ(fs::symlink_status(doc(name)).type(), fs::file_type::regular);
                EXPECT_EQ(readJson(doc(name)), expect);
                EXPECT_EQ(fs::symlink_status(doc(name + ".bad")).type(), c.aside);
                // `.restore` is a working file of the recovery and must be gone once the recovery
                // is complete.
                EXPECT_FALSE(fs::exists(doc(name + ".restore")));
                if (c.aside == fs::file_type::symlink) {
                    EXPECT_TRUE(fs::is_directory(elsewhere))
                        << "only the link is moved, not what it leads to";
                }

                // Saving keeps what the file holds and never makes it larger than it was read.
                if (name == "settings.json") {
                    ASSERT_TRUE(config().saveSettings());
                } else {
                    // As many digits as the fixture's 77, so only the layout could change the size.
                    ASSERT_TRUE(config().UpdateLevelCompletion("1", 1, 99).saved);
                }
                // After a recovery from lastGood() the stored 300 beats the 99, so that completion
                // has nothing to write and still reports `saved`.
                const std::string saved = readFile(doc(name));
                EXPECT_EQ(Json::parse(saved).contains("deep"), expect.contains("deep"));
                if (c.kept) {
                    // Growth would matter at the limit: a file read at exactly 1 MiB and saved one
                    // byte larger would be moved aside at the next start.
                    EXPECT_LE(saved.size(), before.size());
                }
            }
        }
    }
}

// For each step a child process starts the recovery and ends itself on reaching that step. The
// parent then starts on whatever files the child left behind.
TEST_F(Storage, AStartKilledAtAnyStepOfRecoveryLosesNoProgress) {
    for (const char* step : {"staged", "moved aside", "restored"}) {
        SCOPED_TRACE(step);
        relaunch();
        fs::remove_all(documents_);
        // The second save keeps the file of the first as the last good copy.
        config().UpdateLevelCompletion("1", 1, 300);
        config().UpdateLevelCompletion("2", 1, 400);
        writeFile(doc("levels.json"), "{\"1\": {\"1\": ");
        // Drops the Game before the fork, so parent and child both begin without one and each
        // reads the folders afresh.
        relaunch();

        // The child's Game exists only in the child's memory. The parent's game_ stays empty, so
        // its getGamelevels() below is a true new start that shares nothing but the files.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            config().setStorageStepHook([step](std::string_view reached) {
                // _exit() runs no destructors and no TearDown(), so nothing is tidied up, as in a
                // kill. Status 0 means the step was reached; a recovery that runs to its end
                // without reporting it leaves with 1.
                if (reached == step) ::_exit(0);
            });
            config().getGamelevels();
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the recovery never reached this step";

        // The next start finds the progress of the last good copy, and the next save builds on it.
        const LevelMenuStats stats = config().getGamelevels();
        // A start that took a missing levels.json for a first launch would copy the shipped file
        // and read 0 here, not 300.
        EXPECT_EQ(stats.progress("1", 1).score, 300);
        EXPECT_EQ(stats.progress("1", 2).unlocked, "T");
        config().UpdateLevelCompletion("1", 2, 90);
        const Json saved = readJson(doc("levels.json"));
        EXPECT_EQ(saved["1"]["1"]["score"], 300);
        EXPECT_EQ(saved["1"]["2"]["score"], 90);
        // The save after the recovery renews the last good copy too, and that copy must also hold
        // the old progress.
        EXPECT_EQ(readJson(doc("levels.json.bak"))["1"]["1"]["score"], 300);
    }
}

TEST_F(Storage, ABrokenFileThatCannotBeMovedAsideStaysAndTheLogSaysSo) {
    writeFile(doc("settings.json.bak"), lastGood("settings.json").dump());
    writeFile(doc("settings.json"), "{\"soundstate\": ");
    // A folder that is not empty where the broken file would go: the rename fails, even for root.
    writeFile(doc("settings.json.bad") / "keep", "x");
    // Empties the log so that the count below covers only the start of the game and this one read.
    log_.clear();

    EXPECT_EQ(config().openSettings().record, lastGood("settings.json"));
    // The recovery is in memory only: the record comes from the backup, while the broken file
    // stays where it was, byte for byte.
    EXPECT_EQ(readFile(doc("settings.json")), "{\"soundstate\": ");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("cannot be moved aside as settings.json.bad"), std::string::npos) << log_[0];
    EXPECT_NE(log_[0].find("using its last good copy for this run"), std::string::npos) << log_[0];
    // This is the wording of a move that worked, so it must not appear next to the report of the
    // failure.
    EXPECT_EQ(log_[0].find("; moved aside"), std::string::npos) << log_[0];
    EXPECT_FALSE(fs::exists(doc("settings.json.restore")));
}

TEST_F(Storage, CompletionKeepsTheHigherScoreAndUnlocksTheNextLevel) {
    struct Case {
        const char* name;
        // Held as Json so that a case can store a whole number or a fraction such as 799.5.
        Json storedScore;
        const char* nextUnlocked;  // nullptr: the next level has no entry
        std::int64_t score;
        // Text as the game returns it: "T" for a new best, "F" otherwise. An equal score is no new
        // best (800 on 800 gives "F"), but a stored 0 counts as not yet played, so 0 on 0 gives
        // "T".
        const char* hiscore;
        std::int64_t expectScore;
        const char* expectNext;
        // True when the file must be written again. That is separate from `hiscore`: in "lower but
        // next locked" the score stays 800, but the unlock alone forces a write.
        bool rewritten;
    };
    const Case cases[] = {
        {"first win", 0, "F", 500, "T", 500, "T", true},
        {"stored zero, new zero", 0, "T", 0, "T", 0, "T", true},
        {"lower replay", 800, "T", 500, "F", 800, "T", false},
        {"equal replay", 800, "T", 800, "F", 800, "T", false},
        {"lower but next locked", 800, "F", 500, "F", 800, "T", true},
        {"better replay", 800, "T", 900, "T", 900, "T", true},
        {"odd lock state is kept", 800, "maybe", 500, "F", 800, "maybe", false},
        {"missing next entry is made", 800, nullptr, 500, "F", 800, "T", true},
        {"fractional stored score", 799.5, "T", 800, "T", 800, "T", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        Json levelsFile = Json::parse(kShippedLevels);
        levelsFile["3"]["1"] = {{"score", c.storedScore}, {"unlocked", "T"}};
        if (c.nextUnlocked) {
            levelsFile["3"]["2"] = {{"score", 0}, {"unlocked", c.nextUnlocked}};
        } else {
            // The level table still has a level 2, so the completion must create the entry that is
            // missing from the file.
            levelsFile["3"].erase("2");
        }
        writeFile(doc("levels.json"), levelsFile.dump());
        age(doc("levels.json"));
        // Taken after age(), so it is the time the file system actually stored, and an untouched
        // file compares equal to it.
        const auto before = fs::last_write_time(doc("levels.json"));
        const std::string beforeText = readFile(doc("levels.json"));

        const CompletionResult result = config().UpdateLevelCompletion("3", 1, c.score);
        EXPECT_EQ(result.hiscore, c.hiscore);
        // `saved` does not mean that a write took place: a lower replay expects it to be true
        // although the file is left alone.
        EXPECT_TRUE(result.saved);
        const Json after = readJson(doc("levels.json"));
        EXPECT_EQ(after["3"]["1"]["score"].get<double>(), static_cast<double>(c.expectScore));
        EXPECT_EQ(after["3"]["2"]["unlocked"], c.expectNext);
        EXPECT_EQ(fs::last_write_time(doc("levels.json")) != before, c.rewritten);
        // The fixture is a bare dump(), whereas the game ends its files with a line break. So the
        // text differs after a rewrite even in the 0 on 0 case, where no value changes.
        EXPECT_EQ(readFile(doc("levels.json")) != beforeText, c.rewritten);
        // Only mode "3" moves.
        for (const char* other : {"1", "2", "4", "5"})
            EXPECT_EQ(after[other], levelsFile[other]) << other;
    }
}

TEST_F(Storage, TheLastLevelOfTheTableUnlocksNothing) {
    const int last = lastLevel();
    ASSERT_GT(last, 1);
    const std::string lastKey = std::to_string(last);
    Json levelsFile = Json::parse(kShippedLevels);
    levelsFile["2"][lastKey] = {{"score", 0}, {"unlocked", "T"}};
    writeFile(doc("levels.json"), levelsFile.dump());

    EXPECT_EQ(config().UpdateLevelCompletion("2", last, 1200).hiscore, "T");
    const Json after = readJson(doc("levels.json"));
    EXPECT_EQ(after["2"][lastKey]["score"], 1200);
    // With 60 levels in the table there must be no entry "61", even though the completion itself
    // was stored.
    EXPECT_FALSE(after["2"].contains(std::to_string(last + 1)));
    EXPECT_EQ(config().UpdateLevelCompletion("2", last, 1100).hiscore, "F");
}

TEST_F(Storage, MissingEntriesReadLockedAndAreMadeByTheCompletionThatUnlocksThem) {
    // An empty object is a valid file without progress, not a broken one, so neither the backup
    // nor the shipped file takes its place.
    writeFile(doc("levels.json"), "{}");
    const LevelMenuStats empty = config().getGamelevels();
    for (const char* mode : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(empty.progress(mode, 1).unlocked, "T");
        EXPECT_EQ(empty.progress(mode, 2).unlocked, "F");
        EXPECT_EQ(empty.progress(mode, 2).score, 0);
    }

    ASSERT_GE(lastLevel(), 3);
    // Level 2 has no entry and reads as locked, yet its completion is accepted. It makes two
    // entries: level 2, open with 333, and level 3, open with 0.
    const CompletionResult result = config().UpdateLevelCompletion("4", 2, 333);
    EXPECT_EQ(result.hiscore, "T");
    const LevelMenuStats stats = config().getGamelevels();
    EXPECT_EQ(stats.progress("4", 2).score, 333);
    EXPECT_EQ(stats.progress("4", 2).unlocked, "T");
    EXPECT_EQ(stats.progress("4", 3).unlocked, "T");
    EXPECT_EQ(stats.progress("4", 3).score, 0);
    // The defaults read above were never stored: only the mode that was played gets an entry.
    EXPECT_FALSE(stats.record.contains("1"));
}

// A hand-edited file: each stored score reads as a score the game could have made, and level 1 stays open
// whatever its entry says (a later level's odd lock is kept as it is).
TEST_F(Storage, HandEditedScoresReadAsWholeScoresAndTheFirstLevelIsAlwaysOpen) {
    struct Case {
        const char* stored;  // the score as written in the file
        std::int64_t score;
    };
    // Fractions are cut off (12.75 gives 12), negative scores become 0, and whatever exceeds the
    // signed 64-bit range becomes its maximum.
    const Case cases[] = {
        {"300", 300},
        {"12.75", 12},
        {"0.5", 0},
        {"-5", 0},
        {"-0.5", 0},
        {"9223372036854775807", 9223372036854775807},
        {"9223372036854775808", 9223372036854775807},
        {"18446744073709551616", 9223372036854775807},  // 2^64, past every integer type
        {"1e300", 9223372036854775807},
        {"-1e300", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The score is pasted in as text so that its digits reach the game's parser unchanged.
        // 2^64 could not be held in the `score` field of the case.
        writeFile(doc("levels.json"),
                  std::string(R"({"3": {"4": {"score": )") + c.stored + R"(, "unlocked": "T"}}})");
        // There is no relaunch() between the rounds, so getGamelevels() has to read the file again
        // at each call to see the new score.
        EXPECT_EQ(config().getGamelevels().progress("3", 4).score, c.score);
    }

    struct LockCase {
        const char* stored;
        const char* first;  // level 1 as read
        const char* later;  // level 2 as read
    };
    // Both levels get the same stored state. Level 1 reads "T" in each case, while level 2 reads
    // back exactly what was stored, even empty text.
    const LockCase locks[] = {{"F", "T", "F"}, {"maybe", "T", "maybe"}, {"", "T", ""}, {"t", "T", "t"}};
    for (const LockCase& c : locks) {
        SCOPED_TRACE(c.stored);
        const std::string entry = std::string(R"({"score": 0, "unlocked": ")") + c.stored + "\"}";
        writeFile(doc("levels.json"), R"({"5": {"1": )" + entry + R"(, "2": )" + entry + "}}");
        const LevelMenuStats stats = config().getGamelevels();
        EXPECT_EQ(stats.progress("5", 1).unlocked, c.first);
        EXPECT_EQ(stats.progress("5", 2).unlocked, c.later);
        EXPECT_TRUE(stats.isUnlocked("5", 1));
        // A completion of level 1 leaves its own entry as the file had it.
        EXPECT_EQ(config().UpdateLevelCompletion("5", 1, 900).hiscore, "T");
        // Level 1 is opened only when it is read. The file keeps its odd state even after a
        // completion has written a new score to the same entry.
        EXPECT_EQ(readJson(doc("levels.json"))["5"]["1"]["unlocked"], c.stored);
    }
}

TEST_F(Storage, TheLevelIdMayBeGivenAsText) {
    ASSERT_GE(lastLevel(), 3);
    EXPECT_EQ(config().HasNextLevel(1), 2);
    // Text holding a number behaves like the number itself. Text that is no number gives no next
    // level, like a number whose successor is not in the table: 60 leads to 61 and -1 to 0.
    EXPECT_EQ(config().HasNextLevel("2"), 3);
    EXPECT_EQ(config().HasNextLevel(lastLevel() - 1), lastLevel());
    EXPECT_EQ(config().HasNextLevel(lastLevel()), std::nullopt);
    EXPECT_EQ(config().HasNextLevel(std::to_string(lastLevel())), std::nullopt);
    EXPECT_EQ(config().HasNextLevel("five"), std::nullopt);
    EXPECT_EQ(config().HasNextLevel(""), std::nullopt);
    EXPECT_EQ(config().HasNextLevel(-1), std::nullopt);

    EXPECT_EQ(config().UpdateLevelCompletion("1", "2", 40).hiscore, "T");
    EXPECT_EQ(config().getGamelevels().progress("1", 3).unlocked, "T");
    // A level id that is not a number is no new best, and the call must come back normally.
    EXPECT_EQ(config().UpdateLevelCompletion("1", "two", 40).hiscore, "F");
}

TEST_F(Storage, AFailedWriteIsLoggedAndNeverReportedAsSaved) {
    // Both files are read once first, so their copies exist and the failures below can only come
    // from the saves.
    config().openSettings();
    config().getGamelevels();
    const std::string settingsBefore = readFile(doc("settings.json"));
    const std::string levelsBefore = readFile(doc("levels.json"));
    // A folder where the temporary file would go makes the write fail, even for root.
    fs::create_directories(doc("settings.json.tmp"));
    fs::create_directories(doc("levels.json.tmp"));
    log_.clear();

    config().getAppConfig().soundstate = "off";
    EXPECT_FALSE(config().saveSettings());
    const CompletionResult result = config().UpdateLevelCompletion("1", 1, 999);
    // 999 beats the stored 0, but a score that could not be stored is not announced as a new best.
    EXPECT_EQ(result.hiscore, "F");
    EXPECT_FALSE(result.saved);
    // The old files are unchanged because the new text goes to a `.tmp` file first, and the stored
    // file is not touched when that fails.
    EXPECT_EQ(readFile(doc("settings.json")), settingsBefore);
    EXPECT_EQ(readFile(doc("levels.json")), levelsBefore);
    // One line for each of the two failed saves.
    EXPECT_EQ(log_.size(), 2u);
}

TEST_F(Storage, TheKeptPromotionIsEmptyUntilAssignedAndThenReplacedWhole) {
    // An object even before the first assignment, so a caller can ask for a key without testing
    // for null.
    EXPECT_TRUE(config().returnPromotion().is_object());
    EXPECT_FALSE(config().returnPromotion().contains(config().getAppConfig().promotions.key));
    config().assignPromotion(Json{{"com.quendrix.wraithfall_google", {{"title", "A"}}}, {"other", 1}});
    // The second assignment has no "other" key, and the result must not have it either. A merge of
    // the two would keep it.
    config().assignPromotion(Json{{"com.quendrix.wraithfall_google", {{"title", "B"}}}});
    EXPECT_EQ(config().returnPromotion(), (Json{{"com.quendrix.wraithfall_google", {{"title", "B"}}}}));
}

TEST(AppRecord, TheLimitedDeviceIsRecognisedByItsExactModel) {
    struct Case {
        const char* device;
        bool limited;
    };
    // The comparison is exact: lower case or a trailing space is enough to make it another device.
    const Case cases[] = {
        {"", false}, {"BNRV200", true}, {"bnrv200", false}, {"BNRV200 ", false}, {"Pixel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // A new Game for each case, with empty paths: no stored settings are opened, and the
        // device is set directly in the record.
        Game game(GamePaths{});
        auto& config = game.get<gameconfig>();
        config.getAppConfig().device = c.device;
        EXPECT_EQ(config.nosfx(), c.limited);
        EXPECT_EQ(config.nosoundpitch(), c.limited);
    }
}

TEST(AppRecord, ServerAddressesFollowTheServerSetting) {
    Game game(GamePaths{});
    auto& config = game.get<gameconfig>();
    // The base address ends in a slash and the three paths are appended to it directly. The two
    // log addresses end in a question mark, ready for a query.
    config.setServer("http://127.0.0.1:9/");
    const PromotionConfig& p = config.getAppConfig().promotions;
    EXPECT_EQ(p.url, "http://127.0.0.1:9/promote/");
    EXPECT_EQ(p.log_pr, "http://127.0.0.1:9/asp/logpr.asp?");
    EXPECT_EQ(p.log_error, "http://127.0.0.1:9/asp/logerr.asp?");
}

}  // namespace
}  // namespace wf
