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

INSTANTIATE_TEST_SUITE_P(Scales, OpeningsTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& scale) {
                             return std::to_string(scale.param) + "x";
                         });

}  // namespace
}  // namespace wf
