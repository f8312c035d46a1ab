/*
 * Implements Engine as a thin front over detail::Core, which holds the clock, scheduler, input
 * queue, textures, composer and the two root groups. runFrame is the centre: it takes window
 * events, delivers input, runs listeners, timers, transitions and hooks, then draws and cleans up.
 * Calls that add touches, keys, timers or transitions mostly just put a record in a Core list for
 * a frame to work on. run repeats runFrame at the configured rate, while advance and swipe step it
 * by hand. The capture functions draw afresh and read the pixels back, and screenshot encodes them
 * in memory before it opens the file.
 */
#include "engine/core/engine.hpp"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/detail/core.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
using detail::kEps;
// Headless wall clock: a fixed start so that runs with the same inputs repeat exactly.
constexpr std::int64_t kHeadlessEpoch = 1700000000;
}  // namespace

// Unpacks one ARGB word; each cast keeps the low 8 bits. 0x80FF0000 comes out as red 255, green 0,
// blue 0, alpha 128. A point outside the buffer gives a default Rgba8 instead of reading past the
// array.
Rgba8 PixelBuffer::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
}

// The second field of statm is the resident size in pages, so it is multiplied by the page size:
// 2500 pages of 4096 bytes are 10240000 bytes. Returns 0 when the file cannot be read.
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
        // The label is six characters long; the stream skips the padding after it, and the number
        // is in units of 1024 bytes.
        std::istringstream fields(line.substr(6));
        std::size_t kb = 0;
        fields >> kb;
        return kb * 1024;
    }
    return 0;
}

// The methods below use core_ without checking it, so an engine whose core fails to open is
// destroyed here and the caller gets null.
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

// Only queues the paths; the loading is left to the prefetch step that closes a frame. Unlike
// preloadTexture, it therefore cannot report a missing file.
void Engine::prefetchTextures(std::span<const std::string> paths, Folder folder) {
    for (const std::string& path : paths)
        core_->prefetch.emplace_back(path, folder);
}

namespace {

// The copies in the output's pixels, as a frame works out the size of an image drawn upright at its size in
// points on an unscaled group.
detail::WholeCopies inPixels(const ImageCopies& copies, double scale) {
    // The rounding has to agree with the frame's own, or a prepared copy would be a pixel off the
    // size drawn. At scale 2.5 a copy 1 point wide becomes 3 pixels, since lround takes halves
    // away from zero. If a path is listed twice, the later size wins.
    detail::WholeCopies made;
    for (const ImageCopies::Copy& c : copies.images)
        made.sizes[c.path] = {static_cast<int>(std::lround(c.width * scale)),
                              static_cast<int>(std::lround(c.height * scale))};
    return made;
}

}  // namespace

bool Engine::preloadTextures(std::span<const std::string> paths, Folder folder,
                             const ImageCopies& copiesOnly) {
    // Sizes are worked out for the output scale at the moment of the call.
    return core_->textures->preload(paths, folder, inPixels(copiesOnly, core_->outputScale()));
}

void Engine::decodeTexturesAhead(std::span<const std::string> paths, Folder folder,
                                 const ImageCopies& copiesOnly) {
    core_->textures->decodeAhead(paths, folder, inPixels(copiesOnly, core_->outputScale()));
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
    // Leaving before the counter moves means that a suspended game gains no frames, and queued
    // input waits for the first frame after it resumes.
    if (c.suspended) return;
    ++c.frameIndex;
    const double started = c.now();
    const double startedCpu = detail::Core::frameThreadCpuMs();
    // Headless time is derived from the frame number, not the clock, so runs repeat exactly: at 60
    // fps frame 3 is at 50 ms however long the work took. The value stays fixed for the whole
    // frame, so everything run in it sees the same time.
    c.frameTime = c.config.headless ? static_cast<double>(c.frameIndex) * 1000.0 / c.config.fps : started;
    // Input goes first and transitions last, so what a touch or timer changes in this frame is
    // drawn in this frame.
    c.input.dispatch();
    c.scheduler.runFrameListeners();
    c.scheduler.runTimers();
    c.scheduler.runTransitions();
    for (auto& hook : c.hooks) {
        // Calling an empty std::function would throw, so stages without a hook are passed over.
        if (!hook) continue;
        auto fn = hook;  // a hook may replace itself
        fn();
    }
    // A frame that changed nothing leaves the window as it is.
    if (!c.config.headless && c.composer.render()) SDL_RenderPresent(c.renderer.get());
    // Removed objects are kept until here, because the listener that removed one may still have
    // been running on it.
    c.graveyard.clear();
    // Comes after drawing, with the CPU reading from the start of the frame, so that the work
    // already done in this frame can be taken into account.
    c.runPrefetch(startedCpu);
}

// Runs whole frames, so the clock may end up past the target by part of a frame. The kEps margin
// avoids an extra frame when rounding leaves the clock a hair short. Stops early if the game is
// suspended on the way.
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
        // Sleeps off what the frame left of its period: at 60 fps, a frame that took 5 ms leaves
        // 11.67, cut to a delay of 11 ms. An overlong frame leaves a negative value and the next
        // one starts at once.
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

// Only raises a flag that run tests between frames, so the current frame is finished first.
// advance and runFrame do not look at it.
void Engine::requestExit() {
    core_->exit = true;
}
bool Engine::exitRequested() const {
    return core_->exit;
}

void Engine::setStageHook(FrameStage stage, std::function<void()> hook) {
    // The stage's number is its slot, and runFrame goes through the slots in that order. Setting a
    // hook replaces the earlier one, and an empty function clears it.
    core_->hooks[static_cast<std::size_t>(stage)] = std::move(hook);
}

double Engine::nowMs() const {
    return core_->now();
}
double Engine::frameTimeMs() const {
    return core_->frameTime;
}

// Headless, the seconds follow frame time: 1500 ms gives the fixed start plus 1. kEps keeps a time
// that rounding left just under a whole second from being floored to the second before. With a
// window, the system clock is used.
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
    // A single number has to hold for both directions, so the smaller limit is given.
    if (SDL_GetRendererInfo(core_->renderer.get(), &info) == 0 && info.max_texture_width > 0)
        return std::min(info.max_texture_width, info.max_texture_height);
    // The software renderer has no limit of its own; report what phones commonly allow.
    return 4096;
}

std::size_t Engine::textureMemoryBytes() const {
    return core_->textures ? core_->textures->textureBytes() : 0;
}

// Properties left unset in params are marked as absent in the record, so only the given ones have
// an end value. The returned handle and the scheduler's list share one record.
TransitionHandle Engine::transitionTo(DisplayHandle target, TransitionParams params) {
    if (!target.valid()) {
        // Its object is already gone: the transition is cut short before it starts.
        if (params.onCancel) params.onCancel(target);
        return {};
    }
    auto r = std::make_shared<detail::TransitionRecord>();
    // The order here decides which index of the record's has and to arrays belongs to which
    // property, and there must be kProps entries.
    const std::optional<double>* values[] = {&params.x,      &params.y,        &params.xScale,
                                             &params.yScale, &params.rotation, &params.alpha};
    for (int p = 0; p < detail::TransitionRecord::kProps; ++p) {
        r->has[p] = values[p]->has_value();
        if (r->has[p]) r->to[p] = **values[p];
    }
    r->target = std::move(target);
    r->startMs = core_->scheduler.startTimeForNew();
    // Negative delays and durations count as zero.
    r->delayMs = std::max(0.0, params.delay);
    r->timeMs = std::max(0.0, params.time);
    r->easing = params.easing;
    // Timers draw from the same counter, so the numbers order timers and transitions together by
    // creation.
    r->seq = core_->scheduler.nextSeq++;
    r->onComplete = std::move(params.onComplete);
    r->onCancel = std::move(params.onCancel);
    core_->scheduler.transitions.push_back(r);
    return TransitionHandle(r);
}

void Engine::cancelTransitions(DisplayHandle target) {
    // The matches are collected first because cancel runs the game's onCancel, which may start
    // another transition and so grow the scheduler's list in the middle of a loop over it. The
    // shared pointers also keep the records alive meanwhile.
    std::vector<std::shared_ptr<detail::TransitionRecord>> hits;
    for (const auto& r : core_->scheduler.transitions)
        if (r->state == detail::TransitionRecord::State::Running && r->target == target) hits.push_back(r);
    for (const auto& r : hits)
        r->cancel();
}

std::size_t Engine::runningTransitions() const {
    return static_cast<std::size_t>(
        std::count_if(core_->scheduler.transitions.begin(), core_->scheduler.transitions.end(),
                      [](const auto& r) { return r->state == detail::TransitionRecord::State::Running; }));
}

TimerHandle Engine::timer(double periodMs, int iterations, TimerFunction fn) {
    auto r = std::make_shared<detail::TimerRecord>();
    r->periodMs = std::max(0.0, periodMs);
    r->iterations = std::max(0, iterations);
    // Counted from the frame's time and not from the clock, so timers made at different moments of
    // one frame stay in step: in a frame at 500 ms, a period of 200 is first due at 700.
    r->nextDueMs = core_->frameTime + r->periodMs;
    r->seq = core_->scheduler.nextSeq++;
    r->fn = std::move(fn);
    r->core = core_.get();
    core_->scheduler.timers.push_back(r);
    return TimerHandle(r);
}

ListenerHandle Engine::addFrameListener(std::function<void(double)> fn) {
    // The slot is shared between the scheduler's list and the handle given back, so both refer to
    // the same listener.
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->onFrame = std::move(fn);
    core_->scheduler.frameListeners.push_back(slot);
    return ListenerHandle(slot);
}

ListenerHandle Engine::addKeyListener(KeyListener fn) {
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->onKey = std::move(fn);
    core_->input.keyListeners.push_back(slot);
    return ListenerHandle(slot);
}

void Engine::injectTouch(TouchPhase phase, double x, double y) {
    // Touches and keys share one queue, which keeps them in the order they were injected; the next
    // frame that is not suspended delivers them.
    core_->input.queue.emplace_back(detail::InputRouter::TouchInput{phase, x, y});
}

// Each phase gets a frame of its own, so what listeners do on one phase is carried through timers,
// transitions and drawing before the next arrives. Three frames of game time pass.
void Engine::swipe(double x1, double y1, double x2, double y2) {
    injectTouch(TouchPhase::Began, x1, y1);
    runFrame();
    injectTouch(TouchPhase::Moved, x2, y2);
    runFrame();
    injectTouch(TouchPhase::Ended, x2, y2);
    runFrame();
}

void Engine::injectKey(const std::string& name, const std::string& phase) {
    core_->input.queue.emplace_back(KeyEvent{name, phase});
}

void Engine::setFocus(DisplayHandle object) {
    core_->input.focus = std::move(object);
}
DisplayHandle Engine::focus() const {
    // The stored handle may outlive its object, so a focus on a removed object is reported as
    // none.
    return core_->input.focus.valid() ? core_->input.focus : DisplayHandle{};
}

std::vector<DisplayHandle> Engine::hitTest(double x, double y) const {
    std::vector<DisplayHandle> out;
    // The overlay is searched before the stage, so its hits come first in the list. A root that
    // takes no touches is skipped with its whole subtree.
    for (const Group* root : {core_->overlay.get(), core_->stage.get()})
        if (detail::takesTouches(*root))
            detail::InputRouter::collectHits(*root, root->localTransform(), x, y, out);
    return out;
}

void Engine::render() {
    core_->composer.render();
}

// Draws the current state first, so the picture includes changes made since the last frame. The
// result has the output's full size, not the content's 320x480.
PixelBuffer Engine::captureOutput() {
    detail::Core& c = *core_;
    c.composer.render();
    PixelBuffer out;
    c.outputSize(out.width, out.height);
    out.argb.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (c.surface) {
        // SDL batches its drawing commands, so they have to be carried out before the surface's
        // memory is read directly.
        SDL_RenderFlush(c.renderer.get());
        SDL_Surface* s = c.surface.get();
        // Copied row by row because a surface's rows may be padded: pitch is the distance in bytes
        // between rows, while the buffer packs them at width * 4.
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
    // Put back at once, since later frames rely on the logical size to fit the content into the
    // window.
    SDL_RenderSetLogicalSize(c.renderer.get(), kContentWidth, kContentHeight);
    return out;
}

// Cuts the content rectangle out of the full output and scales it to 320x480, leaving out any
// bands around it.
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
        // One row's end is the next row's start, so at scales of 1 and above rows neither overlap
        // nor leave gaps: at 2.5, row 0 covers output rows 0 to 1 and row 1 covers 2 to 4. Below 1
        // the max still gives each row one output row to read, so some are read twice. Columns
        // work the same way.
        const int y1 = std::max(y0 + 1, rect.y + static_cast<int>((y + 1) * sy));
        for (int x = 0; x < kContentWidth; ++x) {
            const int x0 = rect.x + static_cast<int>(x * sx);
            const int x1 = std::max(x0 + 1, rect.x + static_cast<int>((x + 1) * sx));
            // Each content pixel is the average of the output pixels it covers.
            std::uint64_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < y1 && yy < full.height; ++yy)
                for (int xx = x0; xx < x1 && xx < full.width; ++xx, ++n) {
                    // The four channels are summed apart, so that a carry from one cannot spill
                    // into its neighbour.
                    const std::uint32_t p = full.argb[static_cast<std::size_t>(yy) * full.width + xx];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (p >> (8 * k)) & 0xFF;
                }
            std::uint32_t v = 0;
            // Adding n / 2 rounds to the nearest value: 255 and 0 over two pixels give (255 + 1) /
            // 2 = 128. With no pixel covered, the result stays 0, which also avoids dividing by
            // zero.
            if (n > 0)
                for (int k = 0; k < 4; ++k)
                    v |= static_cast<std::uint32_t>((sum[k] + n / 2) / n) << (8 * k);
            out.argb[static_cast<std::size_t>(y) * kContentWidth + x] = v;
        }
    }
    return out;
}

// Coordinates are content pixels. Each call draws and scales a whole picture, so to read many
// pixels take one captureContent and use at on it.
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
        // The position is always the end, so offsets from the current position and from the end
        // mean the same. After 100 bytes, a seek by 0 from the current position answers 100, as a
        // query for the position needs, while a seek to the start fails with -1.
        const Sint64 to = whence == RW_SEEK_SET ? offset : end + offset;
        return to == end ? end : SDL_SetError("the picture can only be written in order");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // SDL counts whole objects here, not bytes.
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        // The stream frees itself on closing, so it must not be used afterwards; the string stays
        // with the caller.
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
    // A write may take only part of the data: if 600 of 1000 bytes go out, the next round offers
    // the remaining 400 from offset 600. A call interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, since retrying it could loop for ever.
        if (n <= 0) {
            // The reason is taken before closing, because close may change errno.
            const std::string reason = n < 0 ? std::strerror(errno) : "nothing was written";
            ::close(fd);
            return reason;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some write errors are only reported on closing, so its result counts as well.
    if (::close(fd) != 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

}  // namespace

bool Engine::screenshot(const std::filesystem::path& path) {
    PixelBuffer content = captureContent();
    // The surface borrows the pixels of content without copying them, so content is declared first
    // and is destroyed after it.
    detail::SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormatFrom(
        content.argb.data(), content.width, content.height, 32, content.width * 4, SDL_PIXELFORMAT_ARGB8888));
    std::string png;
    SDL_RWops* out = s ? memoryWriter(png) : nullptr;
    // The final 1 makes the encoder close the stream, which frees it. The file has not been opened
    // yet, so a failed encoding leaves an existing picture untouched.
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
    // SDL gives no window the number 0, so 0 can stand for having no window.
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

std::int64_t Engine::imagePrefetchCount() const {
    return core_->prefetched;
}

std::int64_t Engine::imageDecodeCount() const {
    return core_->textures->decodeCount();
}

std::int64_t Engine::scaledCopiesMade() const {
    return core_->textures->copiesMade();
}

std::size_t Engine::backdropLeaves() const {
    return core_->composer.backdrop.leaves;
}

std::int64_t Engine::textRasterCount() const {
    return core_->textRasters;
}

}  // namespace engine
