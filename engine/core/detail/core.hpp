// The engine's internal state, shared by the Engine facade and the display objects. Internal to the core.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/detail/resources.hpp"
#include "engine/core/detail/softcopy.hpp"
#include "engine/core/engine.hpp"

namespace engine::detail {

struct TransitionRecord {
    enum class State { Running, Done, Cancelled };
    static constexpr int kProps = 6;  // x, y, xScale, yScale, rotation, alpha

    State state = State::Running;
    DisplayHandle target;
    std::array<bool, kProps> has{};
    std::array<double, kProps> from{}, to{};
    double startMs = 0, delayMs = 0, timeMs = 0;
    Easing easing = Easing::Linear;
    bool begun = false;
    std::uint64_t seq = 0;
    std::function<void(DisplayHandle)> onComplete, onCancel;

    double beginMs() const { return startMs + delayMs; }
    double endMs() const { return startMs + delayMs + timeMs; }
    void cancel();
};

struct TimerRecord {
    enum class State { Running, Done, Cancelled };
    State state = State::Running;
    double periodMs = 0;
    int iterations = 0;
    int count = 0;
    double nextDueMs = 0;
    bool paused = false;
    double remainingMs = 0;
    std::uint64_t seq = 0;
    TimerFunction fn;
    const class Core* core = nullptr;
};

struct ListenerSlot {
    bool removed = false;
    std::function<void(double)> onFrame;
    KeyListener onKey;
};

// The kept frame a software pass draws into, for the copies the engine blends there itself: SDL's generic
// blend costs several times more a pixel than the same sums worked out once a copy.
struct SoftFrame {
    // Where the frame is the output itself, its pixels, blended in place; else the texture holding it.
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    SDL_Texture* texture = nullptr;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // ARGB8888 or RGB888
    FrameInfo info;
    SoftCopy copier;
    std::vector<std::uint32_t> window;  // the texture's pixels a copy changes, read out and written back
};

// Everything a draw pass needs, batching consecutive triangles that share a texture into one call.
struct DrawContext {
    SDL_Renderer* renderer = nullptr;
    class Core* core = nullptr;
    double scale = 1;  // output pixels per content point
    // The software renderer fills rotated triangles pixel by pixel over their whole bounding box; its rotated
    // copy is several times faster, so textured quads go that way there when the transform allows.
    bool preferCopies = false;
    // Set where the pass draws into the kept software frame.
    SoftFrame* soft = nullptr;

    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // Leaves (the objects that are not groups) are numbered in drawing order. A signing pass draws nothing:
    // each leaf leaves in `signs` a digest of every call it would make and in `boxes` the content area those
    // calls cover, so that two frames can be told apart without comparing pixels.
    std::size_t leaf = 0;
    bool signing = false;
    std::uint64_t digest = 0;
    Bounds box = Bounds::none();
    std::vector<std::uint64_t> signs;
    std::vector<Bounds> boxes;
    void cover(const Bounds& b) { box = box.united(b); }
    // A draw pass with `cull` set draws only the leaves whose box (from the signing pass) meets it; of all
    // leaves, a pass draws those numbered from `fromLeaf` up to, not including, `toLeaf`.
    const std::vector<Bounds>* leafBoxes = nullptr;
    std::optional<Bounds> cull;
    std::size_t fromLeaf = 0, toLeaf = SIZE_MAX;
    void mix(std::uint64_t v) {
        std::uint64_t z = (digest ^ v) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        digest = z ^ (z >> 31);
    }
    void mix(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
    void mix(const Affine& m);
    void mix(SDL_Color c) { mix(std::uint64_t{c.r} << 24 | std::uint64_t{c.g} << 16 | c.b << 8 | c.a); }
    void mix(SDL_Texture* tex);

    // Starts triangles with a texture (or none) and a blend mode; returns the index the next vertex will
    // get.
    int use(SDL_Texture* tex, SDL_BlendMode mode = SDL_BLENDMODE_BLEND);
    void vertex(Point content, SDL_Color color, SDL_FPoint uv = {0, 0}) {
        if (signing) {
            mix(content.x), mix(content.y), mix(color), mix(double{uv.x}), mix(double{uv.y});
            cover(Bounds{content.x, content.y, content.x, content.y});
            return;
        }
        vertices.push_back(
            SDL_Vertex{{static_cast<float>(content.x), static_cast<float>(content.y)}, color, uv});
    }
    void triangle(int a, int b, int c) {
        if (signing) {
            mix(static_cast<std::uint64_t>(a) << 42 ^ static_cast<std::uint64_t>(b) << 21 ^
                static_cast<std::uint64_t>(c));
            return;
        }
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // A textured quad covering `local` (object coordinates) with texture coordinates u0..u1, v0..v1.
    void quad(SDL_Texture* tex, const Affine& world, const Bounds& local, SDL_FRect uv, SDL_Color color,
              SDL_BlendMode mode = SDL_BLENDMODE_BLEND);
    // The same for an image from the cache, which may have a ready scaled and tinted copy.
    void image(const TextureEntry& entry, const Affine& world, const Bounds& local, SDL_FRect uv,
               SDL_Color color, BlendMode mode);
    void flush();
};

SDL_Color toSdl(Color c, double alpha);
SDL_BlendMode toSdl(BlendMode mode);
// Whether an object (and so its subtree) is offered touches at all.
bool takesTouches(const DisplayObject& object);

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
    // The moment new transitions start from: the frame time, or a finished transition's end during its
    // onComplete.
    std::optional<double> eventTime;
    bool exit = false;

    // Transitions and timers, in the order they were started.
    std::vector<std::shared_ptr<TransitionRecord>> transitions;
    std::vector<std::shared_ptr<TimerRecord>> timers;
    std::uint64_t nextSeq = 1;
    std::vector<std::shared_ptr<ListenerSlot>> frameListeners, keyListeners;
    std::array<std::function<void()>, 3> hooks;
    // Images to decode ahead of the screen that shows them, the next first (see Engine::prefetchTextures).
    std::deque<std::pair<std::string, Folder>> prefetch;
    std::int64_t prefetched = 0;  // decodes made by it
    // Decodes the next of them unless this frame, which started at `frameStart` (ms of now()), is busy.
    void runPrefetch(double frameStart);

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
    ScaledCopy scaledCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint);
    // A frame is about to draw (see TextureCache::newFrame).
    void newDrawnFrame();

    // Input waiting for the next frame.
    struct TouchInput {
        TouchPhase phase;
        double x, y;
    };
    std::vector<std::variant<TouchInput, KeyEvent>> input;
    DisplayHandle focus;
    double touchStartX = 0, touchStartY = 0;

    // Software drawing keeps the last frame's content: a frame redraws only the areas where a leaf differs
    // from the last frame's (in what it draws or where), every leaf clipped to them. Where the content fills
    // the output, the output's own surface keeps it; letterboxed, a texture does, copied whole onto the
    // output in one opaque pass. What stays the same, however deep in the tree, costs nothing to draw again.
    struct Composed {
        SdlPtr<SDL_Texture> texture;          // only while letterboxed
        SDL_Rect rect{};                      // the content rectangle it was made for
        const SDL_Surface* output = nullptr;  // the surface it was drawn on, where that is the output
        bool valid = false;                   // holds the last frame
        // The window shows it as it stands: a frame that changes nothing presents nothing.
        bool shown = false;
        SoftFrame soft;
    };
    Composed composed;
    // What lies at the bottom of the drawing order and has not changed for a while (the scenery behind a
    // level) is kept drawn on its own where the frame is the output's surface: an area drawn again starts
    // from its pixels instead of black, and only the leaves above it are drawn. Its pictures, no longer
    // drawn, give their pixels back.
    struct Backdrop {
        std::vector<std::uint32_t> pixels;  // the output's size, its rows packed
        std::size_t leaves = 0;             // the bottom leaves it holds; none: there is no backdrop
        // Of the last frames, how many bottom leaves each found as the frame before had them.
        std::vector<std::size_t> recent;
        std::size_t next = 0;
        // Frames to wait before making one again, longer each time one is soon given up: scenery that
        // changes now and then would otherwise cost a frame drawn whole every time.
        int wait = 0, patience = 0, age = 0;
        // A frame's bottom leaves unchanged since the last one: the backdrop goes when they no longer
        // cover it, or when the frame is not drawn on the output.
        void observe(std::size_t steady, bool onOutput);
        // The bottom leaves that stood still through each of the last frames: what a backdrop may hold.
        std::size_t still() const;
        void drop() {
            leaves = 0;
            std::vector<std::uint32_t>().swap(pixels);
        }
    };
    Backdrop backdrop;
    std::vector<std::uint64_t> lastSigns;
    std::vector<Bounds> lastBoxes;

    // The tree. Removed subtrees wait in the graveyard until the end of the frame.
    std::unique_ptr<Group> stage, overlay;
    std::vector<std::unique_ptr<DisplayObject>> graveyard;

    double now() const;
    double rawNow() const;  // windowed: ms of the performance counter since start
    // Suspends or resumes the game; the listener hears of each real change.
    void setSuspended(bool on);
    double startTimeForNew() const { return eventTime ? *eventTime : frameTime; }
    double outputScale() const;
    void outputSize(int& w, int& h) const;
    // The content rectangle in output pixels, as SDL letterboxes it.
    SDL_Rect contentRect() const;

    // Frame steps.
    void pollWindowEvents();
    void dispatchInput();
    void dispatchTouch(TouchPhase phase, double x, double y);
    void dispatchKey(const KeyEvent& key);
    void runFrameListeners();
    void runTimers();
    void runTransitions();
    // Draws the frame; false when the output already showed it and was left as it was.
    bool render();
    // One pass over both roots with `dc`'s settings, flushed at the end.
    void drawTree(DrawContext& dc);
    // Software drawing: brings the kept frame up to date (see Composed) and copies it to the output unless
    // the output shows it already (`copied` says which); false when it cannot, and the frame is to be drawn
    // whole.
    bool renderComposed(const DrawContext& settings, bool& copied);
    // The content areas (in points) where this frame's leaves differ from the last frame's.
    std::vector<SDL_Rect> changedAreas(const std::vector<std::uint64_t>& signs,
                                       const std::vector<Bounds>& boxes) const;

    void retire(std::unique_ptr<DisplayObject> subtree);
    void cancelOrphanedTransitions();
    void collectHits(const DisplayObject& object, const Affine& world, double x, double y,
                     std::vector<DisplayHandle>& out) const;
    static void applyValue(DisplayObject& object, int prop, double value);
    static double readValue(const DisplayObject& object, int prop);
    static void drawObject(DisplayObject& object, DrawContext& dc, const Affine& world, float alpha);
};

}  // namespace engine::detail
