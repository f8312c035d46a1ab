/*
 * Feeds text scripts to the platform's automation loop and checks the JSON lines it writes back.
 * Each script runs start to finish in one call, so state such as an open alert, a stage object or
 * a state provider is set up before it. Answers are then matched to commands by position, which
 * works because every command line, even a blank or refused one, yields one answer. Times in the
 * answers are engine time in milliseconds and add up over the script.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "platform_fixture.hpp"

namespace engine {
namespace {

using AutomationTest = testing::PlatformTest;

// Runs the script to its end and parses the output line by line. A line that is not JSON fails the
// test and is left out, which would shift later answers, so callers assert the number of answers
// before they index into them.
std::vector<Json> runScript(Platform& platform, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    platform.runAutomation(in, out);
    std::vector<Json> answers;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        auto parsed = parseJson(line);
        EXPECT_TRUE(parsed) << line;
        if (parsed) answers.push_back(*parsed.value);
    }
    return answers;
}

TEST_F(AutomationTest, OneJsonLinePerCommandAndBadCommandsDoNotStopTheRun) {
    const auto answers = runScript(platform(),
                                   "advance 100\n"
                                   "\n"
                                   "fly away\n"
                                   "advance\n"
                                   "touch 10\n"
                                   "key sideways\n"
                                   "alert 1\n"
                                   "   \t\n"
                                   "advance 50.5\n"
                                   "quit\n"
                                   "advance 1000\n");
    // Eleven lines give ten answers: the blank and the whitespace lines are answered as errors,
    // quit is answered too, and the advance after it is not. Index 6 is "alert 1", which fails
    // because no alert is open.
    ASSERT_EQ(answers.size(), 10u);
    EXPECT_TRUE(answers[0]["ok"].get<bool>());
    EXPECT_GE(answers[0]["time"].get<double>(), 100.0);
    for (int i : {1, 2, 3, 4, 5, 6, 7}) {
        EXPECT_FALSE(answers[i]["ok"].get<bool>()) << answers[i].dump();
        EXPECT_TRUE(answers[i].contains("error"));
    }
    EXPECT_EQ(answers[1]["error"], "empty command");
    // The clock carries on from the first advance: 100 + 50.5 = 150.5.
    EXPECT_GE(answers[8]["time"].get<double>(), 150.5);
    EXPECT_TRUE(answers[9]["ok"].get<bool>()) << "quit answers, and nothing after it runs";
}

TEST_F(AutomationTest, NumbersOutOfRangeAreErrorsThatChangeNothing) {
    // Each line would otherwise loop for ever towards a time it never reaches, or convert a number that no
    // int holds.
    const std::string lines[] = {"advance inf",     "advance 1e300", "advance nan",  "advance -1",
                                 "advance 3600001", "touch nan 10",  "touch 10 inf", "swipe 1 1 1 -inf",
                                 "alert 1e300",     "alert -1e300",  "alert 1.5",    "alert nan"};
    // With an alert open, the alert lines below can't fail merely for want of one; it is the
    // number that gets them refused. The null callback is enough, as nothing answers this alert.
    platform().alerts().show({"Notification", "offline", {"OK"}, nullptr});
    std::string script;
    for (const std::string& line : lines)
        script += line + "\n";
    const auto answers = runScript(platform(), script + "advance 100\nstate\n");
    // Twelve refused lines, plus the closing advance and state, give 14 answers.
    ASSERT_EQ(answers.size(), std::size(lines) + 2);
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_FALSE(answers[i]["ok"].get<bool>()) << answers[i].dump();
    }
    // Nothing ran before the step that is allowed, and the alert is still there to answer.
    EXPECT_NEAR(answers[std::size(lines)]["time"].get<double>(), 100.0, engine().framePeriodMs());
    EXPECT_EQ(answers.back()["alert"]["buttons"], Json::array({"OK"}));
}

TEST_F(AutomationTest, AnswersQuoteOnlyAShortPrefixOfTheScriptsWords) {
    // A script's line may be as long as the pipe lets it be: the answer must stay a line a driver can read.
    const std::string huge(1 << 20, 'x');
    const std::string zeros(1 << 20, '0');
    struct Case {
        std::string line;
        std::string quoted;  // what the error quotes, as written
    };
    // A quoted word is cut to 64 bytes and followed by its full length. For the screenshot path,
    // the 13 bytes of "/no/such/dir/" leave room for 51 x's, and the length is 13 + 1048576 =
    // 1048589. The padded alert number still reads as 2, one more than the open alert's single
    // button, so its error is about the button and not the format.
    const Case cases[] = {
        {"fly", "unknown command 'fly'"},
        {huge, "unknown command '" + std::string(64, 'x') + "... (1048576 bytes)'"},
        {"alert " + zeros + "2", "the alert has no button " + std::string(64, '0') + "... (1048577 bytes)"},
        {"screenshot /no/such/dir/" + huge,
         "could not write /no/such/dir/" + std::string(51, 'x') + "... (1048589 bytes)"},
    };
    platform().alerts().show({"Notification", "offline", {"OK"}, nullptr});
    std::string script;
    for (const Case& c : cases)
        script += c.line + "\n";
    // The loop is run directly here and not through runScript, because the length of the raw
    // output line is checked as well.
    std::istringstream in(script);
    std::ostringstream out;
    platform().runAutomation(in, out);
    std::istringstream lines(out.str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_LT(line.size(), 200u);
        const auto answer = parseJson(line);
        ASSERT_TRUE(answer) << line.substr(0, 200);
        EXPECT_EQ((*answer.value)["error"], c.quoted);
    }
}

TEST_F(AutomationTest, InputCommandsTakeTheirFrames) {
    const double frame = engine().framePeriodMs();
    int began = 0, ended = 0, moved = 0;
    auto pad = engine().stage().newRect(160, 240, 320, 480);
    pad->setTouchListener([&](TouchEvent& e) {
        // Each comparison adds 0 or 1, so one listener counts all three phases.
        began += e.phase == TouchPhase::Began;
        moved += e.phase == TouchPhase::Moved;
        ended += e.phase == TouchPhase::Ended;
        return true;
    });
    const auto answers = runScript(platform(), "touch 100 100\nswipe 100 100 140 100\nkey back\n");
    ASSERT_EQ(answers.size(), 3u);
    // Touch takes two frames, swipe three and key one, so the running totals are 2, 5 and 6
    // frames. This relies on no frame having run before the script.
    EXPECT_NEAR(answers[0]["time"].get<double>(), 2 * frame, 1e-6);
    EXPECT_NEAR(answers[1]["time"].get<double>(), 5 * frame, 1e-6);
    EXPECT_NEAR(answers[2]["time"].get<double>(), 6 * frame, 1e-6);
    // One Began and one Ended come from the touch and one of each from the swipe, whose middle
    // frame sends the single Moved.
    EXPECT_EQ(began, 2);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(ended, 2);
}

TEST_F(AutomationTest, StateShowsVisibleTextsAlertsLinksAndProviders) {
    auto shown = engine().stage().newGroup();
    shown->alpha = 0.5;
    auto text = shown->newText({.text = "PLAY", .x = 160, .y = 200});
    text->alpha = 0.02;
    auto hidden = engine().stage().newGroup();
    hidden->isVisible = false;
    hidden->newText({.text = "SECRET"});
    // Refused in headless mode, since no handler takes this scheme, yet still recorded and listed
    // under "urls".
    platform().links().openURL("fb://page/1");
    platform().alerts().show({"Notification", "offline", {"OK"}, nullptr});
    platform().setStateProvider("screens", [] { return Json::array({"mainscreen"}); });

    // The advance runs frames first, so that the alert is on display when state is taken.
    const auto answers = runScript(platform(), "advance 20\nstate\n");
    ASSERT_EQ(answers.size(), 2u);
    const Json& state = answers[1];
    EXPECT_EQ(state["screens"], Json::array({"mainscreen"}));
    bool sawPlay = false;
    for (const auto& t : state["texts"]) {
        EXPECT_NE(t["text"], "SECRET");
        if (t["text"] == "PLAY") {
            sawPlay = true;
            // The reported alpha is the product down the tree, 0.5 * 0.02 = 0.01. Text this faint
            // still counts as visible, while text under a hidden group is left out.
            EXPECT_NEAR(t["alpha"].get<double>(), 0.01, 1e-9);
        }
    }
    EXPECT_TRUE(sawPlay);
    EXPECT_EQ(state["alert"]["title"], "Notification");
    EXPECT_EQ(state["alert"]["buttons"], Json::array({"OK"}));
    EXPECT_EQ(state["urls"], Json::array({"fb://page/1"}));
    // The test registers a provider for "screens" alone, and "level" reads as null.
    EXPECT_TRUE(state["level"].is_null());
}

TEST_F(AutomationTest, ScreenshotWritesThePicture) {
    auto red = engine().stage().newRect(160, 240, 320, 480);
    red->fill = {1, 0, 0, 1};
    const auto file = root_ / "shot.png";
    const auto answers = runScript(platform(), "advance 20\nscreenshot " + file.string() +
                                                   "\nscreenshot /no/such/dir/x.png\nscreenshot /dev/full\n");
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[1]["ok"].get<bool>());
    EXPECT_TRUE(std::filesystem::exists(file));
    // Reads the file back to prove that it is a real picture of 320 by 480. The deleter frees the
    // surface even when an assertion leaves the test early.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> shot(IMG_Load(file.c_str()),
                                                                        &SDL_FreeSurface);
    ASSERT_TRUE(shot) << IMG_GetError();
    EXPECT_EQ(shot->w, 320);
    EXPECT_EQ(shot->h, 480);
    EXPECT_FALSE(answers[2]["ok"].get<bool>());
    // A device that takes no bytes: the picture was not written, whatever the encoder thought.
    EXPECT_FALSE(answers[3]["ok"].get<bool>()) << answers[3].dump();
}

TEST_F(AutomationTest, HeadlessAddressesStayOnTheMachine) {
    // The fixture sets neither a probe nor a server, so these are the headless defaults. Both
    // point at the loopback address, and the connection test reports false.
    EXPECT_EQ(platform().probe().host, "127.0.0.1");
    EXPECT_EQ(platform().probe().port, 9);
    EXPECT_EQ(platform().serverUrl(), "http://127.0.0.1:9");
    EXPECT_FALSE(platform().testConnection());
}

}  // namespace
}  // namespace engine
