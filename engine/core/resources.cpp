#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/detail/resources.hpp"
#include "engine/core/log.hpp"

namespace engine::detail {

namespace {
constexpr const char* kSystemDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::shared_ptr<const TextureEntry> TextureCache::get(const std::string& path, Folder folder) {
    const auto key = std::make_pair(static_cast<int>(folder), path);
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;

    const std::filesystem::path file = (folder == Folder::Documents ? documents_ : resources_) / path;
    SdlPtr<SDL_Surface> surface(IMG_Load(file.c_str()));
    if (!surface) {
        logLine("image: cannot load " + path + " (" + IMG_GetError() + ")");
        return nullptr;
    }
    auto entry = std::make_shared<TextureEntry>();
    entry->texture = fromSurface(surface.get());
    if (!entry->texture) {
        logLine("image: cannot make a texture of " + path + " (" + SDL_GetError() + ")");
        return nullptr;
    }
    entry->width = surface->w;
    entry->height = surface->h;
    if (keepPixels_)
        entry->pixels.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    entries_.emplace(key, entry);
    return entry;
}

SdlPtr<SDL_Texture> TextureCache::fromSurface(SDL_Surface* surface) const {
    SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer_, surface));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture.get(), antialias_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return texture;
}

SDL_Texture* TextureCache::variant(const TextureEntry& entry, const SDL_Rect& src, int w, int h,
                                   SDL_Color tint) {
    if (!entry.pixels || w <= 0 || h <= 0) return nullptr;
    const std::array<int, 7> key{src.x, src.y, src.w, src.h, w, h, tint.r << 16 | tint.g << 8 | tint.b};
    auto& variants = entry.variants;
    if (auto it = variants.find(key); it != variants.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture.get();
    }
    // Enough for every frame of a few sprite sheets in a few tints; a scale animation churns through sizes.
    constexpr std::size_t kMaxVariants = 48;
    if (variants.size() >= kMaxVariants) {
        auto oldest = std::min_element(variants.begin(), variants.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        variants.erase(oldest);
    }
    SdlPtr<SDL_Surface> scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!scaled) return nullptr;
    SDL_Rect from = src;
    SDL_SetSurfaceBlendMode(entry.pixels.get(), SDL_BLENDMODE_NONE);
    const int stretched = antialias_ ? SDL_SoftStretchLinear(entry.pixels.get(), &from, scaled.get(), nullptr)
                                     : SDL_SoftStretch(entry.pixels.get(), &from, scaled.get(), nullptr);
    if (stretched != 0) return nullptr;
    if (tint.r != 255 || tint.g != 255 || tint.b != 255) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(scaled->pixels) + y * scaled->pitch);
            for (int x = 0; x < w; ++x) {
                const Uint32 p = row[x];
                const Uint32 r = ((p >> 16) & 0xFF) * tint.r / 255, g = ((p >> 8) & 0xFF) * tint.g / 255,
                             b = (p & 0xFF) * tint.b / 255;
                row[x] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
            }
        }
    }
    TextureEntry::Variant v;
    v.texture = fromSurface(scaled.get());
    v.lastUse = ++uses_;
    if (!v.texture) return nullptr;
    // Already filtered down to the size it is drawn at, it only needs turning: SDL's smooth rotation would
    // cost more than the rest of the frame together.
    SDL_SetTextureScaleMode(v.texture.get(), SDL_ScaleModeNearest);
    return variants.emplace(key, std::move(v)).first->second.texture.get();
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
