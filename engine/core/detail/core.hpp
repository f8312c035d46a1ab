// The engine's internal state, shared by the Engine facade and the display objects. Internal to the core.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/detail/resources.hpp"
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

// Everything a draw pass needs, batching consecutive triangles that share a texture into one call.
struct DrawContext {
    SDL_Renderer* renderer = nullptr;
    class Core* core = nullptr;
    double scale = 1;  // output pixels per content point
    // The software renderer fills rotated triangles pixel by pixel over their whole bounding box; its rotated
    // copy is several times faster, so textured quads go that way there when the transform allows.
    bool preferCopies = false;

    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // Starts triangles with a texture (or none) and a blend mode; returns the index the next vertex will
    // get.
    int use(SDL_Texture* tex, SDL_BlendMode mode = SDL_BLENDMODE_BLEND);
    void vertex(Point content, SDL_Color color, SDL_FPoint uv = {0, 0}) {
        vertices.push_back(
            SDL_Vertex{{static_cast<float>(content.x), static_cast<float>(content.y)}, color, uv});
    }
    void triangle(int a, int b, int c) {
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

    // Input waiting for the next frame.
    struct TouchInput {
        TouchPhase phase;
        double x, y;
    };
    std::vector<std::variant<TouchInput, KeyEvent>> input;
    DisplayHandle focus;
    double touchStartX = 0, touchStartY = 0;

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
    void render();

    void retire(std::unique_ptr<DisplayObject> subtree);
    void cancelOrphanedTransitions();
    void collectHits(const DisplayObject& object, const Affine& world, double x, double y,
                     std::vector<DisplayHandle>& out) const;
    static void applyValue(DisplayObject& object, int prop, double value);
    static double readValue(const DisplayObject& object, int prop);
    static void drawObject(DisplayObject& object, DrawContext& dc, const Affine& world, float alpha);
};

}  // namespace engine::detail
