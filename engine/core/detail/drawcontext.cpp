#include "engine/core/detail/drawcontext.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/detail/core.hpp"

namespace engine::detail {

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
              const Affine& world, const Bounds& local, const CopyPlacement& p, std::uint64_t still = 0) {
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
    request.still = still;
    if (!SoftCopy::handles(request)) return false;
    const ImageView image{static_cast<const std::uint32_t*>(memory), tw, th, pitch / 4};
    return softBlend(soft, renderer, soft.copier.prepare(image, request, soft.info));
}

// An image the copier reads as it blends (scaled from its picture, or indexed), drawn whole into the kept
// software frame.
template <class Image>
bool softCopyWhole(SoftFrame& soft, SDL_Renderer* renderer, const Image& image, Uint8 alpha,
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

// A scaled image drawn into the kept software frame as softCopy() draws a copy of it made whole.
bool softCopy(SoftFrame& soft, SDL_Renderer* renderer, const ScaledImage& image, Uint8 alpha,
              SDL_BlendMode mode, const Affine& world, const Bounds& local, const CopyPlacement& p) {
    return softCopyWhole(soft, renderer, image, alpha, mode, world, local, p);
}

// An indexed copy drawn into the kept software frame as softCopy() draws the copy it indexes.
bool softCopy(SoftFrame& soft, SDL_Renderer* renderer, const IndexedImage& image, Uint8 alpha,
              SDL_BlendMode mode, const Affine& world, const Bounds& local, const CopyPlacement& p) {
    return softCopyWhole(soft, renderer, image, alpha, mode, world, local, p);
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

void DrawContext::raster(SDL_Texture* tex, const Affine& world, const Bounds& local, SDL_Color color) {
    if (!signing && preferCopies && soft && tex && color.a != 0) {
        if (const auto placement = copyPlacement(world)) {
            flush();
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            const auto serial =
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(tex)));
            int tw = 0, th = 0;
            SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
            const SDL_Rect src{0, 0, tw, th};
            if (softCopy(*soft, renderer, tex, &src, world, local, *placement, serial)) return;
        }
    }
    quad(tex, world, local, SDL_FRect{0, 0, 1, 1}, color);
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
        pictures.emplace_back(leaf - 1, entry.id);
        // Under a kept backdrop it is shown, but never drawn again while the backdrop stands.
        if (leaf > core->composer.backdrop.leaves) core->textures->shown(entry.id);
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
            ScaledCopy ready = core->scaledCopy(entry, src, w, h, tint, soft != nullptr);
            if (ready.scaled) {
                flush();
                if (softCopy(*soft, renderer, *ready.scaled, color.a, toSdl(mode), world, local, *placement))
                    return;
                ready = core->textures->madeWhole(entry, src, w, h, tint);
            } else if (ready.indexed) {
                flush();
                if (softCopy(*soft, renderer, *ready.indexed, color.a, toSdl(mode), world, local, *placement))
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

}  // namespace engine::detail
