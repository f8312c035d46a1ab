// Touch routing (hit order, fall-through, invisible versus nearly transparent objects, focus) and key
// dispatch.
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using engine::KeyEvent;
using engine::TouchEvent;
using engine::TouchPhase;
using wftest::headless;
using wftest::ScratchDir;

// The listeners made by take() keep a pointer to this recorder and append to its one list, so
// calls shows the order across different objects. The recorder has to stay alive and in place for
// as long as frames can call them.
struct Recorder {
    std::vector<std::string> calls;
    engine::TouchListener take(const std::string& name, bool taken) {
        // The name is copied into the listener because the callers pass literals, whose temporary
        // strings are gone by the time the touch arrives.
        return [this, name, taken](TouchEvent& ev) {
            calls.push_back(name);
            return taken;
        };
    }
};

void tap(engine::Engine& e, double x, double y) {
    e.injectTouch(TouchPhase::Began, x, y);
    // The frame delivers the injected touch, so the caller can check the outcome right after. No
    // end is sent: the touch is left down.
    e.runFrame();
}

TEST(Touch, GoesToTheTopmostTakerAndFallsThroughRefusals) {
    struct Case {
        bool topTakes, middleTakes;
        std::vector<std::string> expect;
    };
    // When both refuse, the group's own listener is asked after its child and before bottom, which
    // was created earlier on the stage and so lies beneath. In the first case the overlay's object
    // takes the touch and the stage hears nothing.
    const Case cases[] = {
        {true, true, {"top"}},
        {false, true, {"top", "middle"}},
        {false, false, {"top", "middle", "group", "bottom"}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        auto e = headless(dir);
        Recorder rec;
        auto bottom = e->stage().newRect(100, 100, 100, 100);
        auto g = e->stage().newGroup();
        auto middle = g->newRect(100, 100, 50, 50);
        auto top = e->overlay().newRect(100, 100, 10, 10);
        auto elsewhere = e->overlay().newRect(300, 300, 10, 10);
        bottom->setTouchListener(rec.take("bottom", true));
        g->setTouchListener(rec.take("group", false));
        middle->setTouchListener(rec.take("middle", c.middleTakes));
        top->setTouchListener(rec.take("top", c.topTakes));
        elsewhere->setTouchListener(rec.take("elsewhere", true));
        // Rects are placed by their centre, so top spans 95 to 105 both ways and this point lies
        // inside top, middle and bottom alike, but far from elsewhere.
        tap(*e, 102, 98);
        EXPECT_EQ(rec.calls, c.expect);
    }
}

TEST(Touch, InvisibleObjectsTakeNoneButNearlyTransparentOnesDo) {
    struct Case {
        const char* what;
        bool visible, groupVisible;
        double alpha, groupAlpha;
        bool expectTop;
    };
    // A case changes at most one value, on the rect or on its group, so a failure points at one
    // cause. Alpha 0 counts as invisible, 0.01 does not.
    const Case cases[] = {
        {"plain", true, true, 1, 1, true},
        {"alpha 0.01", true, true, 0.01, 1, true},
        {"under a group at alpha 0.01", true, true, 1, 0.01, true},
        {"alpha 0", true, true, 0, 1, false},
        {"under a group at alpha 0", true, true, 1, 0, false},
        {"invisible", false, true, 1, 1, false},
        {"under an invisible group", true, false, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        auto e = headless(dir);
        Recorder rec;
        auto below = e->stage().newRect(50, 50, 40, 40);
        below->setTouchListener(rec.take("below", true));
        auto g = e->stage().newGroup();
        g->isVisible = c.groupVisible;
        g->alpha = c.groupAlpha;
        auto top = g->newRect(50, 50, 40, 40);
        top->isVisible = c.visible;
        top->alpha = c.alpha;
        top->setTouchListener(rec.take("top", true));
        tap(*e, 50, 50);
        // Both listeners take what they get, so exactly one name may appear: "below" means top was
        // passed over without being asked, not that it refused.
        EXPECT_EQ(rec.calls, std::vector<std::string>{c.expectTop ? "top" : "below"});
    }
}

TEST(Touch, HitTestFollowsRotationAndScale) {
    ScratchDir dir;
    auto e = headless(dir);
    auto r = e->stage().newRect(160, 240, 100, 10);
    r->setTouchListener([](TouchEvent&) { return true; });
    r->rotation = 90;  // now 10 wide and 100 tall
    struct Case {
        double x, y;
        bool hit;
    };
    // Turned, the rect spans x 155 to 165 and y 190 to 290. So (160, 285) hits just inside the
    // lower end, (160, 295) misses, and (200, 240) would hit only if the rotation were ignored.
    const Case cases[] = {
        {160, 240, true}, {160, 285, true}, {200, 240, false}, {164, 195, true}, {160, 295, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(e->hitTest(c.x, c.y).size(), c.hit ? 1u : 0u);
    }
    r->xScale = 0.5;  // along its own length: 50 tall now
    // Half the length leaves y 215 to 265, so 260 is inside and 270 outside. No frame runs in
    // between: a hit test sees the new scale at once.
    EXPECT_TRUE(e->hitTest(160, 260).size() == 1);
    EXPECT_TRUE(e->hitTest(160, 270).empty());
}

TEST(Touch, FocusGetsTheRestOfTheTouchWhereverItMoves) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<std::string> calls;
    auto button = e->stage().newRect(50, 50, 20, 20);
    auto other = e->stage().newRect(250, 250, 50, 50);
    other->setTouchListener([&](TouchEvent& ev) {
        calls.push_back("other");
        return true;
    });
    button->setTouchListener([&](TouchEvent& ev) {
        // Indexed by the phase's numeric value, so these names have to stand in the order in which
        // TouchPhase numbers its phases.
        const char* phases[] = {"began", "moved", "ended", "cancelled"};
        calls.push_back(std::string("button ") + phases[static_cast<int>(ev.phase)] + " " +
                        std::to_string(static_cast<int>(ev.x)) + " from " +
                        std::to_string(static_cast<int>(ev.xStart)));
        if (ev.phase == TouchPhase::Began) e->setFocus(ev.target);
        return true;
    });
    e->injectTouch(TouchPhase::Began, 50, 50);
    e->runFrame();
    EXPECT_TRUE(e->focus() == button);
    // Both positions lie over other, which spans 225 to 275, yet the button gets them because it
    // took the focus. Its xStart stays at 50 while x follows the finger.
    e->injectTouch(TouchPhase::Moved, 250, 250);
    e->injectTouch(TouchPhase::Ended, 260, 250);
    e->runFrame();
    EXPECT_FALSE(e->focus().valid());  // the touch is over
    // A fresh touch at the same place now reaches other, which shows that the focus did not
    // outlive the touch that set it.
    e->injectTouch(TouchPhase::Began, 250, 250);
    e->runFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"button began 50 from 50", "button moved 250 from 50",
                                               "button ended 260 from 50", "other"}));
}

TEST(Touch, RemovingTheFocusedObjectReleasesTheFocusAndItsListener) {
    ScratchDir dir;
    auto e = headless(dir);
    int calls = 0;
    auto below = e->stage().newRect(50, 50, 20, 20);
    int belowCalls = 0;
    below->setTouchListener([&](TouchEvent&) {
        ++belowCalls;
        return true;
    });
    auto button = e->stage().newRect(50, 50, 20, 20);
    button->setTouchListener([&](TouchEvent& ev) {
        ++calls;
        // The focus is taken first and the object removed after, so the removal itself has to give
        // the focus up.
        e->setFocus(ev.target);
        button->removeSelf();  // from inside its own listener
        return true;
    });
    e->injectTouch(TouchPhase::Began, 50, 50);
    e->runFrame();
    EXPECT_FALSE(e->focus().valid());
    // The button lay on top and took the beginning, so below hears of this touch for the first
    // time at its end.
    e->injectTouch(TouchPhase::Ended, 50, 50);
    e->runFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(belowCalls, 1);  // the end of the touch went to what is under it now
}

TEST(Keys, NewestListenerFirstUntilOneHandlesIt) {
    struct Case {
        std::vector<bool> handles;  // oldest first
        std::vector<int> expect;
    };
    // The numbers are the order of adding. In the last case the oldest would handle the key too,
    // but the newest does so first and nobody else is asked.
    const Case cases[] = {
        {{false, false, false}, {2, 1, 0}},
        {{false, true, false}, {2, 1}},
        {{true, false, true}, {2}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        auto e = headless(dir);
        std::vector<int> calls;
        for (int i = 0; i < static_cast<int>(c.handles.size()); ++i)
            e->addKeyListener([&calls, i, h = c.handles[i]](const KeyEvent& k) {
                EXPECT_EQ(k.name, "back");
                EXPECT_EQ(k.phase, "down");
                calls.push_back(i);
                return static_cast<bool>(h);
            });
        e->injectKey("back", "down");
        e->runFrame();
        EXPECT_EQ(calls, c.expect);
    }
}

TEST(Keys, RemovedListenersAreSkippedEvenFromInsideADispatch) {
    ScratchDir dir;
    auto e = headless(dir);
    std::vector<std::string> calls;
    // Declared ahead of the listeners because the newest one captures these handles by reference
    // and uses them during a dispatch, when they have long been assigned.
    engine::ListenerHandle oldest, middle, newest;
    oldest = e->addKeyListener([&](const KeyEvent& k) {
        calls.push_back("oldest " + k.phase);
        return false;
    });
    middle = e->addKeyListener([&](const KeyEvent& k) {
        calls.push_back("middle " + k.phase);
        return false;
    });
    newest = e->addKeyListener([&](const KeyEvent& k) {
        calls.push_back("newest " + k.phase);
        // The middle listener is next in line for this very key, so a dispatch that walked a list
        // copied beforehand, without checking for removals, would still call it.
        middle.remove();
        newest.remove();
        return false;
    });
    e->injectKey("menu", "down");
    e->injectKey("menu", "up");
    e->runFrame();
    // One frame delivers both keys. The first reaches the newest, which removes two listeners, and
    // then the oldest; the second finds the oldest alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"newest down", "oldest down", "oldest up"}));
    EXPECT_TRUE(oldest.active());
    EXPECT_FALSE(middle.active());
}

}  // namespace
