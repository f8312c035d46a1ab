// RAII owners of the SDL resources the core uses, and the texture cache and font registry behind images and
// texts. Internal to the engine core.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/detail/softcopy.hpp"
#include "engine/core/display.hpp"

namespace engine::detail {

struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

struct TextureEntry {
    std::uint64_t id = 0;  // unique for the cache's life, so copies of a forgotten image are never reused
    int width = 0, height = 0;  // pixels
    bool opaque = false;        // every pixel has alpha 255
    // Software rendering holds the decoded pixels only while draws use them (see TextureCache): frames
    // mostly draw copies already scaled to the size they are drawn at and tinted, which need the source only
    // to be made. To decode them again it reads `source`, a picture of the game's own read-only assets, anew;
    // a picture of the documents folder, which the game replaces and deletes as it runs, keeps its `file` as
    // it was read at load instead. `type` is the file's extension, the decoder's hint.
    std::filesystem::path source;
    std::vector<std::uint8_t> file;
    std::string type;
    std::string path;  // as it was asked for, for log lines
    // Other renderers: the image's texture, for the entry's life.
    SdlPtr<SDL_Texture> texture;

    bool decodesOnDemand() const { return !source.empty() || !file.empty(); }
};

// A scaled copy made for one draw: its texture, and whether every pixel of it is opaque.
struct ScaledCopy {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    bool whole = false;    // the image's own texture: draw the part asked for from it
    bool partial = false;  // a scratch texture larger than the copy: draw `part` of it
    SDL_Rect part{};
    // No texture: the copy as a scaled image, for the kept software frame to blend as it reads it.
    std::optional<ScaledImage> scaled;
    // No texture: the copy kept indexed, for the kept software frame to blend.
    std::optional<IndexedImage> indexed;
};

// Paths the frames to come show only whole and untinted at w x h pixels, as a software frame blending
// copies as it reads them asks for them (see ImageCopies).
struct WholeCopies {
    std::map<std::string, std::pair<int, int>, std::less<>> sizes;  // by path, in pixels
};

// Image textures by (folder, path), shared by every object that shows them and kept for the engine's life.
// Where it keeps pixels (software rendering) an image's pixels are decoded while draws use them, from its
// file read again (an asset) or kept in memory (a picture of the documents folder): the end of each drawn
// frame drops the pixels of images no frame drew lately, least recently used first, until those left idle
// hold no more than the idle bound.
class TextureCache {
  public:
    TextureCache(SDL_Renderer* renderer, std::filesystem::path resources, std::filesystem::path documents,
                 bool antialias, bool keepPixels);
    ~TextureCache();

    // The texture, loading it on first use; nothing (and one log line naming the path) when it cannot be
    // read. A loaded image's pixels are kept at least until the next frame has been drawn.
    std::shared_ptr<const TextureEntry> get(const std::string& path, Folder folder);
    // Loads every path not cached yet as get() would, decoding the files on worker threads and making the
    // textures on this thread in the order given (each failure logged in that order). Those in `copies`
    // keep only their copy, made as each is decoded, until a draw wants their pixels. False when any could
    // not be read.
    bool preload(std::span<const std::string> paths, Folder folder, const WholeCopies& copies = {});
    // Starts decoding the files on worker threads while the caller goes on with other work; they are
    // cached only when a preload or a load asks for them, which then finds them decoded or waits for them.
    // Those in `copies` are made into their copy on the worker that decoded them, and their pixels given
    // back there.
    void decodeAhead(std::span<const std::string> paths, Folder folder, const WholeCopies& copies = {});
    // Drops a cached texture so the next use reads the file again; objects showing it keep what they have.
    void forget(const std::string& path, Folder folder);
    // Bytes held by the cached images (the files kept in memory of those in the documents folder, and the
    // pixels decoded at the moment, at four bytes a pixel) and their scaled copies, scratch ones included.
    std::size_t textureBytes() const;
    // Makes a texture from a surface the caller drew (text rasters), filtered like images.
    SdlPtr<SDL_Texture> fromSurface(SDL_Surface* surface) const;
    // The same where the renderer keeps a texture's pixels in memory (the software one), made so that they
    // can be read there: the kept software frame then blends copies of it itself.
    SdlPtr<SDL_Texture> readableFromSurface(SDL_Surface* surface) const;
    // The texture of a whole image; where the cache keeps pixels, the texture holding them, decoded again
    // when they were dropped and counted as used by this frame. Nothing when it cannot be made (logged once
    // per image); the texture lives until the end of the frame at least.
    SDL_Texture* texture(const TextureEntry& entry);
    // Has an entry's pixels decoded ahead of the draws that will use them, counted as used by this frame,
    // without making a texture of them (only a draw at the picture's own size needs one); false when the
    // entry keeps no pixels or they cannot be decoded.
    bool decodePixels(const TextureEntry& entry);
    // Moves one large picture decoded ahead into its texture, where it is still waiting for its draws;
    // false when none is left to move. A frame with time to spare does it, so that the first draw of the
    // picture at its own size does not copy it (a scene's 9 MB in the frame that shows it again).
    bool moveAhead();
    bool movesAhead() const { return !moveAhead_.empty(); }
    // The part `src` of an entry's pixels scaled to w x h pixels and multiplied by `tint`'s colour, made on
    // first use (decoding the pixels when they were dropped); nothing when the entry keeps no pixels, they
    // cannot be decoded, or the copy alone would pass the bound. The least recently used copies are dropped
    // so that all of them together never hold more than the bound in bytes.
    // Where the caller can blend a scaled image (`scaled`), a copy that would be made for one frame only (of
    // a picture changing size, or with no room in the bound) or that would pass the bound alone is not made:
    // it comes back as a scaled image of the entry's pixels, which stay until the end of the frame. There,
    // too, a kept copy of at most 255 colours besides clear that is not wholly opaque (smoke, a glow: a
    // picture of one colour whose alpha varies) is kept as an index a pixel, a quarter of the bytes, and
    // comes back indexed; it lives until the end of the frame at least.
    ScaledCopy variant(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint,
                       bool scaled = false);
    // The copy made whole for this frame alone, where a scaled image or an indexed copy could not be
    // blended; nothing when it would pass the bound.
    ScaledCopy madeWhole(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint);
    // Bytes of pixels held by scaled copies, and the most they may hold.
    std::size_t scaledBytes() const { return variantBytes_; }
    std::size_t scaledBound() const { return variantBound_; }
    std::int64_t copiesMade() const { return copiesMade_; }
    void setScaledBound(std::size_t bytes);
    // The scene shows the picture in this render, drawn again or not (a kept frame may hold it as it was).
    // The copies of a picture the scene has not shown for a while go at the end of a render.
    void shown(std::uint64_t id) { shown_[id] = render_; }
    // The pictures `ids` are now kept drawn in a backdrop and drawn by nothing above it: their decoded
    // pixels and their copies go at once, not a second later as an idle picture's, so that the backdrop made
    // of them never stands beside them (a title's scenery, 9 MB at the 2x window, under a screen opening
    // over it); what is small stays. One that came back soon after it went is not given back again: it
    // serves a scene that changes now and then; nor are pixels asked for ahead and not drawn since, which
    // a screen is about to show.
    void keptInBackdrop(const std::vector<std::uint64_t>& ids);
    // A frame is about to draw: what the last drawing frame made for itself alone may serve again. A render
    // that draws nothing (the picture unchanged) is no frame here.
    void newFrame();

    // Ends a drawn frame: images whose pixels no draw used lately are idle, and the least recently used of
    // them give their pixels back until the idle ones hold no more than the bound. True when a draw of this
    // frame went without its pixels because they could not be decoded.
    bool endFrame();
    // Bytes of decoded pixels held, those of them that were idle when the last frame ended, and the most the
    // idle ones may hold; how many times pixels were decoded (at load and on demand).
    std::size_t pixelBytes() const { return heldBytes_; }
    std::size_t idlePixelBytes() const { return idleBytes_; }
    std::size_t idlePixelBound() const { return idleBound_; }
    void setIdlePixelBound(std::size_t bytes) { idleBound_ = bytes; }
    std::int64_t decodeCount() const { return decodes_; }

  private:
    // Decoded pixels, ARGB8888 when the cache keeps pixels. A picture the image library hands over in the
    // other byte order is turned where it lies: `surface` is then a view of `storage`'s memory.
    struct Pixels {
        SdlPtr<SDL_Surface> surface, storage;
    };
    // Decoded pixels moved into the software renderer's streaming texture, the one copy still: `view` shows
    // the texture's own pixels, which stay where they are (locking it only hands out their address).
    struct InTexture {
        SdlPtr<SDL_Texture> texture;
        SdlPtr<SDL_Surface> view;
    };
    // Nothing (the pixels left where they are) when no such texture can be made. Textures belong to the
    // renderer's thread.
    InTexture intoTexture(const SDL_Surface* decoded) const;
    // A copy made of pixels alone, on any thread (defined with the copies).
    struct MadeCopy;
    // A file read into memory and decoded; only pixel work, so it may run on any thread.
    struct Decoded {
        Pixels pixels;
        InTexture inTexture;             // made on the renderer's thread while it had nothing else to do
        std::vector<std::uint8_t> file;  // kept pixels only: what was read, until the entry is made
        std::string type;                // the file's extension
        bool opaque = false;             // kept pixels only: every one has alpha 255
        std::string error;               // why there is no surface
        int width = 0, height = 0;       // the pixels' size, given back or not
        // Asked for: the whole picture's copy, made in place of keeping its pixels.
        std::unique_ptr<MadeCopy> copy;
    };
    // With a copy size, the whole picture is made into that copy and its pixels given back.
    Decoded decode(const std::filesystem::path& file, int copyW = 0, int copyH = 0) const;
    // The pixels of a file in memory; no surface (and SDL's error) when they cannot be decoded.
    Pixels decodeBytes(const std::vector<std::uint8_t>& file, const std::string& type) const;
    // The same read from `in`, which it closes.
    Pixels decodeFrom(SDL_RWops* in, const std::string& type) const;
    // An entry's pixels decoded again, from its kept file or its source read anew; no surface (and SDL's
    // error) when they cannot be had or are no longer of the size loaded.
    Pixels decodeAgain(const TextureEntry& entry) const;
    std::filesystem::path fileOf(const std::string& path, Folder folder) const;
    // Makes the texture of a decoded file and caches it; nothing (logged) when it could not be read.
    std::shared_ptr<const TextureEntry> adopt(const std::string& path, Folder folder, Decoded decoded);
    // Files being decoded on worker threads (defined with the cache's code).
    struct Batch;
    std::unique_ptr<Batch> startBatch(std::vector<std::pair<int, std::string>> keys,
                                      const WholeCopies& copies);
    // Waits until every slot `wanted` of a batch is decoded, moving the pixels of those decoded meanwhile
    // into their textures.
    void await(Batch& batch, const std::vector<std::size_t>& wanted);
    // The slot of the batch decoding ahead that holds a file not taken yet, if any.
    std::optional<std::size_t> aheadSlot(const std::pair<int, std::string>& key) const;
    std::unique_ptr<Batch> ahead_;
    std::map<std::pair<int, std::string>, std::size_t> aheadSlots_;
    void prepare(SDL_Texture* texture) const;

    SDL_Renderer* renderer_;
    std::filesystem::path resources_, documents_;
    bool antialias_, keepPixels_;
    std::uint64_t nextId_ = 1;
    mutable std::uint64_t textureSerial_ = 0;
    std::map<std::pair<int, std::string>, std::shared_ptr<const TextureEntry>> entries_;
    std::deque<std::uint64_t> moveAhead_;  // large pictures decoded ahead, to move into their textures

    // Decoded pixels by image id, most recently used first in `heldLru_`.
    struct Held {
        // The pixels as decoded, until a draw needs them as a texture (an image drawn at its own size):
        // they then move into the software renderer's streaming texture, the one copy still, which
        // `inTexture` is a view of. Scaled copies read pixels() wherever they lie. When no such texture can
        // be made, `texture` is made from the decoded surface.
        SdlPtr<SDL_Texture> texture;
        SdlPtr<SDL_Surface> inTexture;  // the view of the texture's pixels, once they moved there
        Pixels decoded;
        SDL_Surface* pixels() const { return inTexture ? inTexture.get() : decoded.surface.get(); }
        std::size_t bytes = 0;
        std::uint64_t used = 0;  // the last render that used them
        // The last render whose draws used them, when that was their last use; 0 while they wait for a
        // draw (decoded at load or ahead of a screen).
        std::uint64_t drawn = 0;
        std::uint64_t readLater = 0;  // the last render handed a scaled image that reads them as it blends
        std::list<std::uint64_t>::iterator use;
    };
    std::map<std::uint64_t, Held> held_;
    std::list<std::uint64_t> heldLru_;
    // The pixels of an entry, decoded on demand and counted as used by this frame's draws; nothing when they
    // cannot be decoded (logged once per image, and not tried again in this frame).
    // `ahead`: for the draws of a screen to come (a prefetch), which asks for pixels on purpose, not because
    // they went too soon.
    Held* hold(const TextureEntry& entry, bool ahead = false);
    // Holds freshly decoded pixels, counted as used by this frame: in their texture when one was made.
    Held* keep(const TextureEntry& entry, Pixels decoded, InTexture inTexture = {});
    // Decoded pixels moved into a texture this frame while a scaled image drawn from them earlier in the
    // frame may still read them: they go when it ends.
    std::vector<Pixels> moved_;
    void dropHeld(std::map<std::uint64_t, Held>::iterator it);
    // Renders are numbered from 1, whether they draw anything or not (an unchanged picture is a render
    // that uses no pixels); pixels decoded between two renders count as used by the coming one.
    std::uint64_t render_ = 1;
    std::size_t heldBytes_ = 0, idleBytes_ = 0;
    // Pixels drawn within the last 60 renders (a second at 60 frames a second) are in use, never idle: a
    // layer that something passes over now and then keeps them. Start-up's pictures, decoded at load, stay as
    // long. But a picture shown only through copies it made earlier is idle at once: its pixels serve only
    // copies not made yet, as a picture that is gone serves the copies of its return (the start-up's
    // pictures, all drawn by the first frame and most through tiny copies, would otherwise stay decoded for
    // a second).
    static constexpr std::uint64_t kRecentFrames = 60;
    // Pictures given back at once that a draw wanted again within that second (a title that changes its size
    // every few frames, bats zooming): they are decoded for each new size, so they keep their pixels by the
    // rule of use alone from then on. The render each picture was last given back at once.
    std::map<std::uint64_t, std::uint64_t> givenBackEarly_;
    std::set<std::uint64_t> cameBack_;
    // Idle pixels are kept up to a megabyte: the pieces and effects a level last drew from (a few dozen
    // small pictures) survive a short absence and make their new copies without decoding, while the rest,
    // most of what the start-up's pictures decode to, go back. A large picture left behind is decoded again
    // on its return, as a prefetch or the draw wants it. That is at the 2x window; a smaller one sets less.
    std::size_t idleBound_ = 1u << 20;
    std::int64_t decodes_ = 0;
    std::set<std::uint64_t> failedThisFrame_, loggedFailures_;

    // Scaled copies by image id and (source rectangle, size, tint), most recently used first in `lru_`.
    using VariantKey = std::pair<std::uint64_t, std::array<int, 7>>;
    struct Variant {
        SdlPtr<SDL_Texture> texture;  // none when indexed
        // Indexed: the kept rows' indices and the colours they index.
        std::vector<std::uint8_t> indices;
        std::vector<std::uint32_t> colours;
        int w = 0, h = 0, top = 0, rows = 0;
        std::size_t bytes = 0;
        bool opaque = false;
        std::uint64_t frame = 0;  // the last frame that drew it
        std::uint64_t made = 0;   // the frame that made it
        std::list<VariantKey>::iterator use;
        ScaledCopy copy() const;
    };
    static VariantKey variantKey(std::uint64_t id, const SDL_Rect& src, int w, int h, int rgb) {
        return VariantKey{id, {src.x, src.y, src.w, src.h, w, h, rgb}};
    }
    // Frees room for a copy of `need` bytes from the least recently used copies that this frame has not
    // drawn; false when there is not enough of it.
    bool makeRoom(std::size_t need);
    // Keeps a copy made, as drawn by this frame.
    ScaledCopy remember(const VariantKey& key, Variant v);
    struct MadeCopy {
        int w = 0, h = 0;
        std::optional<Variant> indexed;
        bool notIndexed = false;     // wholly opaque or of too many colours: kept as pixels
        SdlPtr<SDL_Surface> pixels;  // when not indexed, for a texture to take on the renderer's thread
        bool opaque = false;
    };
    // The copy of the whole of `pixels` at w x h, untinted, as variant() makes it for a frame that blends it
    // as read: indexed where it can be, else whole; nothing when it cannot be made.
    std::unique_ptr<MadeCopy> wholeCopy(SDL_Surface* pixels, int w, int h) const;
    // Keeps the copy of an entry made elsewhere; false when it could not be kept.
    bool keepCopy(const TextureEntry& entry, MadeCopy made);
    // Makes the copy of a loaded entry from the pixels it holds and gives them back.
    void copyInstead(const TextureEntry& entry, int w, int h);
    std::map<VariantKey, Variant> variants_;
    std::unordered_map<std::uint64_t, std::uint64_t> shown_;  // by image id, the last render that showed it
    std::list<VariantKey> lru_;
    std::size_t variantBytes_ = 0, variantBound_ = 64u << 20;
    std::uint64_t frame_ = 0;
    std::int64_t copiesMade_ = 0;
    // Copies with no room in the bound, or of a picture changing size, are made into scratch textures that
    // serve again once the frame that drew them has been shown.
    struct Scratch {
        SdlPtr<SDL_Texture> texture;
        int w = 0, h = 0;
        std::uint64_t used = 0;
    };
    static constexpr std::uint64_t kScratchFrames = 60;
    std::vector<Scratch> scratchFree_, scratchUsed_;
    // The last copy asked for and not found of each picture part and tint, whatever its size: a new size a
    // frame later means the picture is changing size. A picture that changed size kPulseChanges times
    // within kPulseFrames frames, not all in frame after frame (a logo pulsing a few times a second), is
    // pulsing: each new size of it is drawn as read, and a size it is drawn at again is kept, while the
    // copies kept of its passing sizes hold no more than a 16th of the bound (the oldest go first, the
    // newest stays). The copies it kept of the sizes that showed it pulsing go.
    using FamilyKey = std::pair<std::uint64_t, std::array<int, 5>>;
    static constexpr std::size_t kPulseChanges = 3;
    static constexpr std::uint64_t kPulseFrames = 60;
    static constexpr std::size_t kPulseShare = 16;
    struct Family {
        std::uint64_t made = 0;
        int w = 0, h = 0;
        std::array<std::uint64_t, kPulseChanges> changes{};  // the frames of its last changes of size
        std::size_t nextChange = 0;
        bool pulsing = false;
        std::vector<std::pair<int, int>> held;  // the sizes of the copies kept while pulsing, newest first
    };
    std::map<FamilyKey, Family> families_;
    // Scales the part `src` of an entry's pixels into the top left w x h of a streaming texture and applies
    // the tint; whether every pixel is opaque, nothing when it could not be done.
    std::optional<bool> fill(const TextureEntry& entry, const SDL_Rect& src, SDL_Texture* texture, int w,
                             int h, SDL_Color tint);
    // The same into a surface of the copy's size, from pixels alone.
    std::optional<bool> stretch(SDL_Surface* pixels, const SDL_Rect& src, SDL_Surface* into,
                                SDL_Color tint) const;
    SdlPtr<SDL_Texture> copyTexture(int w, int h) const;
    ScaledCopy scratchCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint);
    // The copy as a scaled image of the entry's pixels; nothing when they cannot be had.
    ScaledCopy scaledImage(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint);
    // The copy indexed, worked out a row at a time; nothing when its pixels cannot be had, it is wholly
    // opaque, or it has more colours than an index holds (after which that picture is not tried again).
    std::optional<Variant> indexedCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h,
                                       SDL_Color tint);
    // The same from pixels alone; `indexable` false when the copy is wholly opaque or has too many colours.
    std::optional<Variant> indexedFrom(const SDL_Surface* pixels, const SDL_Rect& src, int w, int h,
                                       SDL_Color tint, bool& indexable) const;
    // Pictures whose copies turned out wholly opaque or of too many colours to index, by image id.
    std::set<std::uint64_t> notIndexed_;
    void dropVariant(std::map<VariantKey, Variant>::iterator it);
    // The copy to drop to make room: the least recently used that this frame has not drawn, sparing copies
    // of no more than a 16 by 16 pixel square unless nothing else is left; none when the only others were
    // drawn by this frame.
    std::map<VariantKey, Variant>::iterator oldestVariant();
    static constexpr std::size_t kTinyCopyBytes = 16 * 16 * 4;
    // What a backdrop takes at once: the pixels and copies of a quarter megabyte and more (scenery, a
    // screen's panel). A level's pieces and the start-up's tiny preload are drawn again too often to be
    // worth decoding again, and free next to nothing.
    static constexpr std::size_t kKeptInBackdropBytes = 256 * 256 * 4;
};

// Face names to TrueType files (fonts/faces.json in the resources), and open fonts by (file, pixel size).
class FontRegistry {
  public:
    explicit FontRegistry(const std::filesystem::path& resources);

    // The file a face stands for: its faces.json entry, else the name taken as a path (resources first).
    std::filesystem::path resolve(const std::string& face) const;
    const std::filesystem::path& defaultFile() const { return defaultFile_; }

    // The face at a pixel size. A face that cannot be loaded falls back to the default face, logged once per
    // face; nothing only when the default face cannot be loaded either.
    TTF_Font* open(const std::string& face, int pixelSize);

  private:
    TTF_Font* openFile(const std::filesystem::path& file, int pixelSize);

    std::filesystem::path resources_, fontsDir_, defaultFile_;
    std::map<std::string, std::filesystem::path> faces_;
    std::map<std::pair<std::string, int>, SdlPtr<TTF_Font>> open_;
    std::set<std::string> failedFiles_, loggedFaces_;
};

}  // namespace engine::detail
