#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/detail/resources.hpp"
#include "engine/core/log.hpp"

namespace engine::detail {

namespace {
constexpr const char* kSystemDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::filesystem::path TextureCache::fileOf(const std::string& path, Folder folder) const {
    return (folder == Folder::Documents ? documents_ : resources_) / path;
}

namespace {
// The decoder's hint, taken from the name as the image library's own file loader takes it.
std::string typeOf(const std::filesystem::path& file) {
    const std::string name = file.string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
}  // namespace

TextureCache::Pixels TextureCache::decodeBytes(const std::vector<std::uint8_t>& file,
                                               const std::string& type) const {
    if (file.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        SDL_SetError("the file is too large");
        return {};
    }
    SDL_RWops* in = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (!in) return {};
    return decodeFrom(in, type);
}

TextureCache::Pixels TextureCache::decodeFrom(SDL_RWops* in, const std::string& type) const {
    Pixels out;
    out.surface.reset(IMG_LoadTyped_RW(in, 1, type.empty() ? nullptr : type.c_str()));
    if (!out.surface || !keepPixels_ || out.surface->format->format == SDL_PIXELFORMAT_ARGB8888) return out;
    SDL_Surface* decoded = out.surface.get();
    if (decoded->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(decoded)) {
        // What the image library makes of a PNG with alpha: red and blue swapped where they lie, rather than
        // converted into a second picture, which would cost its memory and a pass over it.
        SdlPtr<SDL_Surface> turned(SDL_CreateRGBSurfaceWithFormatFrom(
            decoded->pixels, decoded->w, decoded->h, 32, decoded->pitch, SDL_PIXELFORMAT_ARGB8888));
        if (turned) {
            for (int y = 0; y < decoded->h; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(decoded->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * decoded->pitch);
                for (int x = 0; x < decoded->w; ++x) {
                    const Uint32 p = row[x];
                    row[x] = (p & 0xFF00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
                }
            }
            out.storage = std::move(out.surface);
            out.surface = std::move(turned);
            return out;
        }
    }
    out.surface.reset(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0));
    return out;
}

TextureCache::Pixels TextureCache::decodeAgain(const TextureEntry& entry) const {
    if (!entry.file.empty()) return decodeBytes(entry.file, entry.type);
    SDL_RWops* in = SDL_RWFromFile(entry.source.c_str(), "rb");
    if (!in) return {};
    Pixels out = decodeFrom(in, entry.type);
    // Every copy and texture of the entry is laid out for the size it had at load.
    if (out.surface && (out.surface->w != entry.width || out.surface->h != entry.height)) {
        SDL_SetError("the file is no longer the picture that was loaded");
        return {};
    }
    return out;
}

TextureCache::Decoded TextureCache::decode(const std::filesystem::path& file, int copyW, int copyH) const {
    Decoded d;
    // SDL keeps the error per thread: read it here, before a worker goes on to the next file.
    SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb");
    if (!in) {
        d.error = SDL_GetError();
        return d;
    }
    const Sint64 size = SDL_RWsize(in);
    if (size < 0)
        d.error = SDL_GetError();
    else if (size == 0)
        d.error = "the file is empty";
    else if (size > std::numeric_limits<int>::max())
        // Also what a folder reports on some file systems: never taken for a length to read.
        d.error = "the file is too large";
    else {
        d.file.resize(static_cast<std::size_t>(size));
        if (SDL_RWread(in, d.file.data(), 1, d.file.size()) != d.file.size()) {
            d.error = SDL_GetError();
            d.file.clear();
        }
    }
    SDL_RWclose(in);
    if (d.file.empty()) return d;
    d.type = typeOf(file);
    d.pixels = decodeBytes(d.file, d.type);
    const SDL_Surface* surface = d.pixels.surface.get();
    if (!surface) {
        d.error = IMG_GetError();
        return d;
    }
    d.width = surface->w, d.height = surface->h;
    if (!keepPixels_) {
        d.file = {};
        return d;
    }
    d.opaque = true;
    for (int y = 0; y < surface->h && d.opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                d.opaque = false;
                break;
            }
    }
    // At its own size a frame draws the picture's own pixels, which must then stay.
    if (copyW > 0 && copyH > 0 && (copyW != surface->w || copyH != surface->h)) {
        d.copy = wholeCopy(d.pixels.surface.get(), copyW, copyH);
        // Given back here, so that pictures decoded one after another are never all held at once.
        if (d.copy) d.pixels = {};
    }
    return d;
}

std::shared_ptr<const TextureEntry> TextureCache::adopt(const std::string& path, Folder folder,
                                                        Decoded decoded) {
    const SDL_Surface* pixels =
        decoded.inTexture.view ? decoded.inTexture.view.get() : decoded.pixels.surface.get();
    if (!pixels && !decoded.copy) {
        logLine("image: cannot load " + path + " (" + decoded.error + ")");
        return nullptr;
    }
    auto entry = std::make_shared<TextureEntry>();
    entry->id = nextId_++;
    entry->width = pixels ? pixels->w : decoded.width;
    entry->height = pixels ? pixels->h : decoded.height;
    if (keepPixels_) {
        ++decodes_;
        entry->opaque = decoded.opaque;
        // The assets stay as they are for the session, so their pictures are read again when needed. Those
        // of the documents folder may be replaced or deleted meanwhile (a newer promotion's pictures take
        // the place of the last one's), so what was loaded is kept.
        if (folder == Folder::Documents)
            entry->file = std::move(decoded.file);
        else
            entry->source = fileOf(path, folder);
        entry->type = std::move(decoded.type);
        entry->path = path;
        // Decoded already: the frames about to draw it find it held, or find the one copy they draw of it.
        if (decoded.copy)
            keepCopy(*entry, std::move(*decoded.copy));
        else
            keep(*entry, std::move(decoded.pixels), std::move(decoded.inTexture));
    } else {
        entry->texture = fromSurface(decoded.pixels.surface.get());
        if (!entry->texture) {
            logLine("image: cannot make a texture of " + path + " (" + SDL_GetError() + ")");
            return nullptr;
        }
    }
    entries_.emplace(std::make_pair(static_cast<int>(folder), path), entry);
    return entry;
}

void TextureCache::forget(const std::string& path, Folder folder) {
    // What was decoded ahead of asking is dropped too: the next use reads the file again.
    aheadSlots_.erase(std::make_pair(static_cast<int>(folder), path));
    if (aheadSlots_.empty()) ahead_.reset();
    const auto it = entries_.find(std::make_pair(static_cast<int>(folder), path));
    if (it == entries_.end()) return;
    // Its copies can never be asked for again: give their bytes to the images still in use.
    const std::uint64_t id = it->second->id;
    for (auto v = variants_.lower_bound(VariantKey{id, {}}); v != variants_.end() && v->first.first == id;)
        dropVariant(v++);
    shown_.erase(id);
    notIndexed_.erase(id);
    // Nothing shows it any more, so nothing will ever draw its pixels again.
    if (it->second.use_count() == 1)
        if (auto h = held_.find(id); h != held_.end()) dropHeld(h);
    entries_.erase(it);
}

TextureCache::InTexture TextureCache::intoTexture(const SDL_Surface* decoded) const {
    SdlPtr<SDL_Texture> texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STREAMING, decoded->w, decoded->h));
    void* memory = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture.get(), nullptr, &memory, &pitch) != 0) return {};
    for (int y = 0; y < decoded->h; ++y)
        std::memcpy(
            static_cast<Uint8*>(memory) + static_cast<std::ptrdiff_t>(y) * pitch,
            static_cast<const Uint8*>(decoded->pixels) + static_cast<std::ptrdiff_t>(y) * decoded->pitch,
            static_cast<std::size_t>(decoded->w) * 4);
    SDL_UnlockTexture(texture.get());
    SdlPtr<SDL_Surface> view(SDL_CreateRGBSurfaceWithFormatFrom(memory, decoded->w, decoded->h, 32, pitch,
                                                                SDL_PIXELFORMAT_ARGB8888));
    if (!view) return {};
    prepare(texture.get());
    return {std::move(texture), std::move(view)};
}

TextureCache::Held* TextureCache::keep(const TextureEntry& entry, Pixels decoded, InTexture inTexture) {
    Held held;
    // Without a texture made while there was time, none yet: most pictures are only ever drawn through
    // scaled copies, which read the decoded pixels as they are, and making the texture of each at once would
    // cost a copy of every picture.
    if (inTexture.texture) {
        held.texture = std::move(inTexture.texture);
        held.inTexture = std::move(inTexture.view);
    } else {
        held.decoded = std::move(decoded);
    }
    held.bytes = static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4;
    held.used = render_;
    heldLru_.push_front(entry.id);
    held.use = heldLru_.begin();
    heldBytes_ += held.bytes;
    return &held_.insert_or_assign(entry.id, std::move(held)).first->second;
}

TextureCache::Held* TextureCache::hold(const TextureEntry& entry, bool ahead) {
    if (auto it = held_.find(entry.id); it != held_.end()) {
        it->second.used = it->second.drawn = render_;
        heldLru_.splice(heldLru_.begin(), heldLru_, it->second.use);
        return &it->second;
    }
    if (!entry.decodesOnDemand() || failedThisFrame_.contains(entry.id)) return nullptr;
    if (Pixels decoded = decodeAgain(entry); decoded.surface) {
        ++decodes_;
        if (const auto early = givenBackEarly_.find(entry.id); early != givenBackEarly_.end()) {
            if (!ahead && render_ - early->second < kRecentFrames) cameBack_.insert(entry.id);
            givenBackEarly_.erase(early);
        }
        Held* held = keep(entry, std::move(decoded));
        held->drawn = render_;
        return held;
    }
    // Decoded once at load, the picture fails now for want of memory, or when its file went or changed on
    // the disk since: the draw waits for a frame that has it back.
    failedThisFrame_.insert(entry.id);
    if (loggedFailures_.insert(entry.id).second)
        logLine("image: cannot decode " + entry.path + " again (" + IMG_GetError() +
                "); it is not drawn until it can be");
    return nullptr;
}

bool TextureCache::decodePixels(const TextureEntry& entry) {
    Held* held = hold(entry, true);
    if (!held) return false;
    // A large picture moves into its texture in a quiet frame of its own (see moveAhead), not in the first
    // draw at its own size.
    if (!held->texture && held->bytes >= kKeptInBackdropBytes) moveAhead_.push_back(entry.id);
    // Wanted by the draws to come, not by those that made the copies now shown.
    held->drawn = 0;
    return true;
}

bool TextureCache::moveAhead() {
    while (!moveAhead_.empty()) {
        const std::uint64_t id = moveAhead_.front();
        moveAhead_.pop_front();
        const auto held = held_.find(id);
        if (held == held_.end() || held->second.texture || held->second.drawn != 0) continue;
        const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                        [id](const auto& e) { return e.second->id == id; });
        if (entry == entries_.end()) continue;
        texture(*entry->second);
        // Still waiting for the draws it was asked for.
        held_.at(id).drawn = 0;
        return true;
    }
    return false;
}

void TextureCache::dropHeld(std::map<std::uint64_t, Held>::iterator it) {
    heldBytes_ -= it->second.bytes;
    heldLru_.erase(it->second.use);
    held_.erase(it);
}

bool TextureCache::endFrame() {
    // Pixels in a texture are what draws at the picture's own size show, not a source of copies.
    const auto isIdle = [this](std::uint64_t id, const Held& held) {
        if (render_ - held.used >= kRecentFrames) return true;
        if (held.texture || held.drawn == 0 || held.drawn == render_ || cameBack_.contains(id)) return false;
        const auto seen = shown_.find(id);
        return seen != shown_.end() && seen->second == render_;
    };
    std::size_t idle = 0;
    for (const auto& [id, held] : held_)
        if (isIdle(id, held)) idle += held.bytes;
    // The least recently used go first: those left are the likeliest to be drawn from again.
    bool dropping = idle > idleBound_;
    for (auto at = heldLru_.end(); at != heldLru_.begin() && idle > idleBound_;) {
        const auto it = held_.find(*--at);
        if (!isIdle(it->first, it->second)) continue;
        idle -= it->second.bytes;
        if (render_ - it->second.used < kRecentFrames) givenBackEarly_[it->first] = render_;
        // Past the one going, so that the next step back reaches the one before it.
        ++at;
        dropHeld(it);
    }
    // Copies of pictures the scene no longer shows (a screen left behind, the scenery under a kept
    // backdrop) are made again if it shows them again. The tiny ones stay: they free next to nothing.
    for (auto it = variants_.begin(); it != variants_.end();) {
        const auto seen = shown_.find(it->first.first);
        const bool gone = seen == shown_.end() || render_ - seen->second >= kRecentFrames;
        if (gone && it->second.bytes > kTinyCopyBytes) {
            dropping = true;
            dropVariant(it++);
        } else {
            ++it;
        }
    }
#ifdef __GLIBC__
    // The pixels of small pictures come from the heap, where freed blocks stay with the process until
    // trimmed.
    if (dropping) malloc_trim(0);
#endif
    moved_.clear();
    idleBytes_ = idle;
    const bool missed = !failedThisFrame_.empty();
    failedThisFrame_.clear();
    ++render_;
    return missed;
}

SDL_Texture* TextureCache::texture(const TextureEntry& entry) {
    if (!entry.decodesOnDemand()) return entry.texture.get();
    Held* held = hold(entry);
    if (!held) return nullptr;
    if (held->texture) return held->texture.get();
    // Scaled copies read the pixels in the texture from now on, so the decoded copy can go: at once unless a
    // scaled image handed out this frame reads it yet (at the start-up several large pictures move in one
    // frame).
    if (InTexture moved = intoTexture(held->decoded.surface.get()); moved.texture) {
        held->texture = std::move(moved.texture);
        held->inTexture = std::move(moved.view);
        if (held->readLater == render_)
            moved_.push_back(std::move(held->decoded));
        else
            held->decoded = {};
        return held->texture.get();
    }
    // Without a texture to move them into, one is made from them and both are kept.
    held->texture = fromSurface(held->decoded.surface.get());
    if (!held->texture) return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(entry.width) * static_cast<std::size_t>(entry.height) * 4;
    held->bytes += bytes;
    heldBytes_ += bytes;
    return held->texture.get();
}

std::shared_ptr<const TextureEntry> TextureCache::get(const std::string& path, Folder folder) {
    const auto key = std::make_pair(static_cast<int>(folder), path);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    if (aheadSlot(key)) {
        preload(std::span(&path, 1), folder);
        const auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : it->second;
    }
    return adopt(path, folder, decode(fileOf(path, folder)));
}

struct TextureCache::Batch {
    struct Slot {
        std::filesystem::path file;
        int copyW = 0, copyH = 0;  // the one copy to make of it, if any
        Decoded decoded;
        bool ready = false;
        bool offered = false;  // looked at for a texture made while waiting
    };
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable decodedOne;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::jthread> workers;

    ~Batch() {
        // Files nobody asked for by the end are not decoded any further.
        stop = true;
        workers.clear();
    }
};

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path resources,
                           std::filesystem::path documents, bool antialias, bool keepPixels)
    : renderer_(renderer),
      resources_(std::move(resources)),
      documents_(std::move(documents)),
      antialias_(antialias),
      keepPixels_(keepPixels) {}

TextureCache::~TextureCache() = default;

std::unique_ptr<TextureCache::Batch> TextureCache::startBatch(std::vector<std::pair<int, std::string>> keys,
                                                              const WholeCopies& copies) {
    // The image library sets itself up on its first load; do it here, before several threads load at once.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    auto batch = std::make_unique<Batch>();
    batch->slots.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        batch->slots[i].file = fileOf(keys[i].second, static_cast<Folder>(keys[i].first));
        if (const auto size = copies.sizes.find(keys[i].second); size != copies.sizes.end())
            batch->slots[i].copyW = size->second.first, batch->slots[i].copyH = size->second.second;
    }
    Batch& b = *batch;
    auto work = [this, &b] {
        for (std::size_t i = b.next++; i < b.slots.size() && !b.stop; i = b.next++) {
            Decoded d = decode(b.slots[i].file, b.slots[i].copyW, b.slots[i].copyH);
            const std::lock_guard lock(b.mutex);
            b.slots[i].decoded = std::move(d);
            b.slots[i].ready = true;
            b.decodedOne.notify_all();
        }
    };
    // Past a handful of decoders the largest pictures, one per thread, are what the rest wait for.
    constexpr unsigned kMaxWorkers = 8;
    const std::size_t workerCount = std::min<std::size_t>(
        {std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers), b.slots.size()});
    b.workers.reserve(workerCount);
    for (std::size_t i = 0; i < workerCount; ++i)
        b.workers.emplace_back(work);
    return batch;
}

void TextureCache::await(Batch& batch, const std::vector<std::size_t>& wanted) {
    // Until the last file wanted is decoded this thread has nothing else to do: it moves the pixels of those
    // decoded into their textures (which belong to the renderer's thread), the first asked for first, as
    // drawing them at their own size needs. What is left then waits for a draw that needs it.
    std::unique_lock lock(batch.mutex);
    while (true) {
        bool decoding = false;
        Batch::Slot* free = nullptr;
        for (const std::size_t i : wanted) {
            Batch::Slot& slot = batch.slots[i];
            if (!slot.ready)
                decoding = true;
            else if (!slot.offered && !free)
                free = &slot;
        }
        if (!decoding) return;
        if (!keepPixels_ || !free) {
            batch.decodedOne.wait(lock);
            continue;
        }
        // Done with by its worker: the slot is this thread's alone now.
        free->offered = true;
        lock.unlock();
        Decoded& decoded = free->decoded;
        if (decoded.pixels.surface) {
            decoded.inTexture = intoTexture(decoded.pixels.surface.get());
            // Given back here too, rather than when the last file is in.
            if (decoded.inTexture.texture) decoded.pixels = {};
        }
        lock.lock();
    }
}

std::optional<std::size_t> TextureCache::aheadSlot(const std::pair<int, std::string>& key) const {
    const auto it = aheadSlots_.find(key);
    if (it == aheadSlots_.end()) return std::nullopt;
    return it->second;
}

void TextureCache::decodeAhead(std::span<const std::string> paths, Folder folder, const WholeCopies& copies) {
    if (ahead_) return;
    std::vector<std::pair<int, std::string>> keys;
    for (const std::string& path : paths) {
        auto key = std::make_pair(static_cast<int>(folder), path);
        if (entries_.contains(key) || aheadSlots_.contains(key)) continue;
        aheadSlots_.emplace(key, keys.size());
        keys.push_back(std::move(key));
    }
    if (!keys.empty()) ahead_ = startBatch(std::move(keys), copies);
}

bool TextureCache::preload(std::span<const std::string> paths, Folder folder, const WholeCopies& copies) {
    // Each file once, in the order of its first mention, skipping what the cache holds already; those being
    // decoded ahead are taken from there, the rest decoded now.
    struct Source {
        const std::string* path;
        bool ahead;
        std::size_t slot;
    };
    std::vector<Source> todo;
    std::vector<std::size_t> fromAhead;
    std::vector<std::pair<int, std::string>> fresh;
    std::set<std::string_view> seen;
    for (const std::string& path : paths) {
        auto key = std::make_pair(static_cast<int>(folder), path);
        if (entries_.contains(key) || !seen.insert(path).second) continue;
        if (const auto slot = aheadSlot(key)) {
            todo.push_back({&path, true, *slot});
            fromAhead.push_back(*slot);
        } else {
            todo.push_back({&path, false, fresh.size()});
            fresh.push_back(std::move(key));
        }
    }
    if (todo.empty()) return true;

    std::vector<std::size_t> everyFresh(fresh.size());
    for (std::size_t i = 0; i < everyFresh.size(); ++i)
        everyFresh[i] = i;
    std::unique_ptr<Batch> now = fresh.empty() ? nullptr : startBatch(std::move(fresh), copies);
    if (!fromAhead.empty()) await(*ahead_, fromAhead);
    if (now) await(*now, everyFresh);

    // Cached in the order given, failures logged in that order.
    bool all = true;
    for (const Source& source : todo) {
        Batch& batch = source.ahead ? *ahead_ : *now;
        Decoded decoded = std::move(batch.slots[source.slot].decoded);
        if (source.ahead) aheadSlots_.erase(std::make_pair(static_cast<int>(folder), *source.path));
        const auto entry = adopt(*source.path, folder, std::move(decoded));
        all = entry != nullptr && all;
        // Decoded ahead without its copy: made now.
        if (const auto size = copies.sizes.find(*source.path); entry && size != copies.sizes.end())
            copyInstead(*entry, size->second.first, size->second.second);
    }
    if (aheadSlots_.empty()) ahead_.reset();
    return all;
}

std::size_t TextureCache::textureBytes() const {
    std::size_t total = variantBytes_ + heldBytes_;
    // Scratch textures, those kept for the next frames too.
    for (const auto* pool : {&scratchFree_, &scratchUsed_})
        for (const Scratch& s : *pool)
            total += static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 4;
    for (const auto& [key, entry] : entries_) {
        total += entry->file.size();
        int w = 0, h = 0;
        if (entry->texture && SDL_QueryTexture(entry->texture.get(), nullptr, nullptr, &w, &h) == 0)
            total += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    }
    return total;
}

SdlPtr<SDL_Texture> TextureCache::fromSurface(SDL_Surface* surface) const {
    SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer_, surface));
    if (texture) prepare(texture.get());
    return texture;
}

SdlPtr<SDL_Texture> TextureCache::readableFromSurface(SDL_Surface* surface) const {
    if (!keepPixels_ || surface->format->format != SDL_PIXELFORMAT_ARGB8888) return fromSurface(surface);
    // The software renderer's streaming texture is a surface like any other, whose pixels stay where a
    // lock finds them.
    SdlPtr<SDL_Texture> texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h));
    if (!texture || SDL_UpdateTexture(texture.get(), nullptr, surface->pixels, surface->pitch) != 0)
        return fromSurface(surface);
    prepare(texture.get());
    return texture;
}

void TextureCache::prepare(SDL_Texture* texture) const {
    // A serial of its own, so that what a frame drew can be told from what the last one drew.
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(++textureSerial_)));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, antialias_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void TextureCache::dropVariant(std::map<VariantKey, Variant>::iterator it) {
    variantBytes_ -= it->second.bytes;
    lru_.erase(it->second.use);
    variants_.erase(it);
}

void TextureCache::setScaledBound(std::size_t bytes) {
    variantBound_ = bytes;
    while (variantBytes_ > variantBound_ && !lru_.empty())
        dropVariant(variants_.find(lru_.back()));
}

std::map<TextureCache::VariantKey, TextureCache::Variant>::iterator TextureCache::oldestVariant() {
    // Past the tiny ones while larger ones are left: dropping a copy of a few pixels frees next to nothing,
    // and making it again may mean decoding its whole picture again.
    for (auto key = lru_.rbegin(); key != lru_.rend(); ++key) {
        const auto it = variants_.find(*key);
        // From here on every copy was drawn by this frame.
        if (it->second.frame == frame_) return variants_.end();
        if (it->second.bytes > kTinyCopyBytes) return it;
    }
    return lru_.empty() ? variants_.end() : variants_.find(lru_.back());
}

namespace {

// A scratch texture a little larger than asked for, so that a picture growing frame by frame finds last
// frame's texture large enough.
int roomy(int n) {
    return (n + n / 8 + 15) / 16 * 16;
}

}  // namespace

std::optional<bool> TextureCache::fill(const TextureEntry& entry, const SDL_Rect& src, SDL_Texture* texture,
                                       int w, int h, SDL_Color tint) {
    const Held* source = hold(entry);
    if (!source) return std::nullopt;
    void* memory = nullptr;
    int pitch = 0;
    // Scaled straight into the texture's own pixels: one block of memory for the copy, not a surface and then
    // a texture made from it.
    const SDL_Rect part{0, 0, w, h};
    if (SDL_LockTexture(texture, &part, &memory, &pitch) != 0) return std::nullopt;
    SdlPtr<SDL_Surface> scaled(
        SDL_CreateRGBSurfaceWithFormatFrom(memory, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
    const auto opaque = scaled ? stretch(source->pixels(), src, scaled.get(), tint) : std::nullopt;
    SDL_UnlockTexture(texture);
    if (!opaque) return std::nullopt;
    ++copiesMade_;
    return opaque;
}

std::optional<bool> TextureCache::stretch(SDL_Surface* pixels, const SDL_Rect& src, SDL_Surface* into,
                                          SDL_Color tint) const {
    SDL_Rect from = src;
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    const int stretched = antialias_ ? SDL_SoftStretchLinear(pixels, &from, into, nullptr)
                                     : SDL_SoftStretch(pixels, &from, into, nullptr);
    if (stretched != 0) return std::nullopt;
    bool opaque = true;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    for (int y = 0; y < into->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(into->pixels) +
                                              static_cast<std::ptrdiff_t>(y) * into->pitch);
        for (int x = 0; x < into->w; ++x) {
            const Uint32 p = row[x];
            opaque = opaque && (p >> 24) == 0xFF;
            if (!tinted) continue;
            const Uint32 r = ((p >> 16) & 0xFF) * tint.r / 255, g = ((p >> 8) & 0xFF) * tint.g / 255,
                         b = (p & 0xFF) * tint.b / 255;
            row[x] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
        }
    }
    return opaque;
}

SdlPtr<SDL_Texture> TextureCache::copyTexture(int w, int h) const {
    SdlPtr<SDL_Texture> texture(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
    if (!texture) return texture;
    prepare(texture.get());
    // Already filtered down to the size it is drawn at, it only needs turning: SDL's smooth rotation would
    // cost more than the rest of the frame together.
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    return texture;
}

ScaledCopy TextureCache::scratchCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h,
                                     SDL_Color tint) {
    // The smallest texture left from earlier frames that holds the copy, else a new one.
    auto best = scratchFree_.end();
    for (auto it = scratchFree_.begin(); it != scratchFree_.end(); ++it)
        if (it->w >= w && it->h >= h && (best == scratchFree_.end() || it->w * it->h < best->w * best->h))
            best = it;
    Scratch s;
    if (best != scratchFree_.end()) {
        s = std::move(*best);
        scratchFree_.erase(best);
    } else {
        s.w = roomy(w), s.h = roomy(h);
        s.texture = copyTexture(s.w, s.h);
        if (!s.texture) return {};
    }
    const auto opaque = fill(entry, src, s.texture.get(), w, h, tint);
    SDL_Texture* texture = s.texture.get();
    s.used = frame_;
    scratchUsed_.push_back(std::move(s));
    if (!opaque) return {};
    return {texture, *opaque, false, true, SDL_Rect{0, 0, w, h}};
}

ScaledCopy TextureCache::scaledImage(const TextureEntry& entry, const SDL_Rect& src, int w, int h,
                                     SDL_Color tint) {
    Held* source = hold(entry);
    if (!source) return {};
    source->readLater = render_;
    const SDL_Surface* pixels = source->pixels();
    ScaledCopy copy;
    copy.scaled = ScaledImage{
        {static_cast<const std::uint32_t*>(pixels->pixels), pixels->w, pixels->h, pixels->pitch / 4},
        src,
        w,
        h,
        antialias_,
        tint};
    // Its pixels are worked out as they are drawn: a copy made all the same, only never kept whole.
    ++copiesMade_;
    return copy;
}

ScaledCopy TextureCache::madeWhole(const TextureEntry& entry, const SDL_Rect& src, int w, int h,
                                   SDL_Color tint) {
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 > variantBound_) return {};
    // Counted once already, as the scaled image or the indexed copy it could not be drawn as.
    --copiesMade_;
    return scratchCopy(entry, src, w, h, tint);
}

ScaledCopy TextureCache::Variant::copy() const {
    if (texture) return {texture.get(), opaque};
    ScaledCopy indexedOne;
    indexedOne.indexed = IndexedImage{indices.data(), colours.data(), w, h, top, rows};
    return indexedOne;
}

std::optional<TextureCache::Variant> TextureCache::indexedCopy(const TextureEntry& entry, const SDL_Rect& src,
                                                               int w, int h, SDL_Color tint) {
    if (notIndexed_.contains(entry.id)) return std::nullopt;
    const Held* source = hold(entry);
    if (!source) return std::nullopt;
    bool indexable = true;
    std::optional<Variant> v = indexedFrom(source->pixels(), src, w, h, tint, indexable);
    if (!indexable) notIndexed_.insert(entry.id);
    if (v) ++copiesMade_;
    return v;
}

std::optional<TextureCache::Variant> TextureCache::indexedFrom(const SDL_Surface* pixels, const SDL_Rect& src,
                                                               int w, int h, SDL_Color tint,
                                                               bool& indexable) const {
    const ScaledImage image{
        {static_cast<const std::uint32_t*>(pixels->pixels), pixels->w, pixels->h, pixels->pitch / 4},
        src,
        w,
        h,
        antialias_,
        tint};
    const ScaledRows scaled(image);
    Variant v;
    v.indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    v.colours.reserve(256);
    v.colours.push_back(0);
    // Colours to their index by open addressing, in twice as many slots as an index has colours.
    constexpr std::uint32_t kSlots = 512;
    std::array<std::uint32_t, kSlots> keys{};
    std::array<std::uint8_t, kSlots> slots{};
    std::array<bool, kSlots> taken{};
    std::vector<std::uint32_t> line(static_cast<std::size_t>(w));
    int first = h, last = -1;
    bool opaque = true;
    // Neighbours mostly share a colour: the last one found is tried first.
    std::uint32_t lastColour = 0;
    std::uint8_t lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        scaled.row(y, line.data());
        std::uint8_t* out = v.indices.data() + static_cast<std::ptrdiff_t>(y) * w;
        bool shows = false;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = line[static_cast<std::size_t>(x)];
            const std::uint32_t alpha = p >> 24;
            opaque = opaque && alpha == 0xFF;
            // Whatever its colour, a clear pixel leaves the frame under it as it is.
            if (alpha == 0) {
                out[x] = 0;
                continue;
            }
            shows = true;
            if (p == lastColour) {
                out[x] = lastIndex;
                continue;
            }
            std::uint32_t at = (p * 0x9E3779B1u) >> 23;
            while (taken[at] && keys[at] != p)
                at = (at + 1) & (kSlots - 1);
            if (!taken[at]) {
                if (v.colours.size() == 256) {
                    indexable = false;
                    return std::nullopt;
                }
                taken[at] = true;
                keys[at] = p;
                slots[at] = static_cast<std::uint8_t>(v.colours.size());
                v.colours.push_back(p);
            }
            lastColour = p;
            lastIndex = out[x] = slots[at];
        }
        if (shows) first = std::min(first, y), last = y;
    }
    // Drawn plainly, an opaque copy is copied rather than blended: it stays a texture.
    if (opaque) {
        indexable = false;
        return std::nullopt;
    }
    v.top = last < first ? 0 : first;
    v.rows = last < first ? 0 : last - first + 1;
    v.indices.erase(v.indices.begin(), v.indices.begin() + static_cast<std::ptrdiff_t>(v.top) * w);
    v.indices.resize(static_cast<std::size_t>(v.rows) * static_cast<std::size_t>(w));
    v.indices.shrink_to_fit();
    v.colours.shrink_to_fit();
    v.w = w, v.h = h;
    v.bytes = v.indices.size() + v.colours.size() * sizeof(std::uint32_t);
    return v;
}

ScaledCopy TextureCache::variant(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint,
                                 bool scaled) {
    if (!entry.decodesOnDemand() || w <= 0 || h <= 0) return {};
    // At its own size and untinted a copy would duplicate the image: its own texture serves.
    if (w == src.w && h == src.h && tint.r == 255 && tint.g == 255 && tint.b == 255) {
        SDL_Texture* own = texture(entry);
        return {own, entry.opaque, own != nullptr};
    }
    const int rgb = tint.r << 16 | tint.g << 8 | tint.b;
    const auto keyAt = [&](int atW, int atH) { return variantKey(entry.id, src, atW, atH, rgb); };
    const VariantKey key = keyAt(w, h);
    shown_[entry.id] = render_;
    if (auto it = variants_.find(key); it != variants_.end()) {
        it->second.frame = frame_;
        lru_.splice(lru_.begin(), lru_, it->second.use);
        return it->second.copy();
    }
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    // Made for one frame only, a copy needs no memory of its own where the frame can blend it as it reads
    // it: a picture changing size (a bat swooping at the viewer) or with no room left costs no scratch
    // texture of its size, nor one larger than the bound its whole texture stretched in SDL's scratch.
    const bool asRead = scaled && SoftCopy::stretchSumsKnown();
    const auto forThisFrame = [&] {
        return asRead ? scaledImage(entry, src, w, h, tint) : scratchCopy(entry, src, w, h, tint);
    };
    if (bytes > variantBound_) return asRead ? scaledImage(entry, src, w, h, tint) : ScaledCopy{};

    // A picture shown at a new size every frame (a bat swooping at the viewer) would fill the bound with
    // copies drawn once each: while it changes size it draws from a scratch copy.
    Family& family = families_[FamilyKey{entry.id, {src.x, src.y, src.w, src.h, rgb}}];
    const bool changed = family.made != 0 && (family.w != w || family.h != h);
    // Only a copy asked for in an earlier frame counts: copies of one part at several sizes within a frame
    // are several pictures (bats flapping at different distances), each to be kept.
    const bool resizing = changed && family.made + 1 == frame_;
    // The enlarged copy of the size it left, made for the one frame before it began to change size, is not
    // drawn again: a picture that shows enlarged and then changes size frame by frame is on its way to its
    // own size (plates dropping onto a screen from three times their size, 3 MB of copies at the 2x
    // window). One smaller than its picture stays: it is the size other objects show it at (a board's
    // pieces of one kind, one of them pulsing with the hint).
    const auto enlarged = [&src](int atW, int atH) {
        return static_cast<std::size_t>(atW) * static_cast<std::size_t>(atH) >
               static_cast<std::size_t>(src.w) * static_cast<std::size_t>(src.h);
    };
    if (resizing && enlarged(family.w, family.h))
        if (const auto left = variants_.find(keyAt(family.w, family.h));
            left != variants_.end() && left->second.made == family.made && left->second.frame == family.made)
            dropVariant(left);
    if (changed && family.made != frame_) {
        family.changes[family.nextChange] = frame_;
        family.nextChange = (family.nextChange + 1) % kPulseChanges;
    }
    // One changing size every few frames (a logo pulsing with the title's timer) would fill the bound as
    // surely, with copies each drawn for a few frames. Changes in frame after frame are the growth above.
    std::array<std::uint64_t, kPulseChanges> recent = family.changes;
    std::sort(recent.begin(), recent.end());
    bool apart = false;
    for (std::size_t i = 1; i < kPulseChanges; ++i)
        apart = apart || recent[i] > recent[i - 1] + 1;
    // Once pulsing, it is until it stops changing size, however it changes.
    const bool pulsing =
        (apart || family.pulsing) && recent.front() != 0 && recent.front() + kPulseFrames > frame_;
    family.made = frame_, family.w = w, family.h = h;
    if (pulsing && !family.pulsing) {
        const std::uint64_t since = recent.front();
        for (auto it = variants_.lower_bound(VariantKey{entry.id, {}});
             it != variants_.end() && it->first.first == entry.id;) {
            const auto& [x, y, pw, ph, cw, ch, tinted] = it->first.second;
            const bool kin = x == src.x && y == src.y && pw == src.w && ph == src.h && tinted == rgb;
            // Those made since it began to change size, and the one of the size it left, go; one drawn since
            // is another picture's (a second bat holding still at its own distance).
            const bool passing = it->second.made >= since || it->second.frame < since;
            if (kin && passing && it->second.frame != frame_)
                dropVariant(it++);
            else
                ++it;
        }
    }
    family.pulsing = pulsing;
    if (resizing) return forThisFrame();
    if (pulsing) {
        // The copies kept of the sizes it pulsed through, those gone dropped from the list.
        std::size_t heldBytes = 0;
        std::erase_if(family.held, [&](const std::pair<int, int>& size) {
            const auto it = variants_.find(keyAt(size.first, size.second));
            if (it == variants_.end()) return true;
            heldBytes += it->second.bytes;
            return false;
        });
        const std::size_t share = variantBound_ / kPulseShare;
        // A new size is kept at once while they have room for it (a hint's few small sizes); else only
        // once it is drawn at again, in place of the oldest (a logo's large ones give way to each other).
        if (changed && heldBytes + bytes > share) return forThisFrame();
        std::erase(family.held, std::pair{w, h});
        heldBytes = bytes;
        std::size_t kept = 0;
        for (const auto& [heldW, heldH] : family.held) {
            const auto it = variants_.find(keyAt(heldW, heldH));
            if (heldBytes + it->second.bytes > share && it->second.frame != frame_) {
                dropVariant(it);
                continue;
            }
            heldBytes += it->second.bytes;
            family.held[kept++] = {heldW, heldH};
        }
        family.held.resize(kept);
        family.held.insert(family.held.begin(), {w, h});
    }

    // Where the frame blends it, a copy of few colours needs a byte a pixel (a tinted layer of smoke).
    std::optional<Variant> few = asRead ? indexedCopy(entry, src, w, h, tint) : std::nullopt;
    const std::size_t need = few ? few->bytes : bytes;
    if (!makeRoom(need)) {
        // Made already, it was counted: drawn as read instead, it is not made again.
        if (few) --copiesMade_;
        return forThisFrame();
    }

    Variant v;
    if (few) {
        v = std::move(*few);
    } else {
        v.texture = copyTexture(w, h);
        if (!v.texture) return {};
        const auto opaque = fill(entry, src, v.texture.get(), w, h, tint);
        if (!opaque) return {};
        v.bytes = bytes;
        v.opaque = *opaque;
    }
    return remember(key, std::move(v));
}

bool TextureCache::makeRoom(std::size_t need) {
    // Room is made from the least recently used copies, but never from what this frame drew already: a
    // screen shows the same copies frame after frame, and one large passing copy would otherwise push all
    // of them out, to be made again a frame later.
    while (variantBytes_ + need > variantBound_ && !lru_.empty()) {
        const auto oldest = oldestVariant();
        if (oldest == variants_.end()) break;
        dropVariant(oldest);
    }
    return variantBytes_ + need <= variantBound_;
}

ScaledCopy TextureCache::remember(const VariantKey& key, Variant v) {
    v.frame = v.made = frame_;
    lru_.push_front(key);
    v.use = lru_.begin();
    variantBytes_ += v.bytes;
    return variants_.emplace(key, std::move(v)).first->second.copy();
}

std::unique_ptr<TextureCache::MadeCopy> TextureCache::wholeCopy(SDL_Surface* pixels, int w, int h) const {
    const SDL_Rect src{0, 0, pixels->w, pixels->h};
    constexpr SDL_Color kUntinted{255, 255, 255, 255};
    auto made = std::make_unique<MadeCopy>();
    made->w = w, made->h = h;
    // As variant() makes it for a software frame, which blends copies as it reads them: indexed first.
    if (SoftCopy::stretchSumsKnown()) {
        bool indexable = true;
        made->indexed = indexedFrom(pixels, src, w, h, kUntinted, indexable);
        made->notIndexed = !indexable;
        if (made->indexed) return made;
    }
    made->pixels.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!made->pixels) return nullptr;
    const auto opaque = stretch(pixels, src, made->pixels.get(), kUntinted);
    if (!opaque) return nullptr;
    made->opaque = *opaque;
    return made;
}

bool TextureCache::keepCopy(const TextureEntry& entry, MadeCopy made) {
    if (made.notIndexed) notIndexed_.insert(entry.id);
    Variant v;
    if (made.indexed) {
        v = std::move(*made.indexed);
    } else {
        v.texture = copyTexture(made.w, made.h);
        void* memory = nullptr;
        int pitch = 0;
        if (!v.texture || SDL_LockTexture(v.texture.get(), nullptr, &memory, &pitch) != 0) return false;
        const SDL_Surface* from = made.pixels.get();
        for (int y = 0; y < made.h; ++y)
            std::memcpy(
                static_cast<Uint8*>(memory) + static_cast<std::ptrdiff_t>(y) * pitch,
                static_cast<const Uint8*>(from->pixels) + static_cast<std::ptrdiff_t>(y) * from->pitch,
                static_cast<std::size_t>(made.w) * 4);
        SDL_UnlockTexture(v.texture.get());
        v.bytes = static_cast<std::size_t>(made.w) * static_cast<std::size_t>(made.h) * 4;
        v.opaque = made.opaque;
    }
    if (!makeRoom(v.bytes)) return false;
    ++copiesMade_;
    remember(variantKey(entry.id, SDL_Rect{0, 0, entry.width, entry.height}, made.w, made.h, 0xFFFFFF),
             std::move(v));
    return true;
}

void TextureCache::copyInstead(const TextureEntry& entry, int w, int h) {
    const auto it = held_.find(entry.id);
    if (it == held_.end() || w <= 0 || h <= 0 || (w == entry.width && h == entry.height)) return;
    const auto made = wholeCopy(it->second.pixels(), w, h);
    if (made && keepCopy(entry, std::move(*made))) dropHeld(it);
}

void TextureCache::keptInBackdrop(const std::vector<std::uint64_t>& ids) {
    for (const std::uint64_t id : ids) {
        if (cameBack_.contains(id)) continue;
        // Asked for ahead by a screen about to show it, they stay.
        if (const auto held = held_.find(id);
            held != held_.end() && held->second.bytes >= kKeptInBackdropBytes && held->second.drawn != 0) {
            givenBackEarly_[id] = render_;
            dropHeld(held);
        }
        for (auto it = variants_.lower_bound(VariantKey{id, {}});
             it != variants_.end() && it->first.first == id;)
            if (it->second.bytes >= kKeptInBackdropBytes)
                dropVariant(it++);
            else
                ++it;
    }
}

void TextureCache::newFrame() {
    ++frame_;
    // Last frame's scratch copies have been shown: their textures serve this frame's. Those unused for a
    // second go, and the pool never holds more than the bound.
    for (Scratch& s : scratchUsed_)
        scratchFree_.push_back(std::move(s));
    scratchUsed_.clear();
    std::erase_if(scratchFree_, [&](const Scratch& s) { return s.used + kScratchFrames < frame_; });
    std::sort(scratchFree_.begin(), scratchFree_.end(),
              [](const Scratch& a, const Scratch& b) { return a.used > b.used; });
    std::size_t held = 0;
    std::erase_if(scratchFree_, [&](const Scratch& s) {
        held += static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 4;
        return held > variantBound_;
    });
    if (frame_ % kScratchFrames == 0)
        std::erase_if(families_, [&](const auto& f) { return f.second.made + kPulseFrames < frame_; });
}

FontRegistry::FontRegistry(const std::filesystem::path& resources)
    : resources_(resources), fontsDir_(resources / "fonts"), defaultFile_(kSystemDefaultFace) {
    const std::filesystem::path list = fontsDir_ / "faces.json";
    std::ifstream in(list);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        logLine("fonts: " + list.string() + " is not a JSON object; using the default face for every name");
        return;
    }
    for (const auto& [name, value] : json.items()) {
        if (!value.is_string()) continue;
        const std::filesystem::path file = fontsDir_ / value.get<std::string>();
        if (name == "default")
            defaultFile_ = file;
        else
            faces_[name] = file;
    }
}

std::filesystem::path FontRegistry::resolve(const std::string& face) const {
    if (face.empty() || face == "default") return defaultFile_;
    if (auto it = faces_.find(face); it != faces_.end()) return it->second;
    const std::filesystem::path asPath(face);
    if (asPath.is_absolute()) return asPath;
    for (const auto& base : {resources_, fontsDir_}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(base / asPath, ec)) return base / asPath;
    }
    return asPath;
}

TTF_Font* FontRegistry::openFile(const std::filesystem::path& file, int pixelSize) {
    const auto key = std::make_pair(file.string(), pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    if (failedFiles_.contains(file.string())) return nullptr;
    SdlPtr<TTF_Font> font(TTF_OpenFont(file.c_str(), pixelSize));
    if (!font) {
        failedFiles_.insert(file.string());
        return nullptr;
    }
    return open_.emplace(key, std::move(font)).first->second.get();
}

TTF_Font* FontRegistry::open(const std::string& face, int pixelSize) {
    const std::filesystem::path file = resolve(face);
    if (TTF_Font* font = openFile(file, pixelSize)) return font;
    if (loggedFaces_.insert(face).second)
        logLine("fonts: cannot load face '" + face + "' from " + file.string() + "; using the default face");
    if (TTF_Font* font = openFile(defaultFile_, pixelSize)) return font;
    if (loggedFaces_.insert("default").second)
        logLine("fonts: cannot load the default face from " + defaultFile_.string());
    return openFile(kSystemDefaultFace, pixelSize);
}

}  // namespace engine::detail
