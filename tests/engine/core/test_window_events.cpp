// A windowed run (on SDL's dummy video driver): mouse and finger positions mapped through the letterbox into
// content coordinates, and keyboard keys named as the game knows them.
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using engine::TouchPhase;
using wftest::ScratchDir;

// The window is given the exact output size asked for, so a test chooses whether bands appear.
// Creation can yield null, so callers assert on the result before using it.
std::unique_ptr<engine::Engine> windowed(const ScratchDir& dir, int w, int h) {
    engine::EngineConfig cfg;
    cfg.headless = false;
    cfg.outputWidth = w;
    cfg.outputHeight = h;
    cfg.resourceDir = dir.res();
    cfg.documentsDir = dir.docs();
    return engine::Engine::create(cfg);
}

struct Seen {
    TouchPhase phase;
    int x, y;
    // Lets EXPECT_EQ compare whole lists of touches at once, so a missing, extra or misplaced
    // event fails as well as a wrong position.
    friend bool operator==(const Seen&, const Seen&) = default;
};

void pushMouse(const engine::Engine& e, Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    // Motion and button events use different members of SDL's event union, and motion carries a
    // mask of held buttons where a button event names one. A type other than motion is filled in
    // as a left button event.
    if (type == SDL_MOUSEMOTION) {
        ev.motion.windowID = e.windowId();
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.state = SDL_BUTTON_LMASK;
    } else {
        ev.button.windowID = e.windowId();
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev.button.x = x;
        ev.button.y = y;
    }
    SDL_PushEvent(&ev);
}

TEST(WindowEvents, MouseAndFingerPositionsAreMappedThroughTheLetterbox) {
    ScratchDir dir;
    // The content is 320 by 480, drawn at scale 1, which leaves 80 pixels of width: a band of 40
    // on either side.
    auto e = windowed(dir, 400, 480);  // content at x 40..360
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->windowId(), 0u);
    std::vector<Seen> seen;
    auto back = e->stage().newRect(160, 240, 320, 480);
    back->setTouchListener([&](engine::TouchEvent& ev) {
        // Rounded, because mapping a position can leave it a fraction off the whole number, and a
        // plain cast would turn 59.999 into 59.
        seen.push_back({ev.phase, static_cast<int>(std::lround(ev.x)), static_cast<int>(std::lround(ev.y))});
        return true;
    });
    // Window x less the band of 40 gives the content x: 200 becomes 160, 340 becomes 300 and 41
    // becomes 1. The rect covers the whole content, so wherever the pointer goes there is a
    // listener under it.
    pushMouse(*e, SDL_MOUSEBUTTONDOWN, 200, 240);
    pushMouse(*e, SDL_MOUSEMOTION, 340, 100);
    pushMouse(*e, SDL_MOUSEBUTTONUP, 41, 10);
    e->runFrame();
    EXPECT_EQ(seen,
              (std::vector<Seen>{
                  {TouchPhase::Began, 160, 240}, {TouchPhase::Moved, 300, 100}, {TouchPhase::Ended, 1, 10}}));

    seen.clear();
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event f{};  // SDL maps a pushed event in place, so each push needs its own
        f.type = type;
        f.tfinger.windowID = e->windowId();
        // SDL gives finger positions as fractions of the window, not in pixels as for the mouse:
        // 0.25 of 400 is pixel 100, and 0.25 of 480 is 120.
        f.tfinger.x = 100.0f / 400;  // window pixel 100: content 60
        f.tfinger.y = 120.0f / 480;
        SDL_PushEvent(&f);
    }
    e->runFrame();
    EXPECT_EQ(seen, (std::vector<Seen>{{TouchPhase::Began, 60, 120}, {TouchPhase::Ended, 60, 120}}));
}

TEST(WindowEvents, KeysAreNamedAndRepeatsIgnored) {
    ScratchDir dir;
    auto e = windowed(dir, 320, 480);
    ASSERT_NE(e, nullptr);
    std::vector<std::string> seen;
    e->addKeyListener([&](const engine::KeyEvent& k) {
        seen.push_back(k.name + " " + k.phase);
        return true;
    });
    struct Press {
        SDL_Keycode key;
        Uint32 type;
        Uint8 repeat;
    };
    // Nine presses and eight calls: the second Escape is a repeat and is dropped. Escape,
    // Backspace and the back key share one name, as do Menu and F1, so the game handles a single
    // "back" and a single "menu". The arrow gives "down down", its name and then the phase.
    const Press presses[] = {
        {SDLK_ESCAPE, SDL_KEYDOWN, 0},    {SDLK_ESCAPE, SDL_KEYDOWN, 1},  {SDLK_ESCAPE, SDL_KEYUP, 0},
        {SDLK_BACKSPACE, SDL_KEYDOWN, 0}, {SDLK_AC_BACK, SDL_KEYDOWN, 0}, {SDLK_MENU, SDL_KEYDOWN, 0},
        {SDLK_F1, SDL_KEYDOWN, 0},        {SDLK_DOWN, SDL_KEYDOWN, 0},    {SDLK_a, SDL_KEYDOWN, 0}};
    for (const auto& p : presses) {
        SDL_Event ev{};
        ev.type = p.type;
        ev.key.windowID = e->windowId();
        ev.key.repeat = p.repeat;
        ev.key.keysym.sym = p.key;
        SDL_PushEvent(&ev);
    }
    e->runFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"back down", "back up", "back down", "back down", "menu down",
                                              "menu down", "down down", "a down"}));
}

TEST(WindowEvents, ClosingTheWindowRequestsAnExit) {
    ScratchDir dir;
    auto e = windowed(dir, 320, 480);
    ASSERT_NE(e, nullptr);
    // A frame without the event first, so that the request seen later comes from SDL_QUIT and not
    // from starting up. The engine merely records the request: it is still there to be asked
    // afterwards.
    e->runFrame();
    EXPECT_FALSE(e->exitRequested());
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
    e->runFrame();
    EXPECT_TRUE(e->exitRequested());
}

TEST(WindowEvents, CapturesReadTheWindowWithItsBands) {
    ScratchDir dir;
    auto e = windowed(dir, 400, 480);
    ASSERT_NE(e, nullptr);
    auto r = e->stage().newRect(160, 240, 320, 480);
    r->fill = engine::Color{1, 1, 1, 1};
    // No frame was run, so the capture has to draw the scene as it now stands. It covers the whole
    // window, bands included, hence the width of 400.
    const auto out = e->captureOutput();
    ASSERT_EQ(out.width, 400);
    // The four pixels sit on both sides of the two edges: columns 0 to 39 and 360 to 399 are band,
    // 40 to 359 content. A letterbox off by one pixel fails here.
    EXPECT_EQ(out.at(39, 240), (engine::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(out.at(40, 240), (engine::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(out.at(359, 0), (engine::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(out.at(360, 479), (engine::Rgba8{0, 0, 0, 255}));
    // Unlike the capture, readPixel counts in content coordinates: its (0, 0) is the first white
    // pixel, not the corner of the left band.
    EXPECT_EQ(e->readPixel(0, 0), (engine::Rgba8{255, 255, 255, 255}));
    // Drawing again after a capture keeps the letterbox.
    r->fill = engine::Color{1, 0, 0, 1};
    EXPECT_EQ(e->captureOutput().at(39, 240), (engine::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(e->readPixel(319, 479), (engine::Rgba8{255, 0, 0, 255}));
}

// On the software renderer only what changed is drawn again, on the window's own surface where the content
// fills the window: what stayed must still be there, also after the window is resized.
TEST(WindowEvents, AWindowKeepsWhatDidNotChangeAcrossFramesAndResizes) {
    ScratchDir dir;
    // The hint has to be in place when the window's renderer is created, and is reset straight
    // after so that later tests in this process get SDL's own choice.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    auto e = windowed(dir, 320, 480);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    ASSERT_NE(e, nullptr);
    auto left = e->stage().newRect(40, 240, 80, 480);
    left->fill = engine::Color{1, 1, 1, 1};
    auto right = e->stage().newRect(280, 240, 80, 480);
    right->fill = engine::Color{0, 0, 1, 1};
    e->runFrame();
    const engine::Rgba8 white{255, 255, 255, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // Only the right rect changes, so the white on the left and the bare black in the middle have
    // to survive from the first frame.
    right->fill = engine::Color{1, 0, 0, 1};
    e->runFrame();
    auto out = e->captureOutput();
    EXPECT_EQ(out.at(40, 100), white);
    EXPECT_EQ(out.at(280, 100), red);
    EXPECT_EQ(out.at(160, 100), black);

    // Resized, the window's surface is made anew: at twice the size, letterboxed (drawn through a texture),
    // and back to the first size.
    SDL_Window* window = SDL_GetWindowFromID(e->windowId());
    ASSERT_NE(window, nullptr);
    struct Size {
        int w, h, x0, scale;
    };
    // x0 is the width of the left band and scale the content's enlargement: content x 280 is
    // window x 560 at 640 wide, 320 at 400 wide and 280 at 320 wide.
    for (const Size& size : {Size{640, 960, 0, 2}, Size{400, 480, 40, 1}, Size{320, 480, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        SDL_SetWindowSize(window, size.w, size.h);
        // This frame fills the new surface; the next changes one rect alone. A surface that was
        // not fully drawn after the resize would show up in the white or the black.
        e->runFrame();
        right->fill = engine::Color{1, 1, 0, 1};
        e->runFrame();
        out = e->captureOutput();
        ASSERT_EQ(out.width, size.w);
        EXPECT_EQ(out.at(size.x0 + 40 * size.scale, 100), white);
        EXPECT_EQ(out.at(size.x0 + 280 * size.scale, 100), (engine::Rgba8{255, 255, 0, 255}));
        EXPECT_EQ(out.at(size.x0 + 160 * size.scale, 100), black);
        // Back to red, and drawn, before the next resize, so that turning yellow is a real change
        // in every round.
        right->fill = engine::Color{1, 0, 0, 1};
        e->runFrame();
    }
}

TEST(WindowScale, TheLargestWholeScaleThatFitsTheUsableArea) {
    struct Case {
        int width, height, scale;
    };
    // The scale is the smaller of width / 320 and height / 480, rounded down, but at least 1. For
    // 1920 by 1040 that is 6 against 2.17, so 2; for 1366 by 728 it is 4 against 1.5, so 1.
    const Case cases[] = {
        {1920, 1040, 2},  // a full-HD screen less its panel: 960 high fits, 1440 does not
        {1920, 1080, 2}, {2560, 1400, 2}, {2560, 1440, 3},  // 1440 exactly fits three times 480
        {3840, 2100, 4}, {1366, 728, 1},  {800, 600, 1},
        {959, 2000, 2},  // the width can be the limit: 960 would be three times 320
        {300, 400, 1},   // smaller than the content: never below 1
        {0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(engine::largestWindowScale(c.width, c.height), c.scale);
    }
}

TEST(WindowScale, F11TogglesDesktopFullscreenAndTheGameNeverSeesIt) {
    ScratchDir dir;
    auto e = windowed(dir, 320, 480);
    ASSERT_NE(e, nullptr);
    std::vector<std::string> seen;
    e->addKeyListener([&](const engine::KeyEvent& k) {
        seen.push_back(k.name);
        return true;
    });
    SDL_Window* window = SDL_GetWindowFromID(e->windowId());
    ASSERT_NE(window, nullptr);
    auto press = [&] {
        // The release is sent as well: a press has to toggle once, not once for either event, and
        // neither half may reach the game.
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event ev{};
            ev.type = type;
            ev.key.windowID = e->windowId();
            ev.key.keysym.sym = SDLK_F11;
            SDL_PushEvent(&ev);
        }
        e->runFrame();
    };
    press();
    // SDL's desktop fullscreen value contains the plain fullscreen bit, so the full value is
    // compared here; a real change of video mode would not match. Below, the shared bit alone
    // shows that both kinds are off.
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    press();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_TRUE(seen.empty());
}

}  // namespace
