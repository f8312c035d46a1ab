// The screens on the way into a level, drawn frame by frame as a window draws them: the frame that opens a
// screen finds its pictures decoded already, in the quiet frames before it, so that opening it does not
// cost a frame that would be missed.
#include <functional>
#include <string>

#include "app/shown.hpp"
#include "src/startup.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

class OpeningsTest : public testing::GameTest, public ::testing::WithParamInterface<int> {
  protected:
    // One frame as a window draws it; the pictures the frame decoded for its own drawing, leaving out
    // those decoded ahead for a screen still to come.
    std::int64_t frame() {
        const std::int64_t decodes = engine().imageDecodeCount(), ahead = engine().imagePrefetchCount();
        engine().runFrame();
        engine().render();
        return (engine().imageDecodeCount() - decodes) - (engine().imagePrefetchCount() - ahead);
    }
    void tap(double x, double y) { engine().swipe(x, y, x, y); }
    // Frames until the screen is up, at most `ms` of them; what its opening frame decoded for itself, -1
    // when it never came up.
    std::int64_t opens(const std::string& screen, double ms) {
        const double until = engine().nowMs() + ms;
        while (engine().nowMs() < until) {
            const std::int64_t decoded = frame();
            if (game().get<ShownScreens>().contains(screen)) return decoded;
        }
        return -1;
    }
};

TEST_P(OpeningsTest, EachScreenOnTheWayIntoALevelOpensWithItsPicturesDecoded) {
    options.headlessScale = GetParam();
    startGame();
    game().get<main>().start();
    EXPECT_EQ(opens("mainscreen", 6500), 0);
    // The main screen stands a while (its Play button pops in) before the player goes on.
    for (int i = 0; i < 60; ++i)
        frame();
    tap(160, 315);  // Play
    EXPECT_EQ(opens("choosemain", 1000), 0);
    for (int i = 0; i < 60; ++i)
        frame();
    tap(160, 195);  // MEDIUM
    EXPECT_EQ(opens("levelchoose", 1000), 0);
    for (int i = 0; i < 30; ++i)
        frame();
    tap(49, 103);  // level 1
    EXPECT_EQ(opens("level", 1000), 0);
    EXPECT_GT(engine().imagePrefetchCount(), 0);
}

// The ways back to the title scene: a backdrop kept the still scene under the choosers and took its
// pictures; from the step after the tap to the frame that opens the screen that shows it again (the one
// leaving slides away over it meanwhile), no frame decodes a picture for its own drawing. The tap's own
// frame is left out: it starts the leaving screen's slide, which draws that screen's pictures again where it
// stood still long enough to give them back.
TEST_P(OpeningsTest, EachWayBackToTheTitleSceneOpensWithItsPicturesDecoded) {
    options.headlessScale = GetParam();
    startGame();
    game().get<main>().start();
    ASSERT_EQ(opens("mainscreen", 6500), 0);
    const auto stand = [this](int frames) {
        for (int i = 0; i < frames; ++i)
            frame();
    };
    // What the frames after the next one decoded for themselves, until `screen` is up and for a sixth of a
    // second more (the scene takes its first steps on its timer, every tenth of a second); -1 when it never
    // came up.
    const auto reaches = [this](const std::string& screen) {
        frame();
        std::int64_t decoded = 0;
        for (const double until = engine().nowMs() + 1000; engine().nowMs() < until;) {
            decoded += frame();
            if (game().get<ShownScreens>().contains(screen)) {
                for (int i = 0; i < 10; ++i)
                    decoded += frame();
                return decoded;
            }
        }
        return std::int64_t{-1};
    };
    stand(60);
    tap(160, 315);  // Play
    ASSERT_EQ(opens("choosemain", 1000), 0);
    stand(120);
    tap(28, 28);  // the chooser's home button
    EXPECT_EQ(reaches("mainscreen"), 0) << "home from the mode chooser";
    stand(60);
    tap(160, 315);
    ASSERT_EQ(opens("choosemain", 1000), 0);
    stand(120);
    key("back");
    EXPECT_EQ(reaches("mainscreen"), 0) << "back from the mode chooser";
    stand(60);
    tap(160, 315);
    ASSERT_EQ(opens("choosemain", 1000), 0);
    stand(60);
    tap(160, 195);  // MEDIUM
    ASSERT_EQ(opens("levelchoose", 1000), 0);
    stand(120);
    tap(160, 446);  // the level chooser's home button
    EXPECT_EQ(reaches("mainscreen"), 0) << "home from the level chooser";
}

INSTANTIATE_TEST_SUITE_P(Scales, OpeningsTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& scale) {
                             return std::to_string(scale.param) + "x";
                         });

}  // namespace
}  // namespace wf
