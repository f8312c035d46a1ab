/*
 * Shows alerts on a headless platform and steps the engine frame by frame to see when each answer
 * comes back. Presses, keys and touches are injected between frames, and their effects are read
 * after later runFrame calls, since an answer is delivered by a frame and not by the input call.
 * The callbacks write into locals of the test body, which serve as the record of what was
 * answered.
 */
#include <gtest/gtest.h>

#include "platform_fixture.hpp"

namespace engine {
namespace {

using AlertsTest = testing::PlatformTest;

TEST_F(AlertsTest, SecondAlertWaitsAndAnswersArriveInTheAlertStage) {
    std::vector<std::pair<std::string, int>> answers;
    platform().alerts().show({"One", "first", {"OK"}, [&](int b) { answers.emplace_back("one", b); }});
    platform().alerts().show(
        {"Two", "second", {"Yes", "No"}, [&](int b) { answers.emplace_back("two", b); }});
    engine().runFrame();
    ASSERT_NE(platform().alerts().current(), nullptr);
    EXPECT_EQ(platform().alerts().current()->title, "One");
    // The count includes the alert on display: "One" is showing and "Two" is queued, which makes
    // 2.
    EXPECT_EQ(platform().alerts().waiting(), 2u);

    // Buttons are numbered from 1, so this is "OK". The next frame both delivers the answer and
    // brings up "Two".
    ASSERT_TRUE(platform().alerts().press(1));
    EXPECT_TRUE(answers.empty()) << "answers are delivered in the frame, not inside the press";
    engine().runFrame();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(std::string("one"), 1));
    ASSERT_NE(platform().alerts().current(), nullptr);
    EXPECT_EQ(platform().alerts().current()->title, "Two");

    // "Two" has two buttons, so 3 is refused and the alert stays open for the valid press that
    // follows.
    EXPECT_FALSE(platform().alerts().press(3));
    ASSERT_TRUE(platform().alerts().press(2));
    engine().runFrame();
    EXPECT_EQ(answers.back(), std::make_pair(std::string("two"), 2));
    EXPECT_EQ(platform().alerts().current(), nullptr);
}

TEST_F(AlertsTest, BackKeyAnswersWithTheLastButtonBeforeNewerListeners) {
    int answered = 0;
    int gameKeys = 0;
    platform().alerts().show({"Quit?", "", {"Quit", "Stay", "Later"}, [&](int b) { answered = b; }});
    engine().runFrame();
    // A screen built while the alert shows installs its own key listener; the alert still gets the key first.
    auto listener = engine().addKeyListener([&](const KeyEvent&) {
        ++gameKeys;
        return true;
    });
    engine().runFrame();
    engine().injectKey("back", "down");
    engine().injectKey("back", "up");
    engine().runFrame();
    engine().runFrame();
    // Back answers with the last of the three buttons, "Later", which is number 3.
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(gameKeys, 0);
    engine().injectKey("back", "up");
    engine().runFrame();
    EXPECT_EQ(gameKeys, 1) << "with no alert open the key reaches the game";
    // The listener captures a local by reference, and the engine outlives this body until
    // TearDown.
    listener.remove();
}

TEST_F(AlertsTest, IsModalAndOnTopOfLaterOverlays) {
    int touchedBelow = 0;
    auto below = engine().stage().newRect(160, 240, 320, 480);
    below->setTouchListener([&](TouchEvent&) {
        ++touchedBelow;
        return true;
    });
    int answered = 0;
    platform().alerts().show(
        {"Notification", "Internet connectivity is required", {"OK"}, [&](int b) { answered = b; }});
    engine().runFrame();
    auto later = engine().overlay().newRect(160, 240, 320, 480);  // a dialog built after the alert
    engine().runFrame();
    engine().injectTouch(TouchPhase::Began, 20, 20);
    engine().runFrame();
    engine().injectTouch(TouchPhase::Ended, 20, 20);
    engine().runFrame();
    EXPECT_EQ(touchedBelow, 0);
    EXPECT_EQ(answered, 0) << "a touch off the buttons answers nothing";
    // The one button sits in the lower part of the card; find it by hit testing down the middle.
    bool pressed = false;
    for (int y = 240; y < 420 && !pressed; y += 2) {
        auto hits = engine().hitTest(160, y);
        if (hits.empty()) continue;
        engine().injectTouch(TouchPhase::Began, 160, y);
        engine().runFrame();
        engine().injectTouch(TouchPhase::Ended, 160, y);
        engine().runFrame();
        // One more frame, because the callback runs in a frame after the press.
        engine().runFrame();
        pressed = answered == 1;
    }
    EXPECT_TRUE(pressed);
    later->removeSelf();
}

}  // namespace
}  // namespace engine
