// RAII owners of the SDL resources the core uses, and the texture cache and font registry behind images and
// texts. Internal to the engine core.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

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
    // Software rendering keeps the decoded pixels: frames draw copies of parts of them already scaled to the
    // size they are drawn at and multiplied by a tint, so that a frame only rotates and blends, and draw the
    // image's own texture where it is shown at its own size. `pixels` is a view of that texture's pixels,
    // the image's one full copy. Other renderers have only the texture.
    SdlPtr<SDL_Surface> pixels;
    mutable SdlPtr<SDL_Texture> texture;
    bool opaque = false;  // every pixel has alpha 255
};

// A scaled copy made for one draw: its texture, and whether every pixel of it is opaque.
struct ScaledCopy {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    bool whole = false;    // the image's own texture: draw the part asked for from it
    bool partial = false;  // a scratch texture larger than the copy: draw `part` of it
    SDL_Rect part{};
};

// Image textures by (folder, path), shared by every object that shows them and kept for the engine's life.
class TextureCache {
  public:
    TextureCache(SDL_Renderer* renderer, std::filesystem::path resources, std::filesystem::path documents,
                 bool antialias, bool keepPixels)
        : renderer_(renderer),
          resources_(std::move(resources)),
          documents_(std::move(documents)),
          antialias_(antialias),
          keepPixels_(keepPixels) {}

    // The texture, loading it on first use; nothing (and one log line naming the path) when it cannot be
    // read.
    std::shared_ptr<const TextureEntry> get(const std::string& path, Folder folder);
    // Loads every path not cached yet as get() would, decoding the files on worker threads and making the
    // textures on this thread in the order given (each failure logged in that order). False when any could
    // not be read.
    bool preload(std::span<const std::string> paths, Folder folder);
    // Drops a cached texture so the next use reads the file again; objects showing it keep what they have.
    void forget(const std::string& path, Folder folder);
    // Bytes held by the cached images (their one pixel copy each) and their scaled copies, at four bytes a
    // pixel.
    std::size_t textureBytes() const;
    // Makes a texture from a surface the caller drew (text rasters), filtered like images.
    SdlPtr<SDL_Texture> fromSurface(SDL_Surface* surface) const;
    // The texture of a whole image, made from its pixels on first use where the cache keeps pixels; nothing
    // when it cannot be made.
    SDL_Texture* texture(const TextureEntry& entry) const;
    // The part `src` of an entry's pixels scaled to w x h pixels and multiplied by `tint`'s colour, made on
    // first use; nothing when the entry kept no pixels or the copy alone would pass the bound. The least
    // recently used copies are dropped so that all of them together never hold more than the bound in bytes.
    ScaledCopy variant(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint);
    // Bytes of pixels held by scaled copies, and the most they may hold.
    std::size_t scaledBytes() const { return variantBytes_; }
    std::size_t scaledBound() const { return variantBound_; }
    std::int64_t copiesMade() const { return copiesMade_; }
    void setScaledBound(std::size_t bytes);
    // A frame is about to draw: what the last drawing frame made for itself alone may serve again. A render
    // that draws nothing (the picture unchanged) is no frame here.
    void newFrame();

  private:
    // A file read into memory; only pixel work, so it may run on any thread.
    struct Decoded {
        SdlPtr<SDL_Surface> surface;  // ARGB8888 when the cache keeps pixels
        bool opaque = false;          // kept pixels only: every one has alpha 255
        std::string error;            // why there is no surface
    };
    // The texture of a kept image, holding the one copy of its pixels, and `entry.pixels` made a view of
    // them; false when no such texture could be made.
    bool holdPixels(TextureEntry& entry, SDL_Surface* decoded) const;
    void prepare(SDL_Texture* texture) const;
    Decoded decode(const std::filesystem::path& file) const;
    std::filesystem::path fileOf(const std::string& path, Folder folder) const;
    // Makes the texture of a decoded file and caches it; nothing (logged) when it could not be read.
    std::shared_ptr<const TextureEntry> adopt(const std::string& path, Folder folder, Decoded decoded);

    SDL_Renderer* renderer_;
    std::filesystem::path resources_, documents_;
    bool antialias_, keepPixels_;
    std::uint64_t nextId_ = 1;
    mutable std::uint64_t textureSerial_ = 0;
    std::map<std::pair<int, std::string>, std::shared_ptr<const TextureEntry>> entries_;

    // Scaled copies by image id and (source rectangle, size, tint), most recently used first in `lru_`.
    using VariantKey = std::pair<std::uint64_t, std::array<int, 7>>;
    struct Variant {
        SdlPtr<SDL_Texture> texture;
        std::size_t bytes = 0;
        bool opaque = false;
        std::uint64_t frame = 0;  // the last frame that drew it
        std::list<VariantKey>::iterator use;
    };
    std::map<VariantKey, Variant> variants_;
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
    // The last copy made of each picture part and tint, whatever its size: a new size a frame later means
    // the picture is changing size.
    using FamilyKey = std::pair<std::uint64_t, std::array<int, 5>>;
    struct Family {
        std::uint64_t made = 0;
        int w = 0, h = 0;
    };
    std::map<FamilyKey, Family> families_;
    // Scales the part `src` of an entry's pixels into the top left w x h of a streaming texture and applies
    // the tint; whether every pixel is opaque, nothing when it could not be done.
    std::optional<bool> fill(const TextureEntry& entry, const SDL_Rect& src, SDL_Texture* texture, int w,
                             int h, SDL_Color tint);
    SdlPtr<SDL_Texture> copyTexture(int w, int h) const;
    ScaledCopy scratchCopy(const TextureEntry& entry, const SDL_Rect& src, int w, int h, SDL_Color tint);
    void dropVariant(std::map<VariantKey, Variant>::iterator it);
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
