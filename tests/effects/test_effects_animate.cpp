// The animation library on virtual time: every effect takes down what it made, the four board holds are
// given back exactly once (also when the effect is cut short or its level ends), steps of an ended level
// leave the board alone, the idle animators follow the clock, and the limited device gets no particle bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/gameconfig.hpp"
#include "audio/fakeport.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "effects/animationcounter.hpp"
#include "effects/boardholds.hpp"
#include "effects/boardlook.hpp"
#include "effects/particles.hpp"
#include "effects/pieceattachments.hpp"
#include "engine/core/engine.hpp"
#include "support/game_fixture.hpp"

namespace wf {
namespace {

using engine::DisplayHandle;
using engine::Group;
using engine::Handle;

// The board an effect plays on, as the board scene keeps it: a counter of holds that a level's end puts back
// to 0, and the running level's generation, which the end renews.
class FakeBoard final : public BoardHolds {
  public:
    AnimationHold hold() override { return counter_.hold(); }
    void release(const AnimationHold& hold) override { counter_.giveBack(hold); }
    std::uint64_t generation() const override { return generation_; }

    // Hands the board to an effect as its interface. hold() and release() are public overrides
    // here too, but the effects get nothing beyond what BoardHolds declares.
    BoardHolds& holds() { return *this; }
    // The level ends: what it held is forgotten and the next level runs on the same board.
    void free() {
        // Both steps belong to a level's end: the count goes back to 0 and the generation moves
        // on. A hold taken before this call must then leave the next level's count alone when it
        // is released late, which the tests over kHolds check.
        counter_.reset();
        ++generation_;
    }
    // A hold of the board's own, such as the turn takes, and its return.
    AnimationHold ext_hold() { return hold(); }
    void ext_release(const AnimationHold& hold) { release(hold); }
    bool isidle() const { return counter_.idle(); }
    int count() const { return count_; }

  private:
    // Nothing in this class writes it after its initialiser; the counter built on it does, and
    // count() reads the result. It is declared before counter_ because members are initialised in
    // order of declaration.
    int count_ = 0;
    AnimationCounter counter_{count_};
    std::uint64_t generation_ = 1;
};

// Public, so the cases of a table can start their effect on the fixture they are given.
class AnimateTest : public testing::GameTest {
  public:
    using GameTest::advance;
    using GameTest::engine;

    void SetUp() override {
        GameTest::SetUp();
        startGame();
        // Everything that puts layers of its own on the stage is made before the count starts.
        game().get<particles>();
        // The offset makes layer and screen coordinates differ, so an effect that forgets to
        // convert is caught: a piece at (100, 200) in the layer stands at (110, 220) on the stage.
        layer = engine().stage().newGroup();
        layer->x = 10;
        layer->y = 20;
        config.cwidth = config.cheight = 32;
        // Taken after the layer is on the stage, so added() starts at 0. A test that puts a group
        // of its own on the stage later must take it again or compare against a count of its own.
        base = engine().stage().numChildren();
    }

    animate& anim() { return game().get<animate>(); }
    FakeBoard& board() { return board_; }
    gameconfig& cfg() { return game().get<gameconfig>(); }
    int holds() { return board_.count(); }
    // Objects the effects put on the top level of the display.
    int added() { return engine().stage().numChildren() - base; }
    // Children are numbered from 1, so with three of them the last is child(3). Call it straight
    // after the effect starts, before anything else is put on the stage.
    DisplayHandle topmost() { return engine().stage().child(engine().stage().numChildren()); }

    // A piece as the board makes them, in the candy layer at (x, y): a group around its image.
    Handle<Group> piece(double x, double y, char kind = 'c') {
        auto g = layer->newGroup();
        g->x = x;
        g->y = y;
        g->newImage(std::string("movingimg/candy") + kind + ".png", 32, 32);
        return g;
    }
    // The level's owl group in the air: shadow and sprite, as `parrotout` leaves it.
    Handle<Group> owlInTheAir() {
        auto owl = engine().stage().newGroup();
        owl->newImage("movingimg/parrotshadow.png", 32, 14);
        owl->newImage("movingimg/parrotface4.png", 42, 42);
        // parrotin is handed an owl in flight, and its landing is expected to clear this flag.
        owl->data<OwlGroupFields>().animating = true;
        return owl;
    }
    // A pulp layer with one cell group per cell, each holding its dark-pulp image.
    Handle<Group> pulpLayer(int cells) {
        auto pulp = engine().stage().newGroup();
        for (int c = 1; c <= cells; ++c) {
            auto cell = pulp->newGroup();
            auto image = cell->newImage("movingimg/pulp.png", 34, 34);
            image->x = 35.0 * c;
            image->y = 100;
        }
        // The pulp group stands on the stage itself and would be counted as something the effect
        // made. As an argument it is built before the effect is called, so the new base is in
        // place in time.
        base = engine().stage().numChildren();
        return pulp;
    }

    Handle<Group> layer;
    BoardLook config;
    int base = 0;

  private:
    FakeBoard board_;
};

// ---- Every effect takes down what it made

TEST_F(AnimateTest, EachEffectRemovesTheImagesItMadeAtItsEnd) {
    struct Case {
        const char* name;
        std::function<void(AnimateTest&)> start;
        double lastsMs;  // its longest chain, flashes included
    };
    const Case cases[] = {
        {"putstars", [](AnimateTest& t) { t.anim().putstars(t.piece(50, 50), "star", 40); }, 1100},
        {"putstars mode 1", [](AnimateTest& t) { t.anim().putstars(t.piece(50, 50), "smoke", 40, 1); }, 1100},
        {"putstars mode 2", [](AnimateTest& t) { t.anim().putstars(t.piece(50, 50), "feathers", 25, 2); },
         2500},
        {"eggout",
         [](AnimateTest& t) {
             t.anim().eggout(t.board().holds(), t.piece(100, 300), 'c', t.layer->newGroup(), t.config);
         },
         2300},
        {"jellyout", [](AnimateTest& t) { t.anim().jellyout(t.pulpLayer(3), 2); }, 800},
        {"catout", [](AnimateTest& t) { t.anim().catout(t.piece(100, 300, '*')); }, 900},
        {"animateworm", [](AnimateTest& t) { t.anim().animateworm(t.piece(100, 300, '~'), t.config); }, 2500},
        {"doDraculaOut",
         [](AnimateTest& t) { t.anim().doDraculaOut(t.board().holds(), t.piece(100, 300, 'z')); }, 400},
        {"bloomflower",
         [](AnimateTest& t) {
             t.anim().bloomflower(t.board().holds(), t.piece(100, 300, 'b'), 'b', t.config);
         },
         1100},
    };
    // The cases share one stage and one board, so each must leave both as it found them. The
    // checks after the wait cover the objects on the stage and any transition that outlives them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(*this);
        EXPECT_GT(added(), 0) << "it shows something";
        // The 400 ms are slack on top of the case's own time: a plain putstars is looked at after
        // 1500 ms.
        advance(c.lastsMs + 400);
        EXPECT_EQ(added(), 0);
        EXPECT_EQ(engine().runningTransitions(), 0u);
        layer->removeAll();
        board().free();  // gives back what any hold left, so the next case starts unheld
        // Emptying the layer does not remove what a case put on the stage itself, such as the pulp
        // group, so the count starts afresh from what is there now.
        base = engine().stage().numChildren();
    }
}

TEST_F(AnimateTest, FlashesStartAtTheObjectOnScreenAndMoveByMode) {
    struct Case {
        int mode;
        double atMs;
        double dy, scale, alpha;  // where the flash is then, against the piece's screen position
    };
    // y grows downwards, so mode 2 sinks: for the piece at 220 on the screen the flash starts at
    // 225 and is at 270 after 500 ms. Modes 0 and 1 stay at 220 and grow to one and a half times
    // their size.
    const Case cases[] = {
        {0, 0, 0, 1, 0.01}, {0, 300, 0, 1.5, 1},  {1, 300, 0, 1.5, 1},
        {2, 0, 5, 1, 0.01}, {2, 500, 50, 1.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.atMs);
        anim().putstars(piece(100, 200), "star", 40, c.mode);
        const DisplayHandle flash = topmost();
        advance(c.atMs);
        // The candy layer sits at (10, 20): the flash is placed on the screen, not inside the layer.
        EXPECT_DOUBLE_EQ(flash->x, 110);
        EXPECT_NEAR(flash->y, 220 + c.dy, 1e-9);
        EXPECT_NEAR(flash->xScale, c.scale, 1e-9);
        EXPECT_NEAR(flash->alpha, c.alpha, 1e-9);
        // Longer than the slowest flash, mode 2 with 2500 ms, so no flash of one case is left to
        // be taken for the next one's.
        advance(2600);
        EXPECT_FALSE(flash.valid());
    }
}

TEST_F(AnimateTest, FlashKindsPickTheirImageAndTint) {
    struct Case {
        const char* kind;
        const char* path;
        engine::Color tint;
    };
    const Case cases[] = {
        {"ray", "effects/rays.png", {}},
        {"smoke_green", "effects/smoke.png", {0, 0.6f, 0, 1}},
        {"fireball1", "effects/fireball3.png", {}},
        {"star", "effects/colored_stars.png", {}},
        {"", "effects/colored_stars.png", {}},
    };
    // No time passes in this loop, so the earlier flashes stay on the stage and the newest is
    // found on top of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        anim().putstars(piece(10, 10), c.kind, 40);
        auto flash = topmost().as<engine::Image>();
        ASSERT_TRUE(flash);
        EXPECT_EQ(flash->path(), c.path);
        EXPECT_EQ(flash->fill, c.tint);
        EXPECT_DOUBLE_EQ(flash->width(), 40);
    }
    // The flashes of the loop are still showing, so the call without an object is measured against
    // their number and not against 0.
    const int before = added();
    anim().putstars(DisplayHandle{}, "star", 40);
    EXPECT_EQ(added(), before) << "no object, no flash";
}

TEST_F(AnimateTest, ShakeEndsExactlyWhereTheObjectWas) {
    auto p = piece(120, 240);
    anim().shakeme(p, 10, 10);
    // Collects the distinct x positions over six frames, about 100 ms. More than one shows that
    // the piece really moved, which the bounds alone would not.
    std::set<double> seen;
    for (int frame = 0; frame < 6; ++frame) {
        engine().runFrame();
        seen.insert(p->x);
        EXPECT_LE(std::abs(p->x - 120), 9.0);
        EXPECT_LE(std::abs(p->y - 240), 9.0);
    }
    EXPECT_GT(seen.size(), 1u) << "it jitters on the way";
    advance(150);
    // Compared as equal doubles, not within a tolerance: a remainder left by each shake would add
    // up and walk a piece off its cell.
    EXPECT_DOUBLE_EQ(p->x, 120);
    EXPECT_DOUBLE_EQ(p->y, 240);
}

// ---- Holds on the board

struct HoldCase {
    const char* name;
    std::function<void(AnimateTest&)> start;
    // Time from the start until the board is given back, which can be much shorter than the
    // effect: the egg holds for 200 ms but is shown for far longer.
    double heldMs;
};

// Shared by the two tests below, one letting each effect run out, the other ending the level
// halfway. A new effect that holds the board belongs here so that both cover it.
const HoldCase kHolds[] = {
    {"eggout",
     [](AnimateTest& t) {
         t.anim().eggout(t.board().holds(), t.piece(100, 300), 'c', t.layer->newGroup(), t.config);
     },
     200},
    {"parrotin",
     [](AnimateTest& t) {
         auto target = t.piece(150, 150);
         t.anim().parrotin(t.board().holds(), t.owlInTheAir(), target, target);
     },
     1500},
    {"movePest hop",
     [](AnimateTest& t) {
         t.anim().movePest(t.board().holds(), t.piece(100, 100), engine::Point{135, 100}, ActionObject{},
                           false);
     },
     1700},
    {"movePest vanish",
     [](AnimateTest& t) {
         t.anim().movePest(t.board().holds(), t.piece(100, 100), std::nullopt, ActionObject{}, true);
     },
     1500},
    {"doDraculaOut", [](AnimateTest& t) { t.anim().doDraculaOut(t.board().holds(), t.piece(100, 300, 'z')); },
     400},
    {"bloomflower",
     [](AnimateTest& t) { t.anim().bloomflower(t.board().holds(), t.piece(100, 300, 'b'), 'b', t.config); },
     1000},
};

TEST_F(AnimateTest, HoldingEffectsHoldTheBoardForTheirTimeAndGiveBackOnce) {
    for (const auto& c : kHolds) {
        SCOPED_TRACE(c.name);
        board().free();
        ASSERT_EQ(holds(), 0);
        c.start(*this);
        EXPECT_EQ(holds(), 1);
        // The release is pinned between 35 ms before and 35 ms after its time, about two frames
        // each way. For eggout, held 200 ms, the board is looked at after 165 and after 235 ms.
        advance(c.heldMs - 35);
        EXPECT_EQ(holds(), 1) << "still held";
        advance(70);
        EXPECT_EQ(holds(), 0) << "given back";
        // A later hold of the same level must not be taken for the effect's.
        const AnimationHold other = board().ext_hold();
        advance(3000);
        EXPECT_EQ(holds(), 1);
        board().ext_release(other);
    }
}

TEST_F(AnimateTest, HoldOfALevelThatEndedIsNotGivenToTheNextOne) {
    for (const auto& c : kHolds) {
        SCOPED_TRACE(c.name);
        board().free();
        c.start(*this);
        // Halfway through the hold, so the effect still has its release ahead of it when the level
        // ends.
        advance(c.heldMs / 2);
        ASSERT_EQ(holds(), 1);
        board().free();
        EXPECT_EQ(holds(), 0);
        const AnimationHold next = board().ext_hold();
        advance(3000);
        EXPECT_EQ(holds(), 1) << "the new level's hold survives the old effect's end";
        // A release that no longer counts must not stop the effect's chain: its remaining steps
        // still have to run out and end their transitions.
        EXPECT_EQ(engine().runningTransitions(), 0u) << "the effect did not stall";
        board().ext_release(next);
        layer->removeAll();
    }
}

TEST_F(AnimateTest, HoldIsGivenBackWhenTheMovingObjectIsRemovedMidway) {
    struct Case {
        const char* name;
        // The start hands back the object that is moved, so the test can remove it in mid-flight.
        // `ran` is set by the action given to movePest.
        std::function<DisplayHandle(AnimateTest&, bool& ran)> start;  // returns what the effect moves
    };
    const Case cases[] = {
        {"movePest",
         [](AnimateTest& t, bool& ran) {
             auto pest = t.piece(100, 100);
             t.anim().movePest(t.board().holds(), pest, engine::Point{135, 100},
                               ActionObject([&ran] { ran = true; }), false);
             return DisplayHandle(pest);
         }},
        {"parrotin",
         [](AnimateTest& t, bool&) {
             auto owl = t.owlInTheAir();
             auto target = t.piece(150, 150);
             t.anim().parrotin(t.board().holds(), owl, target, target);
             return DisplayHandle(owl);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        const DisplayHandle moving = c.start(*this, ran);
        // Well inside both holds, 1700 ms for the hop and 1500 ms for the landing.
        advance(500);
        ASSERT_EQ(holds(), 1);
        cfg().groupClean(moving);
        // No time passes between the cleaning and this check, so the hold has to come back within
        // groupClean itself and not at a later frame.
        EXPECT_EQ(holds(), 0) << "cut short, it gives back at once";
        const AnimationHold other = board().ext_hold();
        // Runs past the moment the uncut effect would have ended, where a second release or a late
        // action would show.
        advance(2500);
        EXPECT_EQ(holds(), 1);
        EXPECT_FALSE(ran) << "the board's follow-up is not run for a pest that is gone";
        board().ext_release(other);
    }
}

TEST_F(AnimateTest, PestHopsOrVanishesThenRunsTheBoardsActionOnceUnheld) {
    struct Case {
        bool vanish;
        double ms;
        double x, y, scale, alpha, rotation;
    };
    // The hop ends on its target after four full turns, 1440 degrees. The vanishing pest is given
    // the same target but stays at (100, 100), grows to three times its size and fades out over
    // two turns.
    const Case cases[] = {{false, 1700, 135, 60, 1, 1, 1440}, {true, 1500, 100, 100, 3, 0, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vanish ? "vanish" : "hop");
        auto pest = piece(100, 100);
        int runs = 0;
        // Starts as true, so the check below also fails when the action has not run at all.
        bool heldDuringAction = true;
        anim().movePest(board().holds(), pest, engine::Point{135, 60}, ActionObject([&] {
                            ++runs;
                            heldDuringAction = !board().isidle();
                        }),
                        c.vanish);
        advance(c.ms - 35);
        EXPECT_EQ(runs, 0);
        advance(70);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(heldDuringAction) << "the hold goes before the action runs";
        EXPECT_TRUE(pest.valid()) << "the board removes the pest, not the library";
        EXPECT_NEAR(pest->x, c.x, 1e-9);
        EXPECT_NEAR(pest->y, c.y, 1e-9);
        EXPECT_NEAR(pest->xScale, c.scale, 1e-9);
        EXPECT_NEAR(pest->alpha, c.alpha, 1e-9);
        EXPECT_NEAR(pest->rotation, c.rotation, 1e-9);
        advance(1000);
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(AnimateTest, EggReleasesTheBoardAsItsFlightToTheBoxBegins) {
    auto box = engine().stage().newGroup();
    box->x = 200;
    box->y = 30;
    anim().eggout(board().holds(), piece(100, 300, 'd'), 'd', box, config);
    // Taken before any time passes, while the egg is the newest object on the stage. The handle
    // then follows it and turns invalid once the egg is removed.
    const auto egg = engine().stage().child(engine().stage().numChildren()).as<engine::Image>();
    ASSERT_TRUE(egg);
    EXPECT_EQ(egg->path(), "movingimg/eggd.png");
    EXPECT_EQ(holds(), 1);
    // The board was given back long before, at about 200 ms; by now the egg has all but reached
    // the box, and at 1650 ms it must be gone.
    advance(1200);
    EXPECT_EQ(holds(), 0);
    EXPECT_NEAR(egg->x, 200, 10.0) << "within 10 points of the box";
    EXPECT_DOUBLE_EQ(egg->y, 30);
    EXPECT_DOUBLE_EQ(egg->rotation, 720);
    advance(450);
    EXPECT_FALSE(egg.valid());
}

// ---- The owl

TEST_F(AnimateTest, OwlSheetExistsOnlyInLevelsWithAnOwl) {
    anim().preload(0, config);
    EXPECT_FALSE(anim().hasOwlSheet());
    // Without a sheet there is nothing to build the owl from, so the result is an empty handle
    // that a caller has to check before use.
    EXPECT_FALSE(anim().createparrot(*layer).valid());
    anim().preload(2, config);
    ASSERT_TRUE(anim().hasOwlSheet());
    auto owl = anim().createparrot(*layer);
    ASSERT_TRUE(owl.valid());
    EXPECT_DOUBLE_EQ(owl->width(), 42);
    EXPECT_TRUE(owl->isPlaying());
    anim().free();
    EXPECT_FALSE(anim().hasOwlSheet());
    // A second free finds no sheet left and has to get through that too.
    anim().free();
}

TEST_F(AnimateTest, OwlHoversWithSkipsLeftAndFliesOffWithTheGroupOnTheLast) {
    // parrotout draws the flapping owl from the sheet, so it has to be loaded first.
    anim().preload(1, config);
    struct Case {
        int left;
        bool groupStays;
    };
    for (const Case c : {Case{2, true}, Case{0, false}}) {
        SCOPED_TRACE(c.left);
        auto owl = engine().stage().newGroup();
        anim().parrotout(board().holds(), owl, piece(100, 300), config, c.left);
        ASSERT_EQ(owl->numChildren(), 2) << "shadow and flapping owl";
        EXPECT_DOUBLE_EQ(owl->x, 110);
        advance(600);
        if (c.groupStays) {
            // The piece is at 320 on the screen, 20 from the layer and 300 of its own; the owl
            // hovers 40 points above it, at 280.
            EXPECT_DOUBLE_EQ(owl->y, 320 - 40);
            EXPECT_DOUBLE_EQ(owl->xScale, 4);
            EXPECT_DOUBLE_EQ(owl->rotation, 0);
        }
        advance(1500);
        EXPECT_EQ(owl.valid(), c.groupStays);
    }
}

TEST_F(AnimateTest, OwlLandsOnThePieceStopsItsFlightSoundAndEmptiesItsGroup) {
    auto port = std::make_unique<test::FakePort>();
    // The reference is taken before the port is moved away, since `port` is empty afterwards. It
    // stays good as long as keysound keeps the port.
    test::FakePort& sound = *port;
    game().get<keysound>().attachPort(std::move(port));
    game().get<keysound>().preloadDefaults();
    auto owl = owlInTheAir();
    auto target = piece(150, 150);
    // The face carries the name of the owl attachment and lies below another hidden image. A
    // landing that simply showed the topmost child would reveal the wrong one.
    auto face = target->newImage("movingimg/parrotface4.png", 32, 32);
    face->name = std::string(attachments::owl);
    face->isVisible = false;
    // Whatever the piece carries above the face stays as it was.
    auto above = target->newImage("movingimg/net2.png", 32, 32);
    above->isVisible = false;
    anim().parrotin(board().holds(), owl, target, target);
    advance(1400);
    EXPECT_FALSE(face->isVisible);
    advance(150);
    EXPECT_TRUE(face->isVisible);
    EXPECT_FALSE(above->isVisible);
    // The group itself stays for the next flight: it is emptied, marked as not animating and left
    // at the piece's screen position, 10 + 150 = 160.
    EXPECT_EQ(owl->numChildren(), 0);
    EXPECT_FALSE(owl->data<OwlGroupFields>().animating);
    EXPECT_DOUBLE_EQ(owl->x, 160);
    EXPECT_DOUBLE_EQ(owl->xScale, 2);
    ASSERT_FALSE(sound.stops.empty());
    EXPECT_EQ(sound.stops.back(), keysound::kOwlChannel);
    ASSERT_FALSE(sound.plays.empty());
    EXPECT_EQ(sound.plays.back().clip, "parrotin");
}

// ---- Bursts and the limited device

TEST_F(AnimateTest, BurstsStartAtTheObjectExceptOnTheLimitedDevice) {
    engine::ParticleSystem& system = game().get<particles>().system();
    auto p = piece(100, 200);
    anim().showParticle(p, "berry");
    // The name of a burst gets a number behind it, so "berry" runs as "berry1", and a monster's
    // kind gives "pop" plus its letter, as in "pope1".
    ASSERT_TRUE(system.isActive("berry1"));
    EXPECT_DOUBLE_EQ(system.emitter("berry1")->x, 110);
    EXPECT_DOUBLE_EQ(system.emitter("berry1")->y, 220);
    anim().monsterout(piece(50, 50, 'e'), 'e', config);
    EXPECT_TRUE(system.isActive("pope1")) << "an eye ball pops in its kind's colour";
    anim().showParticle(DisplayHandle{}, "flake");
    EXPECT_FALSE(system.isActive("flake1"));

    // From here on the game takes itself for the limited device. Bursts must be left out, while
    // the single object added is the flash of putstars.
    cfg().getAppConfig().device = cfg().getAppConfig().limitedanim;
    const int before = added();
    anim().showParticle(p, "flake");
    anim().monsterout(piece(50, 50, 'a'), 'a', config);
    anim().putstars(p, "star", 40);
    EXPECT_FALSE(system.isActive("flake1"));
    EXPECT_FALSE(system.isActive("popa1"));
    EXPECT_EQ(added(), before + 1) << "flashes still show";
}

TEST_F(AnimateTest, BatFliesOffOnlyWhenItsPieceIsStillShown) {
    auto bat = piece(100, 300, '~');
    bat->isVisible = false;
    anim().animateworm(bat, config);
    EXPECT_EQ(added(), 0);
    bat->isVisible = true;
    anim().animateworm(bat, config);
    // The piece is hidden as soon as its bat takes off, so a second call on the same piece shows
    // nothing, as the first call above did.
    EXPECT_FALSE(bat->isVisible);
    const DisplayHandle flyer = topmost();
    advance(500);
    ASSERT_TRUE(flyer.valid());
    // The piece stands at 320 on the screen because of the layer's offset, so being above 275
    // means a climb of more than 45 points in half a second.
    EXPECT_LT(flyer->y, 300 - 25) << "it climbs";
    EXPECT_GT(flyer->xScale, 1) << "and grows";
    advance(1500);
    EXPECT_FALSE(flyer.valid());
}

TEST_F(AnimateTest, CatIsCleanedAtOnceAndItsJumpEndsBelowTheScreen) {
    auto catPiece = piece(100, 300, '*');
    anim().catout(catPiece);
    EXPECT_FALSE(catPiece.valid());
    const DisplayHandle jumper = topmost();
    advance(500);
    // y is smaller higher up: the jump is expected around 170, some 150 points above the start,
    // give or take 50.
    EXPECT_NEAR(jumper->y, 320 - 150, 50.0);
    EXPECT_DOUBLE_EQ(jumper->xScale, 2);
    // The turn is tied to the sideways travel at half a degree per point: 20 points to the right
    // of 110 gives 10 degrees.
    EXPECT_DOUBLE_EQ(jumper->rotation, (jumper->x - 110) * 0.5);
    advance(420);
    EXPECT_FALSE(jumper.valid());
    EXPECT_EQ(added(), 0);
}

// ---- Idle animators

class IdleTest : public AnimateTest {
  protected:
    // Runs frames and calls `check` after each one with the frame's time.
    void frames(int n, const std::function<void(double)>& check) {
        for (int i = 0; i < n; ++i) {
            engine().runFrame();
            check(engine().frameTimeMs());
        }
    }
};

TEST_F(IdleTest, SwaysFollowTheClockSoPiecesMadeApartMoveInStep) {
    struct Case {
        const char* name;
        std::function<void(animate&, DisplayHandle)> start;
        double amplitude;
        // A pointer to the member that the sway moves, so one loop can check rotation, y and x
        // alike.
        double engine::DisplayObject::*value;
        double origin;
    };
    const Case cases[] = {
        {"waddle", [](animate& a, DisplayHandle o) { a.waddle(o, o, 10); }, 10,
         &engine::DisplayObject::rotation, 0},
        {"updown", [](animate& a, DisplayHandle o) { a.updown(o, o, 3); }, 3, &engine::DisplayObject::y, 200},
        {"backforth", [](animate& a, DisplayHandle o) { a.backforth(o, o); }, 12, &engine::DisplayObject::x,
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = piece(100, 200);
        c.start(anim(), first);
        // The second piece is made out of step with the first. A sway that counted from its own
        // start would now differ from the formula below, which has the clock as its one input.
        advance(130);
        auto second = piece(100, 200);
        c.start(anim(), second);
        std::vector<double> last = {(*first).*c.value, (*second).*c.value};
        int changes = 0;
        frames(61, [&](double now) {
            int i = 0;
            for (const auto& p : {first, second}) {
                const double v = (*p).*c.value;
                // Between steps a value stands still while the clock runs on, so it is compared
                // just in the frames where it changes. A waddle of 10, for instance, peaks at 10
                // degrees when now / 400 is a quarter turn, at about 628 ms.
                if (v != last[i]) {
                    ++changes;
                    EXPECT_NEAR(v, c.origin + std::sin(now / 400) * c.amplitude, 1e-9) << "at " << now;
                }
                last[i++] = v;
            }
        });
        // 61 frames are a little over a second, which holds five steps of 200 ms for each of the
        // two pieces.
        EXPECT_EQ(changes, 10) << "five steps a second each";
        layer->removeAll();
    }
}

TEST_F(IdleTest, SpinTurnsWhileItsHolderIsSetPulsesAndEndsWithItsObject) {
    auto holder = piece(10, 10);
    auto glow = layer->newImage("movingimg/orb2.png", 32, 32);
    glow->alpha = 0.3;
    anim().spin(glow, holder, 8, 200, true);
    // A copy of the handle, because the holder's own is cleared further down and the timer has to
    // be watched beyond that.
    const engine::TimerHandle timer = fields(*holder).lightuptimer;
    engine().advance(180);
    EXPECT_DOUBLE_EQ(glow->alpha, 0.3) << "untouched before its first step";
    double low = 1, high = 0, lastAlpha = glow->alpha;
    frames(180, [&](double now) {
        if (glow->alpha == lastAlpha) return;
        lastAlpha = glow->alpha;
        EXPECT_NEAR(glow->alpha, 0.5 + 0.1 * std::cos(2 * now / 1000), 1e-9) << "at " << now;
        low = std::min(low, glow->alpha);
        high = std::max(high, glow->alpha);
    });
    // 180 ms and then 180 frames make about 3180 ms, which holds 15 whole steps of 200 ms; at 8
    // degrees a step the glow has turned by 120.
    EXPECT_EQ(timer.count(), 15);
    EXPECT_DOUBLE_EQ(glow->rotation, 8.0 * timer.count());
    EXPECT_GE(low, 0.4);
    EXPECT_LE(high, 0.6);
    EXPECT_LT(low, 0.45) << "it swings through most of its range in 3 s";

    fields(*holder).lightuptimer = engine::TimerHandle{};
    const double turned = glow->rotation;
    advance(1000);
    EXPECT_DOUBLE_EQ(glow->rotation, turned) << "a cleared holder turns nothing";
    EXPECT_TRUE(timer.running());
    glow->removeSelf();
    // More than one step of 200 ms: the timer notices at its next step that the object is gone,
    // not at the moment of removal.
    advance(250);
    EXPECT_FALSE(timer.running()) << "it ends once its object is gone";
}

TEST_F(IdleTest, DelayedSwayStartsAfterItsDelayUnlessTheHolderWasCleanedMeanwhile) {
    for (const bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "holder cleaned" : "holder kept");
        auto bubble = piece(50, 80);
        auto holder = piece(0, 0);
        anim().updown(bubble, holder, 2, 150);
        advance(100);
        // Falls within the delay of 150 ms, before the sway has begun. The bubble itself is left
        // alone, so its standing still shows that the holder decides.
        if (clean) cfg().groupClean(holder);
        // 320 ms in all, while the first step is due at 150 + 200 = 350 ms.
        advance(220);  // the delay and nearly one step
        EXPECT_DOUBLE_EQ(bubble->y, 80);
        advance(400);
        EXPECT_EQ(bubble->y != 80, !clean);
        layer->removeAll();
    }
}

TEST_F(IdleTest, EyeTurnsSoonAfterItIsMadeThenOnceEveryInterval) {
    auto holder = piece(100, 100, 'a');
    auto eyes = holder->newGroup();
    auto eye = eyes->newImage("movingimg/candyab.png", 32, 32);
    const double made = engine().frameTimeMs();
    // A turn by a drawn 0 degrees would not show; this seed draws none in the 18 s watched.
    game().random().seed(7);
    anim().eyeball(holder, eyes, 10);
    // The interval is drawn when the eye is made, so the test reads it back and works out the
    // expected times from it.
    const int duration = eye->data<EyeFields>().duration;
    ASSERT_TRUE(duration == 20 || duration == 40 || duration == 60 || duration == 80) << duration;
    std::vector<double> turns;
    double last = eye->rotation;
    frames(60 * 18, [&](double now) {
        if (eye->rotation != last) turns.push_back(now - made);
        last = eye->rotation;
    });
    // The first turn comes at 300 ms whatever the interval, the rest at multiples of (duration +
    // 1) tenths of a second. A duration of 20 gives 2100, 4200 and so on up to 16800 ms, nine
    // turns with the first.
    std::vector<double> expected = {300};
    for (double at = (duration + 1) * 100.0; at <= 18000; at += (duration + 1) * 100.0)
        expected.push_back(at);
    ASSERT_EQ(turns.size(), expected.size());
    // 17 ms is one frame at 60 a second, the most by which a turn may be seen late.
    for (std::size_t i = 0; i < turns.size(); ++i)
        EXPECT_NEAR(turns[i], expected[i], 17) << i;
}

TEST_F(IdleTest, CatBobsItsFaceAndSwaysItsTail) {
    auto catPiece = piece(100, 100, '*');
    catPiece->removeAll();
    auto tail = catPiece->newImage("movingimg/cat_tail.png", 32, 32);
    catPiece->newImage("movingimg/cat_body.png", 32, 32);
    auto face = catPiece->newImage("movingimg/cat_face1.png", 32, 32);
    anim().cat(catPiece, config);
    // Copied at once, since the face's handle is soon overwritten by the bob and the tail's timer
    // could not be reached through it any more.
    const engine::TimerHandle tailTimer = fields(*face).lightuptimer;
    ASSERT_TRUE(tailTimer.running()) << "the tail sways at once";
    advance(250);
    EXPECT_FALSE(fields(*face).lightuptimer == tailTimer) << "the bob took the face's handle";
    double tailLow = 0, tailHigh = 0, faceLow = 0, faceHigh = 0;
    frames(180, [&](double) {
        tailLow = std::min(tailLow, tail->rotation);
        tailHigh = std::max(tailHigh, tail->rotation);
        faceLow = std::min(faceLow, face->y);
        faceHigh = std::max(faceHigh, face->y);
    });
    EXPECT_LT(tailLow, 0);
    EXPECT_GT(tailHigh, 0);
    EXPECT_GE(tailLow, -4);
    EXPECT_LE(tailHigh, 4);
    EXPECT_LT(faceLow, 0);
    EXPECT_GE(faceLow, -2);
    EXPECT_LE(faceHigh, 2);
    cfg().groupClean(catPiece);
    // Cleaning cancels the timer held in the face's handle, which by now is the bob's. The tail's
    // timer is left to find its image gone at its next step, so it needs this time.
    advance(300);
    EXPECT_FALSE(tailTimer.running()) << "the tail's lost handle ends with its image";
}

TEST_F(IdleTest, DraculaRingsSpinAndPulseAndCleaningThePieceEndsThemAtOnce) {
    auto dracula = piece(100, 100, 'z');
    dracula->removeAll();
    anim().Draculafx(dracula, 0, config);
    auto look = dracula->child(1).as<Group>();
    ASSERT_TRUE(look);
    ASSERT_EQ(look->numChildren(), 4);
    const DisplayHandle black = look->child(1), red = look->child(2), eyes = look->child(3);
    EXPECT_DOUBLE_EQ(red->alpha, 0.5);
    EXPECT_DOUBLE_EQ(black->alpha, 0.7);
    advance(1000);
    EXPECT_NEAR(black->rotation, 20, 1) << "20 degrees a second";
    EXPECT_NEAR(red->rotation, 30, 3) << "30 degrees a second";
    // The alpha dates from the ring's last step, not from this frame. It changes by at most 0.2 a
    // second, so 0.02 allows for a value up to 100 ms old.
    EXPECT_NEAR(red->alpha, 0.5 + 0.1 * std::cos(2 * engine().frameTimeMs() / 1000), 0.02);

    // Three timers on three holders, each nested in the one before: the piece, its look and the
    // eyes. The handles are copied because their holders are gone after the cleaning.
    const engine::TimerHandle ring = fields(*dracula).lightuptimer;
    const engine::TimerHandle bob = fields(*look).lightuptimer;
    const engine::TimerHandle jitter = fields(*eyes).lightuptimer;
    ASSERT_TRUE(ring.running() && bob.running() && jitter.running());
    cfg().groupClean(dracula);
    // Checked without advancing, so the cleaning has to reach down through the nested groups and
    // cancel the timers itself.
    EXPECT_FALSE(ring.running());
    EXPECT_FALSE(bob.running());
    EXPECT_FALSE(jitter.running());
    advance(500);  // the black ring's lost timer finds its image gone and stops
}

}  // namespace
}  // namespace wf
