// The teardown helper and the motion chains on a headless engine, on virtual time.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace wf {
namespace {

using engine::DisplayHandle;
using engine::Group;
using engine::Handle;

// Fixture shared by the tests below: a headless engine on virtual time, a game, and two recorders.
// The remove listener plays the board's part, noting in detached_ the name of each piece it is
// asked to detach, in call order, while log_ gathers every engine log line. The engine is declared
// before the game and the recorders, so it is destroyed after them.
class Display : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::EngineConfig config;
        config.headless = true;
        config.documentsDir = ::testing::TempDir();
        engine_ = engine::Engine::create(config);
        ASSERT_TRUE(engine_);
        // The sink writes into log_, which dies with the fixture, so the previous sink is kept and
        // put back in TearDown.
        previous_ = engine::setLogSink([this](std::string_view line) { log_.emplace_back(line); });
        config_ = &game_.get<gameconfig>();
        // The listener clears both the touch handler and the flag, and fails the test if it is
        // called for a piece whose flag is not set, so a second call for the same piece would show
        // up.
        config_->setRemoveListener([this](engine::DisplayObject& o) {
            detached_.push_back(o.name);
            EXPECT_TRUE(fields(o).hasbutton) << "only pieces whose handler is attached are detached";
            o.clearTouchListener();
            fields(o).hasbutton = false;
        });
    }
    // Runs before the members are destroyed. Lines logged while the game and the engine go down
    // therefore reach the previous sink and not log_, which is destroyed before either of them.
    void TearDown() override { engine::setLogSink(previous_); }

    // A repeating timer that counts its firings, as the board's piece timers do.
    engine::TimerHandle ticking(int* fired) {
        // A count of 0 repeats without end. The timer writes through the caller's pointer, so the
        // counter must stay at the same address for as long as the timer can fire.
        return engine_->timer(100, 0, [fired](engine::TimerEvent&) { ++*fired; });
    }
    Handle<engine::Rect> piece(Group& parent, const std::string& name) {
        auto rect = parent.newRect(0, 0, 10, 10);
        rect->name = name;
        return rect;
    }
    // Compares whole lines: a log line that merely contains the text does not count.
    int lines(const std::string& text) const {
        return static_cast<int>(std::count(log_.begin(), log_.end(), text));
    }

    std::unique_ptr<engine::Engine> engine_;
    Game game_{GamePaths{}};
    gameconfig* config_ = nullptr;
    std::vector<std::string> log_, detached_;
    engine::LogSink previous_;
};

// Each depth holds a piece and, beside it, the group that becomes the parent of the next depth.
// After one groupClean of the root every handle must be dead, every button detached once and every
// timer stopped.
TEST_F(Display, GroupCleanReleasesTheContractAtEveryDepth) {
    // One piece with a button and a timer at each depth from 1 to 6, plus a timer on a level-4 group itself.
    struct Level {
        Handle<Group> group;
        engine::TimerHandle timer;
        int fired = 0;
    };
    auto root = engine_->stage().newGroup();
    // Sized once, up front: the timers keep pointers to the fired counters inside, and growing the
    // vector later would move them.
    std::vector<Level> levels(6);
    Group* parent = &*root;
    // Pointers to members let the loop spread the timers over all four fields. Depths 1 to 4 take
    // one kind each, and depths 5 and 6 take pesttimer and crawltimer again.
    engine::TimerHandle ObjectFields::*kinds[] = {&ObjectFields::pesttimer, &ObjectFields::crawltimer,
                                                  &ObjectFields::bombtimer, &ObjectFields::lightuptimer};
    std::vector<DisplayHandle> all;
    for (int depth = 1; depth <= 6; ++depth) {
        Level& level = levels[depth - 1];
        auto p = piece(*parent, "piece" + std::to_string(depth));
        ObjectFields& f = fields(*p);
        f.hasbutton = true;
        p->setTouchListener([](engine::TouchEvent&) { return true; });
        level.timer = ticking(&level.fired);
        f.*kinds[(depth - 1) % 4] = level.timer;
        all.push_back(p);
        level.group = parent->newGroup();
        all.push_back(level.group);
        parent = &*level.group;
    }
    int groupFired = 0;
    fields(*levels[3].group).lightuptimer = ticking(&groupFired);  // the one group at level 4

    // At 250 ms a 100 ms timer has already fired, which proves that the timers were alive before
    // the clean.
    engine_->advance(250);
    ASSERT_GT(levels[5].fired, 0);
    config_->groupClean(root);

    EXPECT_FALSE(root.valid());
    for (const auto& h : all)
        EXPECT_FALSE(h.valid());
    // The order is part of the check: pieces are detached from the outermost depth inwards, each
    // exactly once.
    EXPECT_EQ(detached_,
              (std::vector<std::string>{"piece1", "piece2", "piece3", "piece4", "piece5", "piece6"}));
    // The counts are noted after the clean and compared 1000 ms later; a surviving 100 ms timer
    // would have added about ten firings by then.
    std::vector<int> firedBefore;
    for (auto& level : levels) {
        EXPECT_FALSE(level.timer.running());
        firedBefore.push_back(level.fired);
    }
    const int groupBefore = groupFired;
    engine_->advance(1000);
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i].fired, firedBefore[i]) << "depth " << i + 1;
    EXPECT_EQ(groupFired, groupBefore);
    EXPECT_EQ(lines("im here needs to clean this"), 1) << "one group sits at level 4";
}

// With the root as level 0, l3a and l3b are level 3, so the level-4 groups are two in l3a and one
// in l3b, giving three lines. Neither the level-5 group nor the plain piece beside a level-4 group
// adds a line.
TEST_F(Display, EachLevelFourGroupIsReportedOnce) {
    auto root = engine_->stage().newGroup();
    auto l1 = root->newGroup();
    auto l2 = l1->newGroup();
    auto l3a = l2->newGroup();
    auto l3b = l2->newGroup();
    l3a->newGroup()->newGroup();  // a level-4 group with a level-5 group inside
    l3a->newGroup();
    l3b->newGroup();
    piece(*l3b, "not a group");
    config_->groupClean(root);
    EXPECT_EQ(lines("im here needs to clean this"), 3);
    EXPECT_EQ(engine_->stage().numChildren(), 0);
}

// A single object can be cleaned instead of a group. Its timer is stopped before its first firing,
// so the count is still 0 after 500 ms, and the parent keeps the other child.
TEST_F(Display, GroupCleanOfOneObjectLeavesItsSiblings) {
    auto root = engine_->stage().newGroup();
    auto first = piece(*root, "first");
    auto second = piece(*root, "second");
    int fired = 0;
    fields(*second).bombtimer = ticking(&fired);
    fields(*second).hasbutton = true;
    config_->groupClean(second);
    EXPECT_FALSE(second.valid());
    EXPECT_TRUE(first.valid());
    EXPECT_EQ(root->numChildren(), 1);
    EXPECT_EQ(detached_, std::vector<std::string>{"second"});
    engine_->advance(500);
    EXPECT_EQ(fired, 0);
}

// Covers both kinds of dead handle: one that never pointed at anything and one whose object was
// removed earlier. Neither may reach the listener or write a log line.
TEST_F(Display, GroupCleanOfNothingOrOfARemovedObjectDoesNothing) {
    config_->groupClean(DisplayHandle{});
    auto gone = piece(engine_->stage(), "gone");
    gone->removeSelf();
    config_->groupClean(gone);
    EXPECT_TRUE(detached_.empty());
    EXPECT_TRUE(log_.empty());
}

TEST_F(Display, OnlyAnExactlyTrueButtonFlagIsDetached) {
    auto root = engine_->stage().newGroup();
    piece(*root, "plain");                          // no game fields at all
    fields(*piece(*root, "flagged off")).id = "x";  // fields, button flag false
    fields(*piece(*root, "flagged on")).hasbutton = true;
    config_->groupClean(root);
    EXPECT_EQ(detached_, std::vector<std::string>{"flagged on"});
}

// With no listener set, groupClean does the detaching itself, clearing the touch handler and the
// flag.
TEST_F(Display, WithoutTheBoardTheButtonIsDetachedHere) {
    config_->setRemoveListener(nullptr);
    auto root = engine_->stage().newGroup();
    auto p = piece(*root, "piece");
    fields(*p).hasbutton = true;
    p->setTouchListener([](engine::TouchEvent&) { return true; });
    // Taken before the clean, because the handle gives no access to the object afterwards. The
    // engine must not advance between the clean and the checks, as the end of a frame frees the
    // object.
    engine::DisplayObject* raw = p.get();
    config_->groupClean(p);
    // The object's memory lives until the end of the frame; its fields show what the release did.
    EXPECT_FALSE(raw->hasTouchListener());
    EXPECT_FALSE(fields(*raw).hasbutton);
}

// The group's name alone decides this. The piece inside has its button flag set, yet the listener
// is never called for it, although the group itself is gone.
TEST_F(Display, AnFxTextGroupGoesWholeWithoutAWalk) {
    auto root = engine_->stage().newGroup();
    auto fx = root->newGroup();
    fx->name = "FXText";
    fields(*piece(*fx, "inside")).hasbutton = true;
    config_->groupClean(root);
    EXPECT_FALSE(fx.valid());
    EXPECT_TRUE(detached_.empty());
}

// popdot first overrides whatever scale and alpha the object had, then grows it to 1.5 in 200 ms
// and settles it to 1 in another 200 ms. The action runs once, only after the second step.
TEST_F(Display, PopdotGrowsThenSettlesThenRuns) {
    auto dot = piece(engine_->stage(), "dot");
    // Made after dot and so drawn above it; without this sibling dot would be the last child
    // anyway and the check for raising would prove nothing.
    auto other = piece(engine_->stage(), "other");
    dot->xScale = dot->yScale = 3;
    dot->alpha = 0.2;
    int ran = 0;
    TransitionList list;
    config_->popdot(list, dot, true, ActionObject([&] { ++ran; }));
    EXPECT_DOUBLE_EQ(dot->xScale, 0.01);
    EXPECT_DOUBLE_EQ(dot->alpha, 1);
    engine_->advance(200);
    EXPECT_DOUBLE_EQ(dot->xScale, 1.5);
    EXPECT_DOUBLE_EQ(dot->yScale, 1.5);
    EXPECT_EQ(engine_->stage().child(engine_->stage().numChildren()), dot) << "raised after growing";
    EXPECT_EQ(ran, 0);
    // The second transition joins the list when the first one ends, and the finished one still
    // counts.
    EXPECT_EQ(list.size(), 2u);
    engine_->advance(200);
    EXPECT_DOUBLE_EQ(dot->xScale, 1);
    EXPECT_EQ(ran, 1);
    engine_->advance(500);
    EXPECT_EQ(ran, 1);
    (void)other;
}

// popdown keeps the resting height in origy and moves the object relative to it, adding three
// transitions to the list.
TEST_F(Display, PopdownOvershootsBothWaysAndComesToRest) {
    auto o = piece(engine_->stage(), "o");
    o->y = 100;
    TransitionList list;
    config_->popdown(list, o);
    EXPECT_DOUBLE_EQ(fields(*o).origy, 100);
    struct Case {
        double atMs, y;
    };
    // Offsets from the resting y of 100 are -500 at the start, +30 at 300 ms, -30 at 400 ms and 0
    // at 550 ms. The row at 900 ms shows that nothing moves it afterwards.
    const Case cases[] = {{0, -400}, {300, 130}, {400, 70}, {550, 100}, {900, 100}};
    double now = 0;
    for (const auto& c : cases) {
        // advance takes a span, so the table's absolute times are turned into differences.
        engine_->advance(c.atMs - now);
        now = c.atMs;
        SCOPED_TRACE(c.atMs);
        EXPECT_NEAR(o->y, c.y, 1e-6);
    }
    EXPECT_EQ(list.size(), 3u);
}

// Both chains are cut at 100 ms, inside their first step. Cancelling must neither jump to the end
// value nor let the next step or the action start.
TEST_F(Display, ACancelledListStopsAChainWhereItIsAndItsActionNeverRuns) {
    auto o = piece(engine_->stage(), "o");
    o->y = 100;
    TransitionList fall;
    config_->popdown(fall, o);
    auto dot = piece(engine_->stage(), "dot");
    int ran = 0;
    TransitionList pop;
    config_->popdot(pop, dot, false, ActionObject([&] { ++ran; }));

    engine_->advance(100);
    fall.cancelAll();
    pop.cancelAll();
    EXPECT_TRUE(fall.empty());
    // Strictly between the start of -400 and the first target of 130, so the fall really was under
    // way when it was cancelled.
    const double y = o->y, scale = dot->xScale;
    EXPECT_GT(y, -400);
    EXPECT_LT(y, 130);
    engine_->advance(1000);
    EXPECT_DOUBLE_EQ(o->y, y);
    EXPECT_DOUBLE_EQ(dot->xScale, scale);
    EXPECT_EQ(ran, 0);
}

TEST_F(Display, ShakeitStaysNearHomeAndReturnsThere) {
    auto board = piece(engine_->stage(), "board");
    board->x = 160;
    board->y = 240;
    int ran = 0;
    TransitionList list;
    config_->shakeit(list, board, true, 10, 5, ActionObject([&] { ++ran; }));
    double maxDx = 0, maxDy = 0;
    bool moved = false;
    // Sampled frame by frame, since one long advance would show only the final position and hide
    // the shaking.
    for (int frame = 0; frame < 2; ++frame) {
        engine_->runFrame();
        maxDx = std::max(maxDx, std::abs(board->x - 160));
        maxDy = std::max(maxDy, std::abs(board->y - 240));
        moved = moved || board->x != 160 || board->y != 240;
    }
    EXPECT_TRUE(moved);  // it shakes at once
    EXPECT_LE(maxDx, 9);
    EXPECT_LE(maxDy, 9);
    engine_->advance(100);
    // Exact equality matters here: a small leftover offset would add up over repeated shakes.
    EXPECT_DOUBLE_EQ(board->x, 160);
    EXPECT_DOUBLE_EQ(board->y, 240);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(list.size(), 11u);
}

// A listening socket on a free loopback port, closed with the test.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port stays 0, which asks the system to pick a free one; getsockname below
        // reads back which it chose.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 4);
        // Carries the buffer size in and the written size out.
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
};

// No accept call is needed: the system completes connections to a listening socket by itself, up
// to its backlog.
TEST(Connectivity, TheProbeServerAnswersOrItDoesNot) {
    Game game(GamePaths{});
    auto& config = game.get<gameconfig>();
    config.getAppConfig().probe.host = "127.0.0.1";
    int closedPort = 0;
    {
        // The inner scope closes the socket at its end, so the second probe goes to a port that
        // was open a moment before. The number is copied out first because the listener is gone by
        // then.
        Listener open;
        config.getAppConfig().probe.port = open.port;
        EXPECT_TRUE(config.testNetworkConnection());
        closedPort = open.port;
    }
    config.getAppConfig().probe.port = closedPort;  // nothing listens there any more
    EXPECT_FALSE(config.testNetworkConnection());
}

}  // namespace
}  // namespace wf
