// The engine's internal state, shared by the Engine facade and the display objects: the window (or the
// off-screen surface) and its renderer, the clocks, the display tree, and the parts that run a frame (input,
// the scheduler of timed work, the frame composer). Internal to the core.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/detail/framecomposer.hpp"
#include "engine/core/detail/inputrouter.hpp"
#include "engine/core/detail/resources.hpp"
#include "engine/core/detail/scheduler.hpp"
#include "engine/core/engine.hpp"

namespace engine::detail {

class Core {
  public:
    Core(Engine& engine, const EngineConfig& config);
    ~Core();
    bool open();  // creates the output; false (logged) on failure

    Engine& engine;
    EngineConfig config;
    bool sdlVideo = false;
    bool ttf = false;

    // Drawing resources come first so that they are destroyed last.
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Surface> surface;  // headless output
    SdlPtr<SDL_Renderer> renderer;
    bool software = false;  // the renderer is SDL's software one
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<FontRegistry> fonts;
    std::int64_t textRasters = 0;

    // Clocks.
    std::int64_t frameIndex = 0;
    double frameTime = 0;
    std::uint64_t startCounter = 0;
    // Windowed: the performance counter less the time spent suspended. Headless time is the frame count's.
    SuspendableClock clock;
    bool suspended = false;
    std::function<void(bool suspended)> onSuspend;
    bool exit = false;

    Scheduler scheduler;
    // The audio, network and alert parts' per-frame work, by FrameStage.
    std::array<std::function<void()>, 3> hooks;
    // Images to decode ahead of the screen that shows them, the next first (see Engine::prefetchTextures).
    std::deque<std::pair<std::string, Folder>> prefetch;
    std::int64_t prefetched = 0;  // decodes made by it
    // Decodes the next of them unless this frame, whose thread had used `frameCpuStart` ms of processor
    // time as it started (frameThreadCpuMs()), is busy.
    void runPrefetch(double frameCpuStart);
    static double frameThreadCpuMs();

    // The scaled copies the frame being drawn has had so far, by picture part, size and tint: a copy made for
    // one draw serves every other draw of the same in that frame (five plates dropping in together at one
    // size), where asking the cache again would scale a fresh one into scratch each time. What the cache
    // hands out lasts the frame.
    struct FrameCopy {
        std::uint64_t id;
        SDL_Rect src;
        int w, h;
        SDL_Color tint;
        ScaledCopy copy;
    };
    std::vector<FrameCopy> frameCopies;
    // The cache's copy of a picture part at a size and tint, or the one this frame already had; `direct` as
    // the cache takes it (a copy that may be drawn straight from the decoded pixels).
    ScaledCopy scaledCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint,
                          bool direct);
    // A frame is about to draw (see TextureCache::newFrame).
    void newDrawnFrame();
    InputRouter input;
    FrameComposer composer;

    // The tree. Removed subtrees wait in the graveyard until the end of the frame.
    std::unique_ptr<Group> stage, overlay;
    std::vector<std::unique_ptr<DisplayObject>> graveyard;

    // The game's time in ms: headless, the frame time; windowed, the clock less the time spent suspended.
    double now() const;
    double rawNow() const;  // windowed: ms of the performance counter since start
    // Suspends or resumes the game; the listener hears of each real change.
    void setSuspended(bool on);
    // How many output pixels one content point covers, as letterboxed (never below 0.01).
    double outputScale() const;
    // The output's size in pixels: the off-screen surface's, or the renderer's.
    void outputSize(int& w, int& h) const;
    // The content rectangle in output pixels, as SDL letterboxes it.
    SDL_Rect contentRect() const;

    // Reads the window's events: quitting, showing, hiding and resizing act at once; keys, clicks and
    // fingers are queued for the next frame's input step.
    void pollWindowEvents();
    // Takes a removed subtree off the tree: its handles go invalid, the touch focus is let go if it was
    // there, the transitions running on it are cut short, and its memory waits for the end of the frame.
    void retire(std::unique_ptr<DisplayObject> subtree);
};

}  // namespace engine::detail
