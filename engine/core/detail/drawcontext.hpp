// What a draw pass carries down the display tree: where it draws, the triangles it batches into few calls,
// and (in a signing pass, which draws nothing) a digest of what each leaf would draw. Internal to the core.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/detail/resources.hpp"
#include "engine/core/detail/softcopy.hpp"
#include "engine/core/display.hpp"
#include "engine/core/geometry.hpp"

namespace engine::detail {

class Core;

// The kept frame a software pass draws into, for the copies the engine blends there itself: SDL's generic
// blend costs several times more a pixel than the same sums worked out once a copy.
struct SoftFrame {
    // Where the frame is the output itself, its pixels, blended in place; else the texture holding it.
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    SDL_Texture* texture = nullptr;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // ARGB8888 or RGB888
    FrameInfo info;
    SoftCopy copier;
    std::vector<std::uint32_t> window;  // the texture's pixels a copy changes, read out and written back
};

// Everything a draw pass needs, batching consecutive triangles that share a texture into one call.
struct DrawContext {
    SDL_Renderer* renderer = nullptr;
    class Core* core = nullptr;
    double scale = 1;  // output pixels per content point
    // The software renderer fills rotated triangles pixel by pixel over their whole bounding box; its rotated
    // copy is several times faster, so textured quads go that way there when the transform allows.
    bool preferCopies = false;
    // Set where the pass draws into the kept software frame.
    SoftFrame* soft = nullptr;

    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // Leaves (the objects that are not groups) are numbered in drawing order. A signing pass draws nothing:
    // each leaf leaves in `signs` a digest of every call it would make and in `boxes` the content area those
    // calls cover, so that two frames can be told apart without comparing pixels.
    std::size_t leaf = 0;
    bool signing = false;
    std::uint64_t digest = 0;
    Bounds box = Bounds::none();
    std::vector<std::uint64_t> signs;
    std::vector<Bounds> boxes;
    // The pictures the signing pass found, each with the leaf that draws it.
    std::vector<std::pair<std::size_t, std::uint64_t>> pictures;
    void cover(const Bounds& b) { box = box.united(b); }
    // A draw pass with `cull` set draws only the leaves whose box (from the signing pass) meets it; of all
    // leaves, a pass draws those numbered from `fromLeaf` up to, not including, `toLeaf`.
    const std::vector<Bounds>* leafBoxes = nullptr;
    std::optional<Bounds> cull;
    std::size_t fromLeaf = 0, toLeaf = SIZE_MAX;
    void mix(std::uint64_t v) {
        std::uint64_t z = (digest ^ v) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        digest = z ^ (z >> 31);
    }
    void mix(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
    void mix(const Affine& m);
    void mix(SDL_Color c) { mix(std::uint64_t{c.r} << 24 | std::uint64_t{c.g} << 16 | c.b << 8 | c.a); }
    void mix(SDL_Texture* tex);

    // Starts triangles with a texture (or none) and a blend mode; returns the index the next vertex will
    // get.
    int use(SDL_Texture* tex, SDL_BlendMode mode = SDL_BLENDMODE_BLEND);
    void vertex(Point content, SDL_Color color, SDL_FPoint uv = {0, 0}) {
        if (signing) {
            mix(content.x), mix(content.y), mix(color), mix(double{uv.x}), mix(double{uv.y});
            cover(Bounds{content.x, content.y, content.x, content.y});
            return;
        }
        vertices.push_back(
            SDL_Vertex{{static_cast<float>(content.x), static_cast<float>(content.y)}, color, uv});
    }
    void triangle(int a, int b, int c) {
        if (signing) {
            mix(static_cast<std::uint64_t>(a) << 42 ^ static_cast<std::uint64_t>(b) << 21 ^
                static_cast<std::uint64_t>(c));
            return;
        }
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // A textured quad covering `local` (object coordinates) with texture coordinates u0..u1, v0..v1.
    void quad(SDL_Texture* tex, const Affine& world, const Bounds& local, SDL_FRect uv, SDL_Color color,
              SDL_BlendMode mode = SDL_BLENDMODE_BLEND);
    // The same for the whole of a raster whose pixels never change once made (a text's), blended normally:
    // where the kept software frame takes it, its turn is worked out once for all the copies of it that a
    // frame asks at one size and angle (an embossed text's layers, the areas redrawn).
    void raster(SDL_Texture* tex, const Affine& world, const Bounds& local, SDL_Color color);
    // The same for an image from the cache, which may have a ready scaled and tinted copy.
    void image(const TextureEntry& entry, const Affine& world, const Bounds& local, SDL_FRect uv,
               SDL_Color color, BlendMode mode);
    void flush();
};

SDL_Color toSdl(Color c, double alpha);
SDL_BlendMode toSdl(BlendMode mode);

}  // namespace engine::detail
