#include "engine/core/detail/core.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/rendererchoice.hpp"

namespace engine {

namespace {

// A frame that has worked this long decodes no picture ahead (see Core::runPrefetch): a screen sliding out
// works 2 to 3 ms a frame at the 2x window, a screen opening 9 and more.
constexpr double kPrefetchBusyMs = 4;
// What the scaled copies of images may hold together: a few output screens' worth of pixels, and never
// less than a level's pictures need at the smallest window, so that a frame never makes again what the
// last one made.
constexpr std::size_t kScaledScreens = 3;
constexpr std::size_t kScaledFloorBytes = 8u << 20;
// Blocks from this size on are mapped on their own (see Core::open).
constexpr int kMmapThreshold = 128 * 1024;
constexpr int kHeapArenas = 2;
// The least idle image pixels may hold, at the smallest window.
constexpr std::size_t kIdleFloorBytes = 256u << 10;

std::string hintValue(const char* name) {
    const char* value = SDL_GetHint(name);
    return value ? value : "";
}

}  // namespace

int largestWindowScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kContentWidth, usableHeight / kContentHeight));
}

namespace detail {

Core::Core(Engine& owner, const EngineConfig& cfg)
    : engine(owner), config(cfg), scheduler(*this), input(*this), composer(*this) {}

ScaledCopy Core::scaledCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint,
                            bool direct) {
    for (FrameCopy& c : frameCopies)
        if (c.id == entry.id && c.w == w && c.h == h && SDL_RectEquals(&c.src, &src) && c.tint.r == tint.r &&
            c.tint.g == tint.g && c.tint.b == tint.b) {
            // Drawn a second time in the frame: scaling once into scratch and blending that copy costs less
            // than scaling from the decoded pixels at every draw (five plates dropping in together).
            if (!c.copy.texture && !c.copy.indexed)
                if (ScaledCopy whole = textures->madeWhole(entry, src, w, h, tint); whole.texture)
                    c.copy = whole;
            return c.copy;
        }
    const ScaledCopy copy = textures->variant(entry, src, w, h, tint, direct);
    // A copy drawn straight from the decoded pixels serves again too: the pixels stay for the frame.
    if (copy.texture || copy.scaled || copy.indexed) frameCopies.push_back({entry.id, src, w, h, tint, copy});
    return copy;
}

void Core::newDrawnFrame() {
    textures->newFrame();
    frameCopies.clear();
}

double Core::frameThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void Core::runPrefetch(double frameCpuStart) {
    // One decode a frame at most, and none in a frame that has had work already (the one that opened a
    // screen, say): the largest picture takes a few milliseconds, which a quiet frame has to spare and a
    // busy one does not. The frame's work is its thread's own time: on a machine busy with other programs
    // the wall clock also counts the waits for a processor, and frame after frame of a slide would then
    // pass for busy, leaving every picture of the screen it leads to for that screen's first frame to
    // decode, the costliest already. Headless frames take no time that anyone sees. Images loaded and held
    // already cost nothing and are passed over.
    if (!textures || (prefetch.empty() && !textures->movesAhead()) ||
        (!config.headless && frameThreadCpuMs() - frameCpuStart > kPrefetchBusyMs))
        return;
    while (!prefetch.empty()) {
        const auto [path, folder] = std::move(prefetch.front());
        prefetch.pop_front();
        const std::int64_t decodes = textures->decodeCount();
        // Pixels dropped since the image was loaded come back too: the screen is about to draw them.
        if (const auto entry = textures->get(path, folder)) textures->decodePixels(*entry);
        if (textures->decodeCount() != decodes) {
            prefetched += textures->decodeCount() - decodes;
            return;
        }
    }
    // Once every picture asked for is decoded, those decoded ahead move into their textures, each in a
    // quiet frame of its own: with its decode it would make a frame that is no longer quiet.
    textures->moveAhead();
}

Core::~Core() {
    // Objects first (their text rasters belong to the renderer), then what refers to them; no callback runs.
    graveyard.clear();
    stage.reset();
    overlay.reset();
    scheduler.transitions.clear();
    // Handles may outlive the engine: they must find their timers over, holding nothing.
    for (const auto& t : scheduler.timers) {
        t->state = TimerRecord::State::Cancelled;
        t->fn = nullptr;
    }
    scheduler.timers.clear();
    scheduler.frameListeners.clear();
    input.keyListeners.clear();
    fonts.reset();
    textures.reset();
    renderer.reset();
    surface.reset();
    window.reset();
    if (ttf) TTF_Quit();
    if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Core::open() {
    if (config.fps <= 0) config.fps = 60;
#ifdef __GLIBC__
    // Decoded images and scaled copies are large blocks that come and go. With glibc's sliding threshold a
    // freed one raises the bar, later ones come from the heap, and the heap keeps tens of megabytes it no
    // longer uses; a fixed threshold hands every such block straight back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    // The image decoders and the music's stream run on threads of their own; each thread would get a heap
    // of its own that keeps what it once held after the thread has gone.
    mallopt(M_ARENA_MAX, kHeapArenas);
#endif
    if (TTF_Init() != 0) {
        logLine(std::string("engine: cannot start the font library: ") + TTF_GetError());
        return false;
    }
    ttf = true;

    if (config.documentsDir.empty()) {
        if (char* pref = SDL_GetPrefPath("Quendrix", "Wraithfall")) {
            config.documentsDir = pref;
            SDL_free(pref);
        }
    }
    if (!config.documentsDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(config.documentsDir, ec);
        if (ec) logLine("engine: cannot create the documents folder " + config.documentsDir.string());
    }

    if (config.headless) {
        const int w = config.outputWidth > 0 ? config.outputWidth : kContentWidth;
        const int h = config.outputHeight > 0 ? config.outputHeight : kContentHeight;
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    } else {
        const std::string renderDriver = hintValue(SDL_HINT_RENDER_DRIVER);
        const std::string framebuffer = hintValue(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        // Asked before this process starts its own video, which the question must not share.
        const std::string gl = renderDriver.empty() ? probeGlRenderer() : std::string();
        const RendererPlan plan = chooseRenderer({renderDriver, framebuffer}, gl);
        if (plan.software)
            logLine("engine: OpenGL is rasterized in software here (" + gl +
                    "); drawing with SDL's software renderer");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            logLine(std::string("engine: cannot start the video system: ") + SDL_GetError());
            return false;
        }
        sdlVideo = true;
        // The window opens centred on the first display, as large as fits there.
        constexpr int kDisplay = 0;
        int scale = config.windowScale;
        if (scale <= 0) {
            SDL_Rect usable{};
            scale = SDL_GetDisplayUsableBounds(kDisplay, &usable) == 0
                        ? largestWindowScale(usable.w, usable.h)
                        : 1;
        }
        const int w = config.outputWidth > 0 ? config.outputWidth : kContentWidth * scale;
        const int h = config.outputHeight > 0 ? config.outputHeight : kContentHeight * scale;
        if (plan.framebufferOff) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window.reset(SDL_CreateWindow(config.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(kDisplay),
                                      SDL_WINDOWPOS_CENTERED_DISPLAY(kDisplay), w, h,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (window)
            renderer.reset(SDL_CreateRenderer(window.get(), -1, plan.software ? SDL_RENDERER_SOFTWARE : 0));
        // SDL settles how frames reach the window as the renderer is made: the setting is the user's again.
        if (plan.framebufferOff) SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
    if (!renderer) {
        logLine(std::string("engine: cannot open the renderer: ") + SDL_GetError());
        return false;
    }
    SDL_RenderSetLogicalSize(renderer.get(), kContentWidth, kContentHeight);

    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(renderer.get(), &info) == 0 && info.name &&
               std::string_view(info.name) == "software";
    textures = std::make_unique<TextureCache>(renderer.get(), config.resourceDir, config.documentsDir,
                                              config.antialias, software);
    int outW = 0, outH = 0;
    outputSize(outW, outH);
    textures->setScaledBound(
        std::max(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4 * kScaledScreens,
                 kScaledFloorBytes));
    // Idle pixels only spare decoding a picture that comes back soon; a smaller window, drawing from smaller
    // copies, has less memory to spare for that.
    const double outputShare = static_cast<double>(outW) * outH / (4.0 * kContentWidth * kContentHeight);
    textures->setIdlePixelBound(
        std::max(kIdleFloorBytes, static_cast<std::size_t>(static_cast<double>(textures->idlePixelBound()) *
                                                           std::min(1.0, outputShare))));
    fonts = std::make_unique<FontRegistry>(config.resourceDir);
    stage = std::make_unique<Group>(*this);
    overlay = std::make_unique<Group>(*this);
    startCounter = SDL_GetPerformanceCounter();
    return true;
}

double Core::rawNow() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - startCounter) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

double Core::now() const {
    if (config.headless) return frameTime;
    return clock.read(rawNow());
}

void Core::setSuspended(bool on) {
    if (on == suspended) return;
    suspended = on;
    // Headless time is counted in frames, and no frame runs while suspended: only the wall clock needs help.
    if (!config.headless) on ? clock.suspend(rawNow()) : clock.resume(rawNow());
    if (onSuspend) {
        auto fn = onSuspend;  // the listener may replace itself
        fn(on);
    }
}

void Core::outputSize(int& w, int& h) const {
    if (surface) {
        w = surface->w;
        h = surface->h;
        return;
    }
    if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0) w = kContentWidth, h = kContentHeight;
}

double Core::outputScale() const {
    int w = 0, h = 0;
    outputSize(w, h);
    return std::max(
        0.01, std::min(static_cast<double>(w) / kContentWidth, static_cast<double>(h) / kContentHeight));
}

SDL_Rect Core::contentRect() const {
    // The same sums SDL's logical size uses, so captures line up with what it letterboxed.
    int w = 0, h = 0;
    outputSize(w, h);
    const float want = static_cast<float>(kContentWidth) / kContentHeight;
    const float real = static_cast<float>(w) / static_cast<float>(h);
    if (std::fabs(want - real) < 0.0001f) return {0, 0, w, h};
    if (want > real) {
        const float s = static_cast<float>(w) / kContentWidth;
        const int ch = static_cast<int>(std::floor(kContentHeight * s));
        return {0, (h - ch) / 2, w, ch};
    }
    const float s = static_cast<float>(h) / kContentHeight;
    const int cw = static_cast<int>(std::floor(kContentWidth * s));
    return {(w - cw) / 2, 0, cw, h};
}

namespace {

std::string keyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return "back";
        case SDLK_MENU:
        case SDLK_F1:
            return "menu";
        case SDLK_DOWN:
            return "down";
        default:
            break;
    }
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

}  // namespace

void Core::pollWindowEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                exit = true;
                break;
            case SDL_WINDOWEVENT:
                // Shown again, exposed, resized: what the window holds can no longer be counted on.
                composer.composed.shown = false;
                // A window's surface is made anew at its new size, holding nothing drawn.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    composer.composed.valid = false;
                // A minimised or hidden window is an app in the background.
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    setSuspended(true);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                         e.window.event == SDL_WINDOWEVENT_SHOWN ||
                         e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    setSuspended(false);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.repeat) break;
                // F11 belongs to the window, not the game: desktop fullscreen, letterboxed as ever.
                if (e.key.keysym.sym == SDLK_F11) {
                    if (e.type == SDL_KEYDOWN && window) {
                        const bool full = SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(window.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    break;
                }
                input.queue.emplace_back(
                    KeyEvent{keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? "down" : "up"});
                break;
            // With a logical size set, SDL has already mapped mouse positions through the letterbox.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.queue.emplace_back(InputRouter::TouchInput{
                    e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                    static_cast<double>(e.button.x), static_cast<double>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                input.queue.emplace_back(InputRouter::TouchInput{
                    TouchPhase::Moved, static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)});
                break;
            // Finger positions arrive normalised to the logical area.
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                input.queue.emplace_back(InputRouter::TouchInput{phase, e.tfinger.x * kContentWidth,
                                                                 e.tfinger.y * kContentHeight});
                break;
            }
            default:
                break;
        }
    }
}

void Core::retire(std::unique_ptr<DisplayObject> subtree) {
    std::vector<DisplayObject*> pending{subtree.get()};
    while (!pending.empty()) {
        DisplayObject* o = pending.back();
        pending.pop_back();
        o->anchor_->object = nullptr;
        if (auto* g = dynamic_cast<Group*>(o))
            for (const auto& c : g->children_)
                pending.push_back(c.get());
    }
    if (!input.focus.valid()) input.focus = {};
    graveyard.push_back(std::move(subtree));
    scheduler.cancelOrphanedTransitions();
}

}  // namespace detail

}  // namespace engine
