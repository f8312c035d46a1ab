#include "engine/core/detail/core.hpp"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <numbers>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/rendererchoice.hpp"

namespace engine {

namespace {
constexpr double kEps = 1e-6;
// Headless wall clock: a fixed start so that runs with the same inputs repeat exactly.
constexpr std::int64_t kHeadlessEpoch = 1700000000;
// Transitions chained from completions that take no time at all could otherwise keep one frame busy forever.
constexpr int kMaxTransitionPasses = 1000;
// What the scaled copies of images may hold together: a few output screens' worth of pixels, and never
// less than a level's pictures need at the smallest window, so that a frame never makes again what the
// last one made.
constexpr std::size_t kScaledScreens = 3;
constexpr std::size_t kScaledFloorBytes = 8u << 20;
// Blocks from this size on are mapped on their own (see Core::open).
constexpr int kMmapThreshold = 128 * 1024;
constexpr int kHeapArenas = 2;
// The least idle image pixels may hold, at the smallest window.
constexpr std::size_t kIdleFloorBytes = 1u << 20;
// The bottom of the drawing order is kept drawn on its own once it has stood still this many frames, and
// only where drawing it costs this many screens of pixels: one opaque picture is as quick to draw again.
constexpr int kBackdropFrames = 30;
constexpr double kBackdropScreens = 2;
// One given up within this many frames makes the wait for the next one longer, up to the most.
constexpr int kBackdropLasting = 600;
constexpr int kBackdropMostWait = 960;

std::string hintValue(const char* name) {
    const char* value = SDL_GetHint(name);
    return value ? value : "";
}

}  // namespace

int largestWindowScale(int usableWidth, int usableHeight) {
    return std::max(1, std::min(usableWidth / kContentWidth, usableHeight / kContentHeight));
}

Rgba8 PixelBuffer::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

std::size_t memoryInUseBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    if (!(in >> size >> resident)) return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t peakMemoryBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        std::size_t kb = 0;
        fields >> kb;
        return kb * 1024;
    }
    return 0;
}

namespace detail {

SDL_Color toSdl(Color c, double alpha) {
    auto channel = [](double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

SDL_BlendMode toSdl(BlendMode mode) {
    return mode == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

void DrawContext::mix(const Affine& m) {
    for (const double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        mix(v);
}

void DrawContext::mix(SDL_Texture* tex) {
    // Textures are told apart by the serial they were made with: a new raster may take a freed one's address.
    mix(static_cast<std::uint64_t>(
        reinterpret_cast<std::uintptr_t>(tex ? SDL_GetTextureUserData(tex) : nullptr)));
}

int DrawContext::use(SDL_Texture* tex, SDL_BlendMode mode) {
    if (signing) {
        mix(tex);
        mix(static_cast<std::uint64_t>(mode));
        return 0;
    }
    if ((tex != texture || mode != blend) && !indices.empty()) flush();
    texture = tex;
    blend = mode;
    return static_cast<int>(vertices.size());
}

namespace {

// How a transform maps an axis-aligned box, when a rotated copy can draw it: a positive scale on each axis
// and a rotation, with no skew (a non-uniformly scaled parent of a rotated child) and no mirroring.
struct CopyPlacement {
    double sx, sy, degrees;
};
std::optional<CopyPlacement> copyPlacement(const Affine& m) {
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (sx <= 0 || sy <= 0) return std::nullopt;
    if (std::fabs(m.a * m.c + m.b * m.d) > 1e-6 * sx * sy || m.a * m.d - m.b * m.c <= 0) return std::nullopt;
    return CopyPlacement{sx, sy, std::atan2(m.b, m.a) * 180.0 / std::numbers::pi};
}

// Where a copy goes in the renderer's coordinates, and the point it turns about, from its corner.
struct CopyRect {
    SDL_FRect dst;
    SDL_FPoint centre;
};
CopyRect copyRect(const Affine& world, const Bounds& local, const CopyPlacement& p) {
    return {
        {static_cast<float>(world.tx + local.xMin * p.sx), static_cast<float>(world.ty + local.yMin * p.sy),
         static_cast<float>(local.width() * p.sx), static_cast<float>(local.height() * p.sy)},
        {static_cast<float>(-local.xMin * p.sx), static_cast<float>(-local.yMin * p.sy)}};
}

// Most pieces stand upright; a plain copy skips the rotation's temporary surfaces.
bool upright(const CopyPlacement& p) {
    return std::fabs(p.degrees) < 1e-9;
}

void copyRotated(SDL_Renderer* renderer, SDL_Texture* tex, const SDL_Rect* src, const Affine& world,
                 const Bounds& local, const CopyPlacement& p) {
    const CopyRect at = copyRect(world, local, p);
    if (upright(p))
        SDL_RenderCopyF(renderer, tex, src, &at.dst);
    else
        SDL_RenderCopyExF(renderer, tex, src, &at.dst, p.degrees, &at.centre, SDL_FLIP_NONE);
}

// Blends what the copier has prepared into the kept software frame; false, with nothing drawn, where it left
// the copy to SDL.
bool softBlend(SoftFrame& soft, SDL_Renderer* renderer, const std::optional<SDL_Rect>& prepared) {
    if (!prepared) return false;
    const SDL_Rect area = *prepared;
    if (area.w <= 0 || area.h <= 0) return true;
    if (soft.pixels) {
        // What the renderer has queued before this copy lies under it.
        SDL_RenderFlush(renderer);
        soft.copier.blend(soft.pixels + static_cast<std::ptrdiff_t>(area.y) * soft.pitch + area.x, soft.pitch,
                          0, area.h);
        return true;
    }
    // A band of rows at a time, so that a copy as large as the frame needs no frame-sized buffer.
    constexpr int kBandPixels = 64 * 1024;
    const int band = std::max(1, std::min(area.h, kBandPixels / area.w));
    soft.window.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(band));
    for (int first = 0; first < area.h; first += band) {
        const SDL_Rect rows{area.x, area.y + first, area.w, std::min(band, area.h - first)};
        // Reading the frame runs what the renderer has queued before this copy.
        if (SDL_RenderReadPixels(renderer, &rows, soft.format, soft.window.data(), area.w * 4) != 0)
            return first > 0;
        soft.copier.blend(soft.window.data(), area.w, first, rows.h);
        SDL_UpdateTexture(soft.texture, &rows, soft.window.data(), area.w * 4);
    }
    return true;
}

// The same copy into the kept software frame, blended here with SDL's own sums, where the texture's pixels
// can be read and the copy is one of those SDL blends pixel by pixel; false, with nothing drawn, where it is
// not.
bool softCopy(SoftFrame& soft, SDL_Renderer* renderer, SDL_Texture* tex, const SDL_Rect* src,
              const Affine& world, const Bounds& local, const CopyPlacement& p) {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // The software renderer's streaming texture is a surface whose pixels stay where they are: locking only
    // hands out their address, where they can be read.
    void* memory = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &memory, &pitch) != 0) return false;
    SDL_UnlockTexture(tex);
    const CopyRect at = copyRect(world, local, p);
    CopyRequest request;
    request.src = src ? *src : SDL_Rect{0, 0, tw, th};
    request.dst = at.dst;
    request.turned = !upright(p);
    request.degrees = p.degrees;
    request.centre = at.centre;
    SDL_RenderGetScale(renderer, &request.scaleX, &request.scaleY);
    SDL_GetTextureColorMod(tex, &request.mod.r, &request.mod.g, &request.mod.b);
    SDL_GetTextureAlphaMod(tex, &request.mod.a);
    SDL_GetTextureBlendMode(tex, &request.blend);
    SDL_GetTextureScaleMode(tex, &request.scaleMode);
    if (!SoftCopy::handles(request)) return false;
    const ImageView image{static_cast<const std::uint32_t*>(memory), tw, th, pitch / 4};
    return softBlend(soft, renderer, soft.copier.prepare(image, request, soft.info));
}

// A scaled image drawn into the kept software frame as softCopy() draws a copy of it made whole.
bool softCopy(SoftFrame& soft, SDL_Renderer* renderer, const ScaledImage& image, Uint8 alpha,
              SDL_BlendMode mode, const Affine& world, const Bounds& local, const CopyPlacement& p) {
    const CopyRect at = copyRect(world, local, p);
    CopyRequest request;
    request.src = {0, 0, image.w, image.h};
    request.dst = at.dst;
    request.turned = !upright(p);
    request.degrees = p.degrees;
    request.centre = at.centre;
    SDL_RenderGetScale(renderer, &request.scaleX, &request.scaleY);
    request.mod = {255, 255, 255, alpha};
    request.blend = mode;
    if (!SoftCopy::handles(request)) return false;
    return softBlend(soft, renderer, soft.copier.prepare(image, request, soft.info));
}

SDL_Rect sourceRect(SDL_FRect uv, int tw, int th) {
    return {static_cast<int>(std::lround(uv.x * tw)), static_cast<int>(std::lround(uv.y * th)),
            static_cast<int>(std::lround(uv.w * tw)), static_cast<int>(std::lround(uv.h * th))};
}

}  // namespace

void DrawContext::quad(SDL_Texture* tex, const Affine& world, const Bounds& local, SDL_FRect uv,
                       SDL_Color color, SDL_BlendMode mode) {
    if (color.a == 0) return;
    if (signing) {
        mix(tex), mix(world), mix(local.xMin), mix(local.yMin), mix(local.xMax), mix(local.yMax);
        mix(double{uv.x}), mix(double{uv.y}), mix(double{uv.w}), mix(double{uv.h}), mix(color);
        mix(static_cast<std::uint64_t>(mode));
        cover(world.apply(local));
        return;
    }
    if (preferCopies && tex) {
        if (const auto placement = copyPlacement(world)) {
            flush();
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            const SDL_Rect src = sourceRect(uv, tw, th);
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            SDL_SetTextureBlendMode(tex, mode);
            copyRotated(renderer, tex, &src, world, local, *placement);
            return;
        }
    }
    const int base = use(tex, mode);
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    vertex(world.apply(Point{local.xMin, local.yMin}), color, {u0, v0});
    vertex(world.apply(Point{local.xMax, local.yMin}), color, {u1, v0});
    vertex(world.apply(Point{local.xMax, local.yMax}), color, {u1, v1});
    vertex(world.apply(Point{local.xMin, local.yMax}), color, {u0, v1});
    triangle(base, base + 1, base + 2);
    triangle(base, base + 2, base + 3);
}

void DrawContext::image(const TextureEntry& entry, const Affine& world, const Bounds& local, SDL_FRect uv,
                        SDL_Color color, BlendMode mode) {
    // Nothing of it would reach a pixel.
    if (color.a == 0) return;
    if (signing) {
        mix(entry.id), mix(world), mix(local.xMin), mix(local.yMin), mix(local.xMax), mix(local.yMax);
        mix(double{uv.x}), mix(double{uv.y}), mix(double{uv.w}), mix(double{uv.h}), mix(color);
        mix(static_cast<std::uint64_t>(mode));
        cover(world.apply(local));
        // Under a kept backdrop it is shown, but never drawn again while the backdrop stands.
        if (leaf > core->backdrop.leaves) core->textures->shown(entry.id);
        return;
    }
    if (preferCopies && entry.decodesOnDemand()) {
        if (const auto placement = copyPlacement(world)) {
            const int w = static_cast<int>(std::lround(local.width() * placement->sx * scale));
            const int h = static_cast<int>(std::lround(local.height() * placement->sy * scale));
            const SDL_Rect src = sourceRect(uv, entry.width, entry.height);
            // The alpha stays the renderer's to apply: folded into the copy it would blend by the renderer's
            // quicker per-pixel sums, which miss the modulated pixels by up to three levels where layers
            // meet.
            SDL_Color tint = color;
            tint.a = 255;
            ScaledCopy ready = core->textures->variant(entry, src, w, h, tint, soft != nullptr);
            if (ready.scaled) {
                flush();
                if (softCopy(*soft, renderer, *ready.scaled, color.a, toSdl(mode), world, local, *placement))
                    return;
                ready = core->textures->madeWhole(entry, src, w, h, tint);
            }
            if (ready.texture) {
                flush();
                SDL_SetTextureAlphaMod(ready.texture, color.a);
                // Copies are shared by every object showing the same piece, whatever its blend. An opaque
                // copy drawn upright and whole covers what is under it exactly: it needs no blending.
                const bool plain = ready.opaque && color.a == 255 && mode == BlendMode::Normal &&
                                   std::fabs(placement->degrees) < 1e-9;
                SDL_SetTextureBlendMode(ready.texture, plain ? SDL_BLENDMODE_NONE : toSdl(mode));
                // At the size it is drawn it only needs turning: SDL's smooth rotation would cost more than
                // the rest of the frame together.
                if (ready.whole) {
                    SDL_SetTextureColorMod(ready.texture, 255, 255, 255);
                    SDL_SetTextureScaleMode(ready.texture, SDL_ScaleModeNearest);
                }
                const SDL_Rect* from = ready.whole ? &src : ready.partial ? &ready.part : nullptr;
                if (soft && softCopy(*soft, renderer, ready.texture, from, world, local, *placement)) return;
                copyRotated(renderer, ready.texture, from, world, local, *placement);
                return;
            }
        }
    }
    if (SDL_Texture* whole = core->textures->texture(entry)) {
        SDL_SetTextureScaleMode(whole, core->config.antialias ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        quad(whole, world, local, uv, color, toSdl(mode));
    }
}

void DrawContext::flush() {
    if (!indices.empty()) {
        // Textured triangles take the texture's blend mode, which objects sharing the texture may differ on.
        if (texture) SDL_SetTextureBlendMode(texture, blend);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }
    vertices.clear();
    indices.clear();
}

void TransitionRecord::cancel() {
    if (state != State::Running) return;
    state = State::Cancelled;
    onComplete = nullptr;
    auto fn = std::move(onCancel);
    onCancel = nullptr;
    if (fn) fn(target);
}

Core::Core(Engine& owner, const EngineConfig& cfg) : engine(owner), config(cfg) {}

Core::~Core() {
    // Objects first (their text rasters belong to the renderer), then what refers to them; no callback runs.
    graveyard.clear();
    stage.reset();
    overlay.reset();
    transitions.clear();
    // Handles may outlive the engine: they must find their timers over, holding nothing.
    for (const auto& t : timers) {
        t->state = TimerRecord::State::Cancelled;
        t->fn = nullptr;
    }
    timers.clear();
    frameListeners.clear();
    keyListeners.clear();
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
                composed.shown = false;
                // A window's surface is made anew at its new size, holding nothing drawn.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    composed.valid = false;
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
                input.emplace_back(
                    KeyEvent{keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? "down" : "up"});
                break;
            // With a logical size set, SDL has already mapped mouse positions through the letterbox.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.emplace_back(
                    TouchInput{e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                               static_cast<double>(e.button.x), static_cast<double>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
                input.emplace_back(TouchInput{TouchPhase::Moved, static_cast<double>(e.motion.x),
                                              static_cast<double>(e.motion.y)});
                break;
            // Finger positions arrive normalised to the logical area.
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                  : TouchPhase::Moved;
                input.emplace_back(
                    TouchInput{phase, e.tfinger.x * kContentWidth, e.tfinger.y * kContentHeight});
                break;
            }
            default:
                break;
        }
    }
}

void Core::dispatchInput() {
    auto pending = std::move(input);
    input.clear();
    for (auto& item : pending) {
        if (auto* t = std::get_if<TouchInput>(&item))
            dispatchTouch(t->phase, t->x, t->y);
        else
            dispatchKey(std::get<KeyEvent>(item));
    }
}

bool takesTouches(const DisplayObject& o) {
    // Hidden, or fully transparent: the game parks things it wants touchable at alpha 0.01 for this reason.
    return o.isVisible && o.alpha > 0;
}

void Core::collectHits(const DisplayObject& object, const Affine& world, double x, double y,
                       std::vector<DisplayHandle>& out) const {
    auto inside = [&](const DisplayObject& o, const Affine& m) {
        const Bounds b = o.localBounds();
        if (b.empty()) return false;
        const Point p = m.inverse().apply(Point{x, y});
        return b.contains(p.x, p.y);
    };
    if (const auto* group = dynamic_cast<const Group*>(&object)) {
        const Point off = group->childOffset();
        const Affine inner = world * Affine::translate(off.x, off.y);
        for (auto it = group->children_.rbegin(); it != group->children_.rend(); ++it) {
            const DisplayObject& c = **it;
            if (takesTouches(c)) collectHits(c, inner * c.localTransform(), x, y, out);
        }
    }
    if (object.touch_ && inside(object, world)) out.push_back(object.handle());
}

void Core::dispatchTouch(TouchPhase phase, double x, double y) {
    if (phase == TouchPhase::Began) {
        touchStartX = x;
        touchStartY = y;
    }
    TouchEvent event{phase, x, y, touchStartX, touchStartY, {}, frameTime};
    auto deliver = [&event](const DisplayHandle& h) {
        DisplayObject* o = h.get();
        if (!o || !o->touch_) return false;
        event.target = h;
        // A copy, so that a listener that replaces or clears itself is not destroyed while it runs.
        TouchListener fn = o->touch_;
        return fn(event);
    };
    if (focus.valid()) {
        deliver(focus);
    } else {
        for (const DisplayHandle& h : engine.hitTest(x, y))
            if (deliver(h)) break;
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) focus = {};
}

void Core::dispatchKey(const KeyEvent& key) {
    const auto snapshot = keyListeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        ListenerSlot& slot = **it;
        if (slot.removed || !slot.onKey) continue;
        if (slot.onKey(key)) break;
    }
    std::erase_if(keyListeners, [](const auto& s) { return s->removed; });
}

void Core::runFrameListeners() {
    const auto snapshot = frameListeners;
    for (const auto& slot : snapshot)
        if (!slot->removed && slot->onFrame) slot->onFrame(frameTime);
    std::erase_if(frameListeners, [](const auto& s) { return s->removed; });
}

void Core::runTimers() {
    const double t = frameTime;
    std::vector<std::shared_ptr<TimerRecord>> due;
    for (const auto& r : timers)
        if (r->state == TimerRecord::State::Running && !r->paused && r->nextDueMs <= t + kEps)
            due.push_back(r);
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->nextDueMs != b->nextDueMs ? a->nextDueMs < b->nextDueMs : a->seq < b->seq;
    });
    for (const auto& r : due) {
        if (r->state != TimerRecord::State::Running || r->paused) continue;
        ++r->count;
        if (r->iterations > 0 && r->count >= r->iterations) {
            r->state = TimerRecord::State::Done;
        } else {
            // Missed periods are skipped, not caught up, and the timer keeps its phase.
            const double period = std::max(r->periodMs, kEps);
            double next = r->nextDueMs + period;
            if (next <= t + kEps) next += std::ceil((t + kEps - next) / period) * period;
            if (next <= t + kEps) next += period;
            r->nextDueMs = next;
        }
        TimerEvent event{r->count, TimerHandle(r)};
        if (r->fn) r->fn(event);
    }
    std::erase_if(timers, [](const auto& r) {
        if (r->state == TimerRecord::State::Running) return false;
        r->fn = nullptr;  // releases what it captured, its own handle included
        return true;
    });
}

double Core::readValue(const DisplayObject& o, int prop) {
    switch (prop) {
        case 0:
            return o.x;
        case 1:
            return o.y;
        case 2:
            return o.xScale;
        case 3:
            return o.yScale;
        case 4:
            return o.rotation;
        default:
            return o.alpha;
    }
}

void Core::applyValue(DisplayObject& o, int prop, double v) {
    switch (prop) {
        case 0:
            o.x = v;
            break;
        case 1:
            o.y = v;
            break;
        case 2:
            o.xScale = v;
            break;
        case 3:
            o.yScale = v;
            break;
        case 4:
            o.rotation = v;
            break;
        default:
            o.alpha = std::clamp(v, 0.0, 1.0);
            break;
    }
}

void Core::runTransitions() {
    using State = TransitionRecord::State;
    const double t = frameTime;
    for (int pass = 0; pass < kMaxTransitionPasses; ++pass) {
        std::vector<std::shared_ptr<TransitionRecord>> due, orphans;
        for (const auto& r : transitions) {
            if (r->state != State::Running) continue;
            DisplayObject* o = r->target.get();
            if (!o) {
                orphans.push_back(r);
                continue;
            }
            if (r->beginMs() > t + kEps) continue;
            if (!r->begun) {
                r->begun = true;
                for (int p = 0; p < TransitionRecord::kProps; ++p)
                    if (r->has[p]) r->from[p] = readValue(*o, p);
            }
            if (r->endMs() <= t + kEps) {
                due.push_back(r);
                continue;
            }
            const double k = ease(r->easing, (t - r->beginMs()) / r->timeMs);
            for (int p = 0; p < TransitionRecord::kProps; ++p)
                if (r->has[p]) applyValue(*o, p, r->from[p] + (r->to[p] - r->from[p]) * k);
        }
        for (const auto& r : orphans)
            r->cancel();
        if (due.empty()) break;
        for (const auto& r : due) {
            if (r->state != State::Running) continue;
            DisplayObject* o = r->target.get();
            if (!o) {
                r->cancel();
                continue;
            }
            for (int p = 0; p < TransitionRecord::kProps; ++p)
                if (r->has[p]) applyValue(*o, p, r->to[p]);
            r->state = State::Done;
            auto fn = std::move(r->onComplete);
            r->onComplete = nullptr;
            r->onCancel = nullptr;
            // What the completion starts begins where this one ended, not at the frame time.
            eventTime = r->endMs();
            if (fn) fn(r->target);
            eventTime.reset();
        }
    }
    std::erase_if(transitions, [](const auto& r) { return r->state != State::Running; });
}

void Core::drawObject(DisplayObject& object, DrawContext& dc, const Affine& world, float alpha) {
    if (object.kind() == DisplayKind::Group) {
        object.draw(dc, world, alpha);
        return;
    }
    const std::size_t index = dc.leaf++;
    if (dc.signing) {
        dc.digest = 0;
        dc.box = Bounds::none();
        object.draw(dc, world, alpha);
        dc.signs.push_back(dc.digest);
        dc.boxes.push_back(dc.box);
        return;
    }
    if (index < dc.fromLeaf || index >= dc.toLeaf) return;
    if (dc.cull) {
        const Bounds& b = (*dc.leafBoxes)[index];
        if (b.empty() || b.xMax < dc.cull->xMin || b.xMin > dc.cull->xMax || b.yMax < dc.cull->yMin ||
            b.yMin > dc.cull->yMax)
            return;
    }
    object.draw(dc, world, alpha);
}

void Core::drawTree(DrawContext& dc) {
    for (Group* root : {stage.get(), overlay.get()})
        if (root->isVisible) drawObject(*root, dc, root->localTransform(), 1.0f);
    dc.flush();
}

namespace {

// Past this many separate areas one pass over their union costs less than a pass for each.
constexpr std::size_t kMaxAreas = 6;

// The whole points around a content box, one more on each side: filtering and rounding may reach a pixel
// beyond the box.
SDL_Rect pointsAround(const Bounds& b) {
    const int x0 = static_cast<int>(std::floor(b.xMin)) - 1, y0 = static_cast<int>(std::floor(b.yMin)) - 1;
    const int x1 = static_cast<int>(std::ceil(b.xMax)) + 1, y1 = static_cast<int>(std::ceil(b.yMax)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

bool sameBounds(const Bounds& a, const Bounds& b) {
    return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

// How much of the content the leaves cover, in screens, counting overlaps again: what drawing them costs.
double screensCovered(const std::vector<Bounds>& boxes, std::size_t count) {
    double area = 0;
    for (std::size_t i = 0; i < count && i < boxes.size(); ++i) {
        const Bounds& b = boxes[i];
        if (b.empty()) continue;
        const double w = std::min<double>(b.xMax, kContentWidth) - std::max(b.xMin, 0.0);
        const double h = std::min<double>(b.yMax, kContentHeight) - std::max(b.yMin, 0.0);
        if (w > 0 && h > 0) area += w * h;
    }
    return area / (static_cast<double>(kContentWidth) * kContentHeight);
}

}  // namespace

std::vector<SDL_Rect> Core::changedAreas(const std::vector<std::uint64_t>& signs,
                                         const std::vector<Bounds>& boxes) const {
    std::vector<SDL_Rect> areas;
    auto add = [&](const Bounds& b) {
        if (b.empty()) return;
        SDL_Rect r = pointsAround(b);
        const SDL_Rect content{0, 0, kContentWidth, kContentHeight};
        if (!SDL_IntersectRect(&r, &content, &r)) return;
        // Overlapping areas become one, so that no pixel is drawn over twice.
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = areas.begin(); it != areas.end(); ++it) {
                if (!SDL_HasIntersection(&*it, &r)) continue;
                SDL_UnionRect(&*it, &r, &r);
                areas.erase(it);
                merged = true;
                break;
            }
        }
        areas.push_back(r);
    };
    const std::size_t n = signs.size(), m = lastSigns.size();
    if (n == m) {
        // The same leaves in the same order, most likely: each one that differs marks where it was and is.
        for (std::size_t i = 0; i < n; ++i)
            if (signs[i] != lastSigns[i] || !sameBounds(boxes[i], lastBoxes[i])) {
                add(lastBoxes[i]);
                add(boxes[i]);
            }
    } else {
        // Leaves came or went: everything between the common bottom and the common top may have moved in
        // the drawing order.
        std::size_t bottom = 0, top = 0;
        while (bottom < n && bottom < m && signs[bottom] == lastSigns[bottom])
            ++bottom;
        while (top < n - bottom && top < m - bottom && signs[n - 1 - top] == lastSigns[m - 1 - top])
            ++top;
        for (std::size_t i = bottom; i < m - top; ++i)
            add(lastBoxes[i]);
        for (std::size_t i = bottom; i < n - top; ++i)
            add(boxes[i]);
    }
    if (areas.size() > kMaxAreas) {
        SDL_Rect all = areas.front();
        for (const SDL_Rect& r : areas)
            SDL_UnionRect(&all, &r, &all);
        areas.assign(1, all);
    }
    return areas;
}

void Core::Backdrop::observe(std::size_t steady, bool onOutput) {
    if (leaves > 0) {
        if (leaves > steady || !onOutput) {
            drop();
            patience = age < kBackdropLasting
                           ? std::min(std::max(2 * patience, 2 * kBackdropFrames), kBackdropMostWait)
                           : 0;
            wait = patience;
        } else {
            ++age;
        }
    } else if (wait > 0) {
        --wait;
    }
    if (recent.size() < static_cast<std::size_t>(kBackdropFrames))
        recent.push_back(steady);
    else
        recent[next++ % recent.size()] = steady;
}

std::size_t Core::Backdrop::still() const {
    if (recent.size() < static_cast<std::size_t>(kBackdropFrames)) return 0;
    return *std::min_element(recent.begin(), recent.end());
}

bool Core::renderComposed(const DrawContext& settings, bool& copied) {
    copied = false;
    DrawContext signer;
    signer.core = this;
    signer.scale = settings.scale;
    signer.preferCopies = settings.preferCopies;
    signer.signing = true;
    drawTree(signer);

    SDL_Renderer* r = renderer.get();
    const SDL_Rect rect = contentRect();
    int w = 0, h = 0;
    outputSize(w, h);
    // Filling the output, the content is drawn on the output's own surface, which keeps it from frame to
    // frame: no frame-sized texture and no copy of it a frame. The software renderer draws a window on the
    // window's surface.
    SDL_Surface* output = nullptr;
    if (rect.x == 0 && rect.y == 0 && rect.w == w && rect.h == h)
        output = surface ? surface.get() : SDL_GetWindowSurface(window.get());
    if (output && (output->w != w || output->h != h || SDL_MUSTLOCK(output))) output = nullptr;
    if (output) {
        composed.texture.reset();
        if (output != composed.output || !SDL_RectEquals(&rect, &composed.rect)) composed.valid = false;
    } else if (!composed.texture || !SDL_RectEquals(&rect, &composed.rect)) {
        composed.valid = false;
        // In the output's own format the copy out is a plain copy of memory, not a conversion per pixel.
        const Uint32 format = surface ? surface->format->format : SDL_GetWindowPixelFormat(window.get());
        composed.texture.reset(SDL_CreateTexture(
            r, format == SDL_PIXELFORMAT_UNKNOWN ? Uint32{SDL_PIXELFORMAT_ARGB8888} : format,
            SDL_TEXTUREACCESS_TARGET, rect.w, rect.h));
        if (!composed.texture) return false;
    }
    composed.rect = rect;
    composed.output = output;
    // The bottom leaves as they were in the last frame.
    std::size_t steady = 0;
    if (composed.valid) {
        const std::size_t n = std::min(signer.signs.size(), lastSigns.size());
        while (steady < n && signer.signs[steady] == lastSigns[steady] &&
               sameBounds(signer.boxes[steady], lastBoxes[steady]))
            ++steady;
    }
    backdrop.observe(steady, output != nullptr);
    const std::size_t still = backdrop.still();
    // Made in a frame drawn whole: the bottom leaves first, kept, then the rest over them.
    const bool makeBackdrop = output && backdrop.leaves == 0 && backdrop.wait == 0 && still > 0 &&
                              screensCovered(signer.boxes, still) >= kBackdropScreens;
    std::vector<SDL_Rect> areas;
    if (composed.valid && !makeBackdrop)
        areas = changedAreas(signer.signs, signer.boxes);
    else
        areas.push_back({0, 0, kContentWidth, kContentHeight});
    lastSigns = std::move(signer.signs);
    lastBoxes = std::move(signer.boxes);

    if (!areas.empty()) {
        textures->newFrame();
        // Drawn as the content would be: the same scale, from the content's own corner.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r, &sx, &sy);
        composed.valid = false;
        SoftFrame& soft = composed.soft;
        soft.format = SDL_PIXELFORMAT_UNKNOWN;
        if (output) {
            soft.pixels = static_cast<std::uint32_t*>(output->pixels);
            soft.pitch = output->pitch / 4;
            soft.texture = nullptr;
            soft.format = output->format->format;
        } else {
            if (SDL_SetRenderTarget(r, composed.texture.get()) != 0) return false;
            SDL_RenderSetScale(r, sx, sy);
            soft.pixels = nullptr;
            soft.texture = composed.texture.get();
            SDL_QueryTexture(soft.texture, &soft.format, nullptr, nullptr, nullptr);
        }
        const bool blendsHere =
            soft.format == SDL_PIXELFORMAT_ARGB8888 || soft.format == SDL_PIXELFORMAT_RGB888;
        soft.info.w = rect.w, soft.info.h = rect.h;
        soft.info.alpha = soft.format == SDL_PIXELFORMAT_ARGB8888;
        // The output's rows of a rectangle of its pixels, to or from the backdrop.
        auto copyRows = [&](const SDL_Rect& box, bool toBackdrop) {
            SDL_Rect on;
            const SDL_Rect whole{0, 0, output->w, output->h};
            if (!SDL_IntersectRect(&box, &whole, &on)) return;
            for (int y = on.y; y < on.y + on.h; ++y) {
                std::uint32_t* frameRow = soft.pixels + static_cast<std::ptrdiff_t>(y) * soft.pitch + on.x;
                std::uint32_t* backRow =
                    backdrop.pixels.data() + static_cast<std::ptrdiff_t>(y) * output->w + on.x;
                std::memcpy(toBackdrop ? backRow : frameRow, toBackdrop ? frameRow : backRow,
                            static_cast<std::size_t>(on.w) * 4);
            }
        };
        for (const SDL_Rect& area : areas) {
            SDL_RenderSetClipRect(r, &area);
            // The clip in the frame's pixels, as the renderer works it out from the area.
            auto pixels = [](int v, float scale) {
                return static_cast<int>(std::floor(v * static_cast<double>(scale)));
            };
            soft.info.clip = {pixels(area.x, sx), pixels(area.y, sy), pixels(area.w, sx), pixels(area.h, sy)};
            DrawContext pass;
            pass.renderer = r;
            pass.core = this;
            pass.scale = settings.scale;
            pass.preferCopies = settings.preferCopies;
            if (blendsHere) pass.soft = &soft;
            pass.leafBoxes = &lastBoxes;
            pass.cull = Bounds{static_cast<double>(area.x), static_cast<double>(area.y),
                               static_cast<double>(area.x + area.w), static_cast<double>(area.y + area.h)};
            if (backdrop.leaves > 0) {
                // What the queue still holds lands before the backdrop is laid.
                SDL_RenderFlush(r);
                copyRows(soft.info.clip, false);
                pass.fromLeaf = backdrop.leaves;
            } else {
                // The area starts from the black the output is cleared to.
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_RenderFillRect(r, &area);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            }
            if (makeBackdrop) {
                pass.toLeaf = still;
                drawTree(pass);
                SDL_RenderFlush(r);
                backdrop.pixels.resize(static_cast<std::size_t>(output->w) *
                                       static_cast<std::size_t>(output->h));
                copyRows({0, 0, output->w, output->h}, true);
                backdrop.leaves = still;
                backdrop.age = 0;
                pass.leaf = 0;
                pass.fromLeaf = still;
                pass.toLeaf = SIZE_MAX;
            }
            drawTree(pass);
        }
        SDL_RenderSetClipRect(r, nullptr);
        if (output)
            SDL_RenderFlush(r);
        else
            SDL_SetRenderTarget(r, nullptr);
    }
    composed.valid = true;
    if (areas.empty() && composed.shown) return true;
    if (!output) {
        // The bands beside a letterboxed content stay black.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(composed.texture.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, composed.texture.get(), nullptr, nullptr);
    }
    composed.shown = copied = true;
    return true;
}

bool Core::render() {
    SDL_Renderer* r = renderer.get();
    DrawContext dc;
    dc.renderer = r;
    dc.core = this;
    dc.scale = outputScale();
    dc.preferCopies = software;
    // The frame's draws are over: pictures no frame drew lately give their pixels back. One that could not be
    // decoded drew nothing, so the next frame draws everything again and it shows as soon as it can.
    const auto endFrame = [this] {
        if (textures->endFrame()) composed.valid = false;
    };
    // The software renderer pays for every pixel of every draw: there, only what changed is drawn again.
    if (bool copied = false; software && renderComposed(dc, copied)) {
        endFrame();
        return copied;
    }
    composed.shown = false;
    textures->newFrame();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    drawTree(dc);
    endFrame();
    return true;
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
    if (!focus.valid()) focus = {};
    graveyard.push_back(std::move(subtree));
    cancelOrphanedTransitions();
}

void Core::cancelOrphanedTransitions() {
    std::vector<std::shared_ptr<TransitionRecord>> orphans;
    for (const auto& r : transitions)
        if (r->state == TransitionRecord::State::Running && !r->target.valid()) orphans.push_back(r);
    for (const auto& r : orphans)
        r->cancel();
}

}  // namespace detail

// ---- Handles
// -----------------------------------------------------------------------------------------------

void TransitionHandle::cancel() const {
    if (auto r = record_.lock()) r->cancel();
}

bool TransitionHandle::running() const {
    auto r = record_.lock();
    return r && r->state == detail::TransitionRecord::State::Running;
}

void TimerHandle::pause() const {
    const auto& r = record_;
    if (!r || r->state != detail::TimerRecord::State::Running || r->paused) return;
    r->paused = true;
    r->remainingMs = r->nextDueMs - r->core->frameTime;
}

void TimerHandle::resume() const {
    const auto& r = record_;
    if (!r || r->state != detail::TimerRecord::State::Running || !r->paused) return;
    r->paused = false;
    r->nextDueMs = r->core->frameTime + r->remainingMs;
}

void TimerHandle::cancel() const {
    if (record_ && record_->state == detail::TimerRecord::State::Running)
        record_->state = detail::TimerRecord::State::Cancelled;
}

bool TimerHandle::running() const {
    return record_ && record_->state == detail::TimerRecord::State::Running;
}

bool TimerHandle::paused() const {
    return running() && record_->paused;
}

int TimerHandle::count() const {
    return record_ ? record_->count : 0;
}

void ListenerHandle::remove() const {
    if (auto s = slot_.lock()) s->removed = true;
}

bool ListenerHandle::active() const {
    auto s = slot_.lock();
    return s && !s->removed;
}

// ---- Engine
// ------------------------------------------------------------------------------------------------

std::unique_ptr<Engine> Engine::create(const EngineConfig& config) {
    auto engine = std::make_unique<Engine>(Key{});
    engine->core_ = std::make_unique<detail::Core>(*engine, config);
    if (!engine->core_->open()) return nullptr;
    return engine;
}

Engine::Engine(Key) {}
Engine::~Engine() = default;

const EngineConfig& Engine::config() const {
    return core_->config;
}
bool Engine::headless() const {
    return core_->config.headless;
}
const std::filesystem::path& Engine::resourceDir() const {
    return core_->config.resourceDir;
}
const std::filesystem::path& Engine::documentsDir() const {
    return core_->config.documentsDir;
}
const std::string& Engine::deviceModel() const {
    return core_->config.deviceModel;
}

Group& Engine::stage() {
    return *core_->stage;
}
Group& Engine::overlay() {
    return *core_->overlay;
}

bool Engine::preloadTexture(const std::string& path, Folder folder) {
    return core_->textures->get(path, folder) != nullptr;
}

bool Engine::preloadTextures(std::span<const std::string> paths, Folder folder) {
    return core_->textures->preload(paths, folder);
}

void Engine::decodeTexturesAhead(std::span<const std::string> paths, Folder folder) {
    core_->textures->decodeAhead(paths, folder);
}

void Engine::forgetTexture(const std::string& path, Folder folder) {
    core_->textures->forget(path, folder);
}

std::optional<std::pair<int, int>> Engine::imagePixelSize(const std::string& path, Folder folder) {
    const auto texture = core_->textures->get(path, folder);
    if (!texture) return std::nullopt;
    return std::make_pair(texture->width, texture->height);
}

std::string Engine::defaultFace() const {
    return core_->fonts->defaultFile().string();
}

void Engine::runFrame() {
    detail::Core& c = *core_;
    // The window's events come first: they may suspend or resume the game.
    if (!c.config.headless) c.pollWindowEvents();
    if (c.suspended) return;
    ++c.frameIndex;
    c.frameTime = c.config.headless ? static_cast<double>(c.frameIndex) * 1000.0 / c.config.fps : c.now();
    c.dispatchInput();
    c.runFrameListeners();
    c.runTimers();
    c.runTransitions();
    for (auto& hook : c.hooks) {
        if (!hook) continue;
        auto fn = hook;  // a hook may replace itself
        fn();
    }
    // A frame that changed nothing leaves the window as it is.
    if (!c.config.headless && c.render()) SDL_RenderPresent(c.renderer.get());
    c.graveyard.clear();
}

void Engine::advance(double ms) {
    const double target = nowMs() + ms;
    while (!core_->suspended && nowMs() < target - kEps)
        runFrame();
}

void Engine::run() {
    detail::Core& c = *core_;
    while (!c.exit) {
        if (c.suspended && !c.config.headless) {
            // In the background nothing is drawn or timed: sleep until the window has something to say.
            SDL_WaitEventTimeout(nullptr, 250);
            c.pollWindowEvents();
            continue;
        }
        const double started = c.now();
        runFrame();
        if (c.config.headless) continue;
        const double left = framePeriodMs() - (c.now() - started);
        if (left > 1) SDL_Delay(static_cast<Uint32>(left));
    }
}

void Engine::suspend() {
    core_->setSuspended(true);
}
void Engine::resume() {
    core_->setSuspended(false);
}
bool Engine::suspended() const {
    return core_->suspended;
}
void Engine::setSuspendListener(std::function<void(bool)> listener) {
    core_->onSuspend = std::move(listener);
}

void Engine::requestExit() {
    core_->exit = true;
}
bool Engine::exitRequested() const {
    return core_->exit;
}

void Engine::setStageHook(FrameStage stage, std::function<void()> hook) {
    core_->hooks[static_cast<std::size_t>(stage)] = std::move(hook);
}

double Engine::nowMs() const {
    return core_->now();
}
double Engine::frameTimeMs() const {
    return core_->frameTime;
}

std::int64_t Engine::wallSeconds() const {
    if (core_->config.headless)
        return kHeadlessEpoch + static_cast<std::int64_t>(std::floor(core_->frameTime / 1000.0 + kEps));
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t Engine::frameCount() const {
    return core_->frameIndex;
}
int Engine::fps() const {
    return core_->config.fps;
}
double Engine::framePeriodMs() const {
    return 1000.0 / core_->config.fps;
}

int Engine::maxTextureSize() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(core_->renderer.get(), &info) == 0 && info.max_texture_width > 0)
        return std::min(info.max_texture_width, info.max_texture_height);
    // The software renderer has no limit of its own; report what phones commonly allow.
    return 4096;
}

std::size_t Engine::textureMemoryBytes() const {
    return core_->textures ? core_->textures->textureBytes() : 0;
}

TransitionHandle Engine::transitionTo(DisplayHandle target, TransitionParams params) {
    if (!target.valid()) {
        // Its object is already gone: the transition is cut short before it starts.
        if (params.onCancel) params.onCancel(target);
        return {};
    }
    auto r = std::make_shared<detail::TransitionRecord>();
    const std::optional<double>* values[] = {&params.x,      &params.y,        &params.xScale,
                                             &params.yScale, &params.rotation, &params.alpha};
    for (int p = 0; p < detail::TransitionRecord::kProps; ++p) {
        r->has[p] = values[p]->has_value();
        if (r->has[p]) r->to[p] = **values[p];
    }
    r->target = std::move(target);
    r->startMs = core_->startTimeForNew();
    r->delayMs = std::max(0.0, params.delay);
    r->timeMs = std::max(0.0, params.time);
    r->easing = params.easing;
    r->seq = core_->nextSeq++;
    r->onComplete = std::move(params.onComplete);
    r->onCancel = std::move(params.onCancel);
    core_->transitions.push_back(r);
    return TransitionHandle(r);
}

void Engine::cancelTransitions(DisplayHandle target) {
    std::vector<std::shared_ptr<detail::TransitionRecord>> hits;
    for (const auto& r : core_->transitions)
        if (r->state == detail::TransitionRecord::State::Running && r->target == target) hits.push_back(r);
    for (const auto& r : hits)
        r->cancel();
}

std::size_t Engine::runningTransitions() const {
    return static_cast<std::size_t>(
        std::count_if(core_->transitions.begin(), core_->transitions.end(),
                      [](const auto& r) { return r->state == detail::TransitionRecord::State::Running; }));
}

TimerHandle Engine::timer(double periodMs, int iterations, TimerFunction fn) {
    auto r = std::make_shared<detail::TimerRecord>();
    r->periodMs = std::max(0.0, periodMs);
    r->iterations = std::max(0, iterations);
    r->nextDueMs = core_->frameTime + r->periodMs;
    r->seq = core_->nextSeq++;
    r->fn = std::move(fn);
    r->core = core_.get();
    core_->timers.push_back(r);
    return TimerHandle(r);
}

ListenerHandle Engine::addFrameListener(std::function<void(double)> fn) {
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->onFrame = std::move(fn);
    core_->frameListeners.push_back(slot);
    return ListenerHandle(slot);
}

ListenerHandle Engine::addKeyListener(KeyListener fn) {
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->onKey = std::move(fn);
    core_->keyListeners.push_back(slot);
    return ListenerHandle(slot);
}

void Engine::injectTouch(TouchPhase phase, double x, double y) {
    core_->input.emplace_back(detail::Core::TouchInput{phase, x, y});
}

void Engine::swipe(double x1, double y1, double x2, double y2) {
    injectTouch(TouchPhase::Began, x1, y1);
    runFrame();
    injectTouch(TouchPhase::Moved, x2, y2);
    runFrame();
    injectTouch(TouchPhase::Ended, x2, y2);
    runFrame();
}

void Engine::injectKey(const std::string& name, const std::string& phase) {
    core_->input.emplace_back(KeyEvent{name, phase});
}

void Engine::setFocus(DisplayHandle object) {
    core_->focus = std::move(object);
}
DisplayHandle Engine::focus() const {
    return core_->focus.valid() ? core_->focus : DisplayHandle{};
}

std::vector<DisplayHandle> Engine::hitTest(double x, double y) const {
    std::vector<DisplayHandle> out;
    for (const Group* root : {core_->overlay.get(), core_->stage.get()})
        if (detail::takesTouches(*root)) core_->collectHits(*root, root->localTransform(), x, y, out);
    return out;
}

void Engine::render() {
    core_->render();
}

PixelBuffer Engine::captureOutput() {
    detail::Core& c = *core_;
    c.render();
    PixelBuffer out;
    c.outputSize(out.width, out.height);
    out.argb.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (c.surface) {
        SDL_RenderFlush(c.renderer.get());
        SDL_Surface* s = c.surface.get();
        for (int row = 0; row < s->h; ++row)
            std::memcpy(
                &out.argb[static_cast<std::size_t>(row) * out.width],
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(row) * s->pitch,
                static_cast<std::size_t>(out.width) * 4);
        return out;
    }
    // Without the logical size the read covers the whole window, bands included.
    SDL_RenderSetLogicalSize(c.renderer.get(), 0, 0);
    SDL_RenderReadPixels(c.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, out.argb.data(), out.width * 4);
    SDL_RenderSetLogicalSize(c.renderer.get(), kContentWidth, kContentHeight);
    return out;
}

PixelBuffer Engine::captureContent() {
    const PixelBuffer full = captureOutput();
    const SDL_Rect rect = core_->contentRect();
    PixelBuffer out;
    out.width = kContentWidth;
    out.height = kContentHeight;
    out.argb.resize(static_cast<std::size_t>(kContentWidth) * kContentHeight);
    const double sx = static_cast<double>(rect.w) / kContentWidth,
                 sy = static_cast<double>(rect.h) / kContentHeight;
    for (int y = 0; y < kContentHeight; ++y) {
        const int y0 = rect.y + static_cast<int>(y * sy);
        const int y1 = std::max(y0 + 1, rect.y + static_cast<int>((y + 1) * sy));
        for (int x = 0; x < kContentWidth; ++x) {
            const int x0 = rect.x + static_cast<int>(x * sx);
            const int x1 = std::max(x0 + 1, rect.x + static_cast<int>((x + 1) * sx));
            // Each content pixel is the average of the output pixels it covers.
            std::uint64_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < y1 && yy < full.height; ++yy)
                for (int xx = x0; xx < x1 && xx < full.width; ++xx, ++n) {
                    const std::uint32_t p = full.argb[static_cast<std::size_t>(yy) * full.width + xx];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (p >> (8 * k)) & 0xFF;
                }
            std::uint32_t v = 0;
            if (n > 0)
                for (int k = 0; k < 4; ++k)
                    v |= static_cast<std::uint32_t>((sum[k] + n / 2) / n) << (8 * k);
            out.argb[static_cast<std::size_t>(y) * kContentWidth + x] = v;
        }
    }
    return out;
}

Rgba8 Engine::readPixel(int x, int y) {
    return captureContent().at(x, y);
}

namespace {

// An SDL stream that appends everything written to it to a string, so the encoder never touches the file and
// the file's own write errors are seen.
SDL_RWops* memoryWriter(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    // Only the end, where the next bytes go, can be reached: the encoder writes straight through.
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        const auto end = static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        const Sint64 to = whence == RW_SEEK_SET ? offset : end + offset;
        return to == end ? end : SDL_SetError("the picture can only be written in order");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// Writes every byte and closes; the reason on failure.
std::optional<std::string> writeWhole(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string(std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string reason = n < 0 ? std::strerror(errno) : "nothing was written";
            ::close(fd);
            return reason;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

}  // namespace

bool Engine::screenshot(const std::filesystem::path& path) {
    PixelBuffer content = captureContent();
    detail::SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormatFrom(
        content.argb.data(), content.width, content.height, 32, content.width * 4, SDL_PIXELFORMAT_ARGB8888));
    std::string png;
    SDL_RWops* out = s ? memoryWriter(png) : nullptr;
    if (!out || IMG_SavePNG_RW(s.get(), out, 1) != 0) {
        logLine("screenshot: cannot encode " + path.string() + " (" + IMG_GetError() + ")");
        return false;
    }
    if (auto failure = writeWhole(path, png)) {
        logLine("screenshot: cannot write " + path.string() + " (" + *failure + ")");
        return false;
    }
    return true;
}

std::uint32_t Engine::windowId() const {
    return core_->window ? SDL_GetWindowID(core_->window.get()) : 0;
}

int Engine::outputWidth() const {
    int w = 0, h = 0;
    core_->outputSize(w, h);
    return w;
}

int Engine::outputHeight() const {
    int w = 0, h = 0;
    core_->outputSize(w, h);
    return h;
}

double Engine::outputScale() const {
    return core_->outputScale();
}

std::size_t Engine::scaledCopyBytes() const {
    return core_->textures->scaledBytes();
}

std::size_t Engine::scaledCopyBound() const {
    return core_->textures->scaledBound();
}

std::size_t Engine::imagePixelBytes() const {
    return core_->textures->pixelBytes();
}

std::size_t Engine::idleImagePixelBytes() const {
    return core_->textures->idlePixelBytes();
}

std::size_t Engine::idleImagePixelBound() const {
    return core_->textures->idlePixelBound();
}

std::int64_t Engine::imageDecodeCount() const {
    return core_->textures->decodeCount();
}

std::int64_t Engine::scaledCopiesMade() const {
    return core_->textures->copiesMade();
}

std::size_t Engine::backdropLeaves() const {
    return core_->backdrop.leaves;
}

std::int64_t Engine::textRasterCount() const {
    return core_->textRasters;
}

}  // namespace engine
