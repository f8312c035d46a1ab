// One run of the game's platform: the window (or, headless, an off-screen surface), the display tree, the
// frame loop and its clocks, transitions, timers, touch and key input. There are no globals: tests build as
// many engines as they like.
//
// One frame, in this order: input events, per-frame listeners, timers, transitions, then the audio, network
// and alert stage hooks, then drawing. Headless runs are on virtual time: frame n happens at exactly n * 1000
// / fps ms, and everything due at or before a frame's time runs in that frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/transition.hpp"

namespace engine {

inline constexpr int kContentWidth = 320;
inline constexpr int kContentHeight = 480;

struct EngineConfig {
    int fps = 60;           // 30 on the limited device
    bool antialias = true;  // linear filtering of scaled images; off: nearest
    bool headless = false;  // no window, off-screen software drawing, virtual time
    // Windowed: the window opens at 320x480 times this; 0: the largest whole scale that fits the usable area
    // of the display.
    int windowScale = 0;
    // The output size in pixels (window or off-screen surface); 0: 320x480 times windowScale (headless: times
    // 1).
    int outputWidth = 0, outputHeight = 0;
    std::filesystem::path resourceDir;   // the shipped assets
    std::filesystem::path documentsDir;  // stored files; created if missing; empty: the user's data folder
    std::string deviceModel;             // empty: the desktop's own
    std::string windowTitle = "Wraithfall";
};

// Engine parts outside the core (audio, network, alerts) run their per-frame work at these points of the
// frame.
enum class FrameStage { Audio, Network, Alerts };

// A copy of drawn pixels.
struct PixelBuffer {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // row-major, 0xAARRGGBB
    Rgba8 at(int x, int y) const;
};

// The largest whole scale of the 320x480 content that fits a display's usable area (at least 1).
int largestWindowScale(int usableWidth, int usableHeight);

// Process memory figures from /proc/self/status and statm, in bytes (0 when unreadable).
std::size_t memoryInUseBytes();
std::size_t peakMemoryBytes();

class Engine {
  public:
    // Opens the window (or the off-screen surface) and the renderer. On failure logs why and returns nothing.
    static std::unique_ptr<Engine> create(const EngineConfig& config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const;
    bool headless() const;
    const std::filesystem::path& resourceDir() const;
    const std::filesystem::path& documentsDir() const;
    const std::string& deviceModel() const;

    // ---- Display tree
    // The screens' groups go on the stage; the overlay is drawn above it and takes touches first.
    Group& stage();
    Group& overlay();
    // Loads an image into the texture cache ahead of use; false (logged) when it cannot be read.
    bool preloadTexture(const std::string& path, Folder folder = Folder::Resource);
    // The same for many images at once, for a quick start: the files are decoded on worker threads and
    // cached in the order given, each failure logged as above. Paths already loaded, or listed twice, are
    // loaded once. False when any of them could not be read.
    // Those of them in `copiesOnly` become that copy and give their pixels back as they are decoded.
    bool preloadTextures(std::span<const std::string> paths, Folder folder = Folder::Resource,
                         const ImageCopies& copiesOnly = {});
    // Images a screen about to open will show, decoded ahead while the frames are quiet: one a frame, after
    // the frame is drawn, each at most once. The screen's first frame then finds their pixels ready instead
    // of decoding them all at once. What is drawn, and when, is the same either way.
    void prefetchTextures(std::span<const std::string> paths, Folder folder = Folder::Resource);
    // Starts decoding image files on worker threads and returns at once, so that other start-up work runs
    // meanwhile: a later preload or use of them finds them decoded, or waits for them. They are loaded (and
    // failures logged) only then; those in `copiesOnly` are made into that copy as they are decoded. Once per
    // engine; later calls do nothing.
    void decodeTexturesAhead(std::span<const std::string> paths, Folder folder = Folder::Resource,
                             const ImageCopies& copiesOnly = {});
    // Forgets a cached image so the next image made from the path reads the file anew (a downloaded file that
    // was replaced); images already shown keep their picture.
    void forgetTexture(const std::string& path, Folder folder = Folder::Documents);
    // The pixel size of an image file (loading it into the cache); nothing (logged) when it cannot be read.
    // Sheets drawn at a higher resolution than their size in points cut their frames by it.
    std::optional<std::pair<int, int>> imagePixelSize(const std::string& path,
                                                      Folder folder = Folder::Resource);
    // The face used when none is named or a named one cannot be loaded.
    std::string defaultFace() const;

    // ---- Frame loop
    // Runs one frame (headless: advances the virtual clock by one frame period first). While suspended it
    // only reads the window's events.
    void runFrame();
    // Runs whole frames until the clock has moved on by at least `ms` from now; while suspended none runs.
    void advance(double ms);
    // Windowed: runs frames in real time until an exit is requested. Headless: runs frames back to back until
    // an exit is requested.
    void run();
    // Ends run() after the current frame.
    void requestExit();
    bool exitRequested() const;
    // Called at its point of every frame; replaces the hook set before for that stage (an empty one clears
    // it).
    void setStageHook(FrameStage stage, std::function<void()> hook);
    // Suspends the game as a phone suspends an app in the background: no frame runs (input waits), and the
    // clocks, timers and transitions stand still until resume(), which goes on from where they were. A
    // minimised or hidden window does this by itself. Each is a no-op in the wrong state.
    void suspend();
    void resume();
    bool suspended() const;
    // Told of each suspension (true) and resumption (false), for the parts that keep time of their own
    // (sound). Replaces the listener set before.
    void setSuspendListener(std::function<void(bool suspended)> listener);

    // ---- Clocks
    double nowMs() const;        // since start (headless: the virtual clock)
    double frameTimeMs() const;  // the time of the current (or last) frame
    std::int64_t wallSeconds()
        const;  // whole seconds of the wall clock (headless: a fixed epoch + virtual time)
    std::int64_t frameCount() const;
    int fps() const;
    double framePeriodMs() const;
    int maxTextureSize() const;
    // Bytes of memory the cached images take: their textures, or (software drawing) their files kept in
    // memory, the pixels decoded from them at the moment and their scaled copies.
    std::size_t textureMemoryBytes() const;

    // ---- Transitions
    TransitionHandle transitionTo(DisplayHandle target, TransitionParams params);
    // Cancels every transition running on the object (their onCancel runs).
    void cancelTransitions(DisplayHandle target);
    std::size_t runningTransitions() const;

    // ---- Timers and per-frame listeners
    // Fires `fn` every periodMs, `iterations` times (0: until cancelled); the first firing is one period from
    // now.
    TimerHandle timer(double periodMs, int iterations, TimerFunction fn);
    // Called once a frame with the frame time, oldest listener first.
    ListenerHandle addFrameListener(std::function<void(double nowMs)> fn);

    // ---- Input
    // Routes a touch as a finger would give it, at content coordinates; delivered in the next frame's input
    // step.
    void injectTouch(TouchPhase phase, double x, double y);
    // A whole finger stroke: pressed at (x1, y1), moved to (x2, y2) and released there, one frame apart each
    // (three frames run). A tap is a stroke that does not move.
    void swipe(double x1, double y1, double x2, double y2);
    // Queues a key ("back", "menu", "down", ...) with phase "down" or "up" for the next frame's input step.
    void injectKey(const std::string& name, const std::string& phase);
    // Key listeners are called newest first until one returns true.
    ListenerHandle addKeyListener(KeyListener fn);
    // Gives the rest of the current touch to one object wherever it moves; an empty handle releases it.
    void setFocus(DisplayHandle object);
    DisplayHandle focus() const;
    // The objects that would be offered a touch at a content point, topmost first: those with a listener
    // whose box holds the point, skipping any that is hidden or at alpha 0, or under a group that is (alpha
    // 0.01 still takes touches).
    std::vector<DisplayHandle> hitTest(double x, double y) const;

    // ---- Drawing and captures
    // Draws the tree into the back buffer (headless: the off-screen surface). Windowed frames also present
    // it; headless frames draw only when a capture asks, since nothing else can see the pixels.
    void render();
    // The 320x480 content as drawn (scaled down from the output when the window is larger).
    PixelBuffer captureContent();
    // The whole output, letterbox bands included.
    PixelBuffer captureOutput();
    // One content pixel (320x480 coordinates) as drawn now.
    Rgba8 readPixel(int x, int y);
    // Writes the content as drawn to a PNG file; false (logged) on failure.
    bool screenshot(const std::filesystem::path& path);
    // Output size in pixels and how many output pixels one content point covers.
    // The SDL id of the window (0 headless), for events addressed to it.
    std::uint32_t windowId() const;
    int outputWidth() const;
    int outputHeight() const;
    double outputScale() const;

    // How many times any text was rasterised; it shows the text cache at work.
    std::int64_t textRasterCount() const;
    // Bytes of pixels held by the images' scaled copies (software drawing), and the most they may hold.
    std::size_t scaledCopyBytes() const;
    std::size_t scaledCopyBound() const;
    // Software drawing decodes an image's pixels from its file in memory while draws use them: the bytes of
    // pixels held, those of them the last drawn frame left idle, the most idle ones may hold once a frame is
    // drawn, and how many times pixels were decoded (at load and again on demand).
    std::size_t imagePixelBytes() const;
    std::size_t idleImagePixelBytes() const;
    std::size_t idleImagePixelBound() const;
    std::int64_t imageDecodeCount() const;
    // How many of those decodes were made ahead of use (prefetchTextures).
    std::int64_t imagePrefetchCount() const;
    // How many scaled copies were made, kept or not.
    std::int64_t scaledCopiesMade() const;
    // Software drawing keeps the bottom of the drawing order drawn on its own once it stands still: how
    // many leaves (objects that are not groups) it holds now, 0 when none.
    std::size_t backdropLeaves() const;

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    // Use create(); the key keeps construction there.
    explicit Engine(Key);

  private:
    friend class detail::Core;
    std::unique_ptr<detail::Core> core_;
};

}  // namespace engine
