// The engine's own copies into the kept software frame against SDL's software renderer doing the same copy:
// every pixel must come out identical, over turns, scales, sub-pixel places, parts of sheets, clips, tints,
// alphas, both blends and both frame formats.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/detail/softcopy.hpp"

namespace {

using engine::detail::CopyRequest;
using engine::detail::FrameInfo;
using engine::detail::ImageView;
using engine::detail::IndexedImage;
using engine::detail::ScaledImage;
using engine::detail::SoftCopy;

// Pixels that differ from their neighbours in every channel, alpha 0 and 255 among them.
std::uint32_t noise(std::uint32_t seed, int x, int y) {
    std::uint32_t v =
        seed ^ static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    v ^= v >> 15, v *= 0x2C1B3C6Du, v ^= v >> 12, v *= 0x297A2D39u, v ^= v >> 15;
    const std::uint32_t a = v >> 24;
    // A quarter fully transparent, a quarter opaque, the rest between.
    const std::uint32_t alpha = a < 64 ? 0 : a < 128 ? 255 : a;
    return alpha << 24 | (v & 0xFFFFFF);
}

std::vector<std::uint32_t> image(int w, int h, std::uint32_t seed) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<std::size_t>(y) * w + x] = noise(seed, x, y);
    return p;
}

// Noise whose alpha comes in runs along the rows, as a cloud layer's does: runs of 1 to 12 pixels fully
// transparent, opaque, or between, so that groups of pixels blended together are all one kind or mixed.
std::vector<std::uint32_t> runs(int w, int h, std::uint32_t seed) {
    std::vector<std::uint32_t> p = image(w, h, seed);
    int left = 0;
    std::uint32_t kind = 0;
    for (std::size_t i = 0; i < p.size(); ++i, --left) {
        if (left == 0) {
            const std::uint32_t v = noise(seed + 1, static_cast<int>(i), 0);
            left = 1 + static_cast<int>(v % 12);
            kind = v >> 8 & 3;
        }
        const std::uint32_t between = 1 + (p[i] >> 24) % 254;
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : between;
        p[i] = alpha << 24 | (p[i] & 0xFFFFFF);
    }
    return p;
}

constexpr int kFrameW = 96, kFrameH = 80;

// One frame format drawn by SDL: a surface with its software renderer.
struct SdlFrame {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    explicit SdlFrame(Uint32 format)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, format)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~SdlFrame() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    }
};

struct Shape {
    const char* name;
    int imageW, imageH;
    SDL_Rect part;  // of the image
    SDL_FRect dst;
    bool turned;
    double degrees;
    SDL_FPoint centre;
};

struct Look {
    SDL_Color mod;
    SDL_BlendMode blend;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
};

// Draws one copy of `pixels` both ways over the frames as they are: SDL's into `frame`, the copier's into
// `ours` (kFrameW wide); "" when it drew, else why not. The copier may be one that drew before, as the
// engine's does.
std::string drawBoth(SdlFrame& frame, std::vector<std::uint32_t>& ours,
                     const std::vector<std::uint32_t>& pixels, const Shape& shape, const Look& look,
                     float scale, const SDL_Rect& clip, SoftCopy& copier, std::uint64_t still = 0) {
    const bool alpha = frame.surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* texture = SDL_CreateTexture(frame.renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, shape.imageW, shape.imageH);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), shape.imageW * 4);
    SDL_SetTextureColorMod(texture, look.mod.r, look.mod.g, look.mod.b);
    SDL_SetTextureAlphaMod(texture, look.mod.a);
    SDL_SetTextureBlendMode(texture, look.blend);
    SDL_SetTextureScaleMode(texture, look.scaleMode);
    SDL_RenderSetScale(frame.renderer, scale, scale);
    SDL_RenderSetClipRect(frame.renderer, &clip);
    if (shape.turned)
        SDL_RenderCopyExF(frame.renderer, texture, &shape.part, &shape.dst, shape.degrees, &shape.centre,
                          SDL_FLIP_NONE);
    else
        SDL_RenderCopyF(frame.renderer, texture, &shape.part, &shape.dst);
    SDL_RenderFlush(frame.renderer);
    SDL_DestroyTexture(texture);

    CopyRequest request;
    request.src = shape.part;
    request.dst = shape.dst;
    request.turned = shape.turned;
    request.degrees = shape.degrees;
    request.centre = shape.centre;
    request.scaleX = request.scaleY = scale;
    request.mod = look.mod;
    request.blend = look.blend;
    request.scaleMode = look.scaleMode;
    request.still = still;
    if (!SoftCopy::handles(request)) return "not handled";
    FrameInfo info;
    info.w = kFrameW, info.h = kFrameH, info.alpha = alpha;
    // The clip as the renderer works it out in pixels.
    info.clip = {static_cast<int>(clip.x * scale), static_cast<int>(clip.y * scale),
                 static_cast<int>(clip.w * scale), static_cast<int>(clip.h * scale)};
    const std::optional<SDL_Rect> prepared =
        copier.prepare(ImageView{pixels.data(), shape.imageW, shape.imageH, shape.imageW}, request, info);
    if (!prepared) return "left to SDL";
    const SDL_Rect area = *prepared;
    // The engine reads the frame out a band of rows at a time, blends the band, and writes it back.
    constexpr int kBand = 5;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(std::max(area.w, 0)) * kBand);
    for (int first = 0; first < area.h && area.w > 0; first += kBand) {
        const int rows = std::min(kBand, area.h - first);
        for (int y = 0; y < rows; ++y)
            std::copy_n(&ours[static_cast<std::size_t>(area.y + first + y) * kFrameW + area.x], area.w,
                        &window[static_cast<std::size_t>(y) * area.w]);
        copier.blend(window.data(), area.w, first, rows);
        for (int y = 0; y < rows; ++y)
            std::copy_n(&window[static_cast<std::size_t>(y) * area.w], area.w,
                        &ours[static_cast<std::size_t>(area.y + first + y) * kFrameW + area.x]);
    }
    return "";
}

// The first pixel where the two frames differ, if any; "drew nothing" where neither left the background.
std::string difference(const SdlFrame& frame, const std::vector<std::uint32_t>& ours,
                       const std::vector<std::uint32_t>& background) {
    int changed = 0;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            const std::uint32_t sdl = frame.row(y)[x], mine = ours[static_cast<std::size_t>(y) * kFrameW + x];
            changed += sdl != background[static_cast<std::size_t>(y) * kFrameW + x];
            if (sdl != mine) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d: SDL %08X, ours %08X", x, y, sdl, mine);
                return text;
            }
        }
    // A copy that lands nowhere would pass trivially; the table is made so that each one shows.
    return changed > 0 ? "" : "drew nothing";
}

// Fills SDL's frame with `background` (kFrameW by kFrameH).
void lay(SdlFrame& frame, const std::vector<std::uint32_t>& background) {
    for (int y = 0; y < kFrameH; ++y)
        std::copy_n(&background[static_cast<std::size_t>(y) * kFrameW], kFrameW, frame.row(y));
}

// Draws one copy both ways over the same background and names the first pixel that differs, if any. The
// background's top bytes are noise in both formats: a frame without alpha is left with such bytes by SDL's
// quick blend, and reads them again in the next.
std::string compare(SdlFrame& frame, const Shape& shape, bool inRuns, const Look& look, float scale,
                    const SDL_Rect& clip) {
    const std::vector<std::uint32_t> background = image(kFrameW, kFrameH, 7);
    lay(frame, background);
    const std::vector<std::uint32_t> pixels =
        inRuns ? runs(shape.imageW, shape.imageH, 99) : image(shape.imageW, shape.imageH, 99);
    std::vector<std::uint32_t> ours = background;
    SoftCopy copier;
    const std::string drawn = drawBoth(frame, ours, pixels, shape, look, scale, clip, copier);
    return drawn.empty() ? difference(frame, ours, background) : drawn;
}

// Every shape, with its alpha drawn as is and in runs, in every look, at every renderer scale and into every
// clip, on both kinds of frame: the engine's copy must draw SDL's pixels (see compare()).
void expectEveryCopyMatchesSdl(std::span<const Shape> shapes, std::span<const Look> looks,
                               std::span<const float> scales, std::span<const SDL_Rect> clips) {
    // SDL's quick sums are known for its x86 blitter only; elsewhere those copies are left to it.
    const bool quickKnown = SDL_HasMMX() == SDL_TRUE;
    for (const Uint32 format : {Uint32{SDL_PIXELFORMAT_ARGB8888}, Uint32{SDL_PIXELFORMAT_RGB888}}) {
        SdlFrame frame(format);
        ASSERT_NE(frame.renderer, nullptr) << SDL_GetError();
        for (const Shape& shape : shapes)
            for (const bool inRuns : {false, true})
                for (const Look& look : looks)
                    for (const float scale : scales)
                        for (const SDL_Rect& clip : clips) {
                            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " " + shape.name +
                                         (inRuns ? " alpha in runs" : "") + " mod " +
                                         std::to_string(look.mod.r) + "," + std::to_string(look.mod.g) + "," +
                                         std::to_string(look.mod.b) + "," + std::to_string(look.mod.a) +
                                         (look.blend == SDL_BLENDMODE_ADD ? " add" : " blend") + " scale " +
                                         std::to_string(scale) + " clip " + std::to_string(clip.x));
                            const std::string result = compare(frame, shape, inRuns, look, scale, clip);
                            const bool plain = look.blend == SDL_BLENDMODE_BLEND && look.mod.a == 255 &&
                                               (look.mod.r & look.mod.g & look.mod.b) == 255;
                            if (plain && !quickKnown && result == "left to SDL") continue;
                            // A clipped copy may miss the area altogether; the full-frame one may not.
                            if (result == "drew nothing" && clip.w != kFrameW) continue;
                            EXPECT_EQ(result, "");
                        }
    }
}

TEST(SoftCopy, MatchesSdlPixelForPixel) {
    const Shape shapes[] = {
        // Sources twice the size drawn (as the board's pieces), turned by small and odd steps.
        {"half-size 1.5", 64, 64, {0, 0, 64, 64}, {20.3f, 14.7f, 32, 32}, true, 1.5, {16, 16}},
        {"half-size 33.3", 64, 64, {0, 0, 64, 64}, {21.6f, 10.2f, 32, 32}, true, 33.3, {16, 16}},
        {"half-size -117.25", 64, 64, {0, 0, 64, 64}, {18.5f, 12.5f, 32, 32}, true, -117.25, {16, 16}},
        // At its own size, about an off-centre point.
        {"own size 45", 24, 20, {0, 0, 24, 20}, {30.9f, 20.1f, 24, 20}, true, 45, {4, 17}},
        {"own size 359", 24, 20, {0, 0, 24, 20}, {30.2f, 20.8f, 24, 20}, true, 359, {12, 10}},
        // Exact quarter turns take SDL's straight copy.
        {"quarter 90", 24, 20, {0, 0, 24, 20}, {25.4f, 18.6f, 24, 20}, true, 90, {12, 10}},
        {"quarter 180", 24, 20, {0, 0, 24, 20}, {25.4f, 18.6f, 24, 20}, true, 180, {3, 5}},
        {"quarter -90", 24, 20, {0, 0, 24, 20}, {25.4f, 18.6f, 24, 20}, true, -90, {12, 10}},
        {"whole turn", 24, 20, {0, 0, 24, 20}, {25.4f, 18.6f, 24, 20}, true, 360, {12, 10}},
        // A frame of a sheet, cut out and stretched before turning.
        {"sheet frame turned", 64, 16, {16, 0, 16, 16}, {40.5f, 30.5f, 20, 12}, true, 12, {10, 6}},
        {"sheet frame upright", 64, 16, {16, 0, 16, 16}, {40.5f, 30.5f, 16, 16}, false, 0, {}},
        // Upright: at its own size, stretched, and stretched across the frame's edges.
        {"upright own size", 24, 20, {0, 0, 24, 20}, {10.6f, 8.3f, 24, 20}, false, 0, {}},
        {"upright stretched", 24, 20, {0, 0, 24, 20}, {10.6f, 8.3f, 37.3f, 15.2f}, false, 0, {}},
        {"upright past the edges", 24, 20, {0, 0, 24, 20}, {-6.7f, 30.2f, 40, 30}, false, 0, {}},
        // Widths that are no multiple of four, and a wide layer running off the frame's right edge.
        {"upright odd width", 37, 23, {0, 0, 37, 23}, {5.4f, 6.6f, 37, 23}, false, 0, {}},
        {"sheet part odd width", 24, 20, {3, 2, 13, 11}, {30.2f, 9.9f, 13, 11}, false, 0, {}},
        {"layer off the right edge", 90, 30, {0, 0, 90, 30}, {40.5f, 20.2f, 90, 30}, false, 0, {}},
        // Turned across the top left corner, and across the bottom right.
        {"turned past top left", 32, 32, {0, 0, 32, 32}, {-11.3f, -9.8f, 32, 32}, true, 21, {16, 16}},
        {"turned past bottom right", 32, 32, {0, 0, 32, 32}, {38.8f, 25.4f, 32, 32}, true, -64, {16, 16}},
    };
    const Look looks[] = {
        {{255, 255, 255, 230}, SDL_BLENDMODE_BLEND},  // the board's 0.9
        {{255, 128, 204, 255}, SDL_BLENDMODE_BLEND},  // tinted, opaque
        {{90, 255, 17, 3}, SDL_BLENDMODE_BLEND},      // nearly gone
        // Unmodulated, SDL blends by its generic sums only where it scales the last copy; elsewhere by its
        // own quicker ones.
        {{255, 255, 255, 255}, SDL_BLENDMODE_BLEND},
        {{255, 255, 255, 255}, SDL_BLENDMODE_ADD},
        {{200, 100, 255, 140}, SDL_BLENDMODE_ADD},
    };
    const float scales[] = {1.0f, 2.0f, 1.5f};
    // The whole frame, and areas being redrawn.
    const SDL_Rect clips[] = {{0, 0, 96, 80}, {13, 9, 17, 21}, {7, 5, 53, 41}};
    expectEveryCopyMatchesSdl(shapes, looks, scales, clips);
}

// Smoothly sampled turns (texts are rastered so), which SDL stretches smoothly to the size asked before it
// turns them and mixes four pixels for each one turned: the same pixels, over the turns a menu's buttons
// take, sizes down and up, the renderer's scales, clips and the frame's edges.
TEST(SoftCopy, ASmoothTurnMatchesSdlPixelForPixel) {
    ASSERT_TRUE(SoftCopy::smoothTurnSumsKnown());
    const Shape shapes[] = {
        {"half-size -4", 64, 40, {0, 0, 64, 40}, {20.3f, 14.7f, 32, 20}, true, -4, {16, 10}},
        {"own size 3", 30, 20, {0, 0, 30, 20}, {30.9f, 20.1f, 30, 20}, true, 3, {15, 10}},
        {"grown 1", 30, 20, {0, 0, 30, 20}, {25.5f, 18.25f, 36.4f, 24.2f}, true, 1, {18.2f, 12.1f}},
        {"grown far 2", 20, 10, {0, 0, 20, 10}, {10.5f, 20.5f, 59.3f, 29.7f}, true, 2, {29.6f, 14.8f}},
        {"odd width 33.3", 37, 23, {0, 0, 37, 23}, {21.6f, 10.2f, 29, 17}, true, 33.3, {4, 17}},
        {"sheet part -117.25", 64, 16, {16, 0, 16, 16}, {40.5f, 30.5f, 20, 12}, true, -117.25, {10, 6}},
        {"quarter 90", 24, 20, {0, 0, 24, 20}, {25.4f, 18.6f, 30, 25}, true, 90, {15, 12}},
        {"past top left -3", 32, 32, {0, 0, 32, 32}, {-11.3f, -9.8f, 40, 40}, true, -3, {20, 20}},
        {"past bottom right 4", 32, 32, {0, 0, 32, 32}, {30.8f, 22.4f, 48, 48}, true, 4, {24, 24}},
        {"small grown 5", 7, 5, {0, 0, 7, 5}, {20.5f, 20.5f, 29, 19}, true, 5, {9, 6}},
    };
    const Look looks[] = {
        {{255, 235, 51, 255}, SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear},  // a yellow title
        {{0, 0, 0, 204}, SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear},       // its shadow
        {{255, 255, 255, 255}, SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear},
        {{200, 100, 255, 140}, SDL_BLENDMODE_ADD, SDL_ScaleModeLinear},
    };
    const SDL_Rect clips[] = {{0, 0, 96, 80}, {13, 9, 17, 21}};
    const float scales[] = {1.0f, 2.0f, 1.5f};
    expectEveryCopyMatchesSdl(shapes, looks, scales, clips);
}

// An embossed text as the mode chooser shows it while its buttons drop in: a raster of white lines on
// clear white at the output's scale, its light copy, its dark copy and its coloured face drawn turned by a
// few degrees and grown or shrunk, into two areas redrawn one after the other. The engine's copier keeps
// each turn for the copies after it; every pixel is SDL's, and a turn kept for one size or angle is never
// used for another.
TEST(SoftCopy, AnEmbossedTextTurnedOnceForAllItsCopiesMatchesSdl) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    struct Case {
        const char* text;
        int points;
        float scale;   // the renderer's: the output's pixels per point
        double grown;  // the button's scale
        double degrees;
    };
    const Case cases[] = {{"HARD", 10, 2, 1.2, -4}, {"EASY", 19, 2, 0.9, 3},  {"EASY", 19, 2, 1, 1},
                          {"HARD", 10, 1, 1.1, 4},  {"EASY", 19, 1, 1.2, -2}, {"HARD", 10, 2, 2.95, -1}};
    const SDL_Color face{255, 235, 51, 255}, light{255, 255, 255, 204}, dark{0, 0, 0, 204};
    const SDL_Rect areas[] = {{0, 0, 48, 80}, {48, 0, 48, 80}};
    for (const Uint32 format : {Uint32{SDL_PIXELFORMAT_ARGB8888}, Uint32{SDL_PIXELFORMAT_RGB888}}) {
        SdlFrame frame(format);
        ASSERT_NE(frame.renderer, nullptr) << SDL_GetError();
        // One copier for the whole run, as the engine keeps one: each case's text a new raster.
        SoftCopy copier;
        std::uint64_t raster = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " " + c.text + " scale " +
                         std::to_string(c.scale) + " grown " + std::to_string(c.grown) + " turned " +
                         std::to_string(c.degrees));
            TTF_Font* font =
                TTF_OpenFont(WF_ASSETS_DIR "/fonts/DejaVuSans.ttf", static_cast<int>(c.points * c.scale));
            ASSERT_NE(font, nullptr) << TTF_GetError();
            SDL_Surface* line = TTF_RenderUTF8_Blended(font, c.text, SDL_Color{255, 255, 255, 255});
            ASSERT_NE(line, nullptr);
            SDL_Surface* canvas =
                SDL_CreateRGBSurfaceWithFormat(0, line->w, line->h, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_FillRect(canvas, nullptr, 0x00FFFFFF);
            SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(line, nullptr, canvas, nullptr);
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(canvas->w) * canvas->h);
            for (int y = 0; y < canvas->h; ++y)
                std::copy_n(reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(canvas->pixels) +
                                                                   y * canvas->pitch),
                            canvas->w, &pixels[static_cast<std::size_t>(y) * canvas->w]);
            const int w = canvas->w, h = canvas->h;
            SDL_FreeSurface(canvas);
            SDL_FreeSurface(line);
            TTF_CloseFont(font);
            ++raster;

            const std::vector<std::uint32_t> background = image(kFrameW, kFrameH, 7);
            lay(frame, background);
            std::vector<std::uint32_t> ours = background;
            // In points: the raster's size at the button's scale, placed about its centre.
            const float pw = static_cast<float>(w / c.scale * c.grown),
                        ph = static_cast<float>(h / c.scale * c.grown);
            const float x = 48 / c.scale - pw / 2 + 0.37f, y = 40 / c.scale - ph / 2 + 0.61f;
            for (const SDL_Rect& area : areas) {
                const SDL_Rect clip{static_cast<int>(area.x / c.scale), static_cast<int>(area.y / c.scale),
                                    static_cast<int>(area.w / c.scale), static_cast<int>(area.h / c.scale)};
                const struct {
                    SDL_Color mod;
                    float offset;
                } layers[] = {{light, 1}, {dark, -1}, {face, 0}};
                for (const auto& layer : layers) {
                    const Shape shape{c.text,
                                      w,
                                      h,
                                      {0, 0, w, h},
                                      {x + layer.offset, y + layer.offset, pw, ph},
                                      true,
                                      c.degrees,
                                      {pw / 2, ph / 2}};
                    const std::string drawn = drawBoth(frame, ours, pixels, shape,
                                                       {layer.mod, SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear},
                                                       c.scale, clip, copier, raster);
                    ASSERT_EQ(drawn, "");
                }
            }
            EXPECT_EQ(difference(frame, ours, background), "");
            copier.newFrame();
        }
    }
    TTF_Quit();
}

// Stretched across the frame's top and left edges and into a clip, where only the rows and columns of the
// stretch that land are worked out: the same pixels as SDL's stretch of the whole copy.
TEST(SoftCopy, AStretchPastTheEdgesMatchesSdlWhereOnlyItsLandingPartIsRead) {
    const Shape shapes[] = {
        {"past the top left", 24, 20, {0, 0, 24, 20}, {-9.7f, -13.2f, 40.3f, 33.1f}, false, 0, {}},
        {"past the bottom right", 24, 20, {0, 0, 24, 20}, {36.2f, 31.5f, 57.5f, 45.3f}, false, 0, {}},
        {"sheet part past the top", 64, 16, {16, 0, 16, 16}, {20.5f, -7.5f, 23, 29}, false, 0, {}},
    };
    const Look looks[] = {{{255, 255, 255, 255}, SDL_BLENDMODE_BLEND},
                          {{255, 128, 204, 190}, SDL_BLENDMODE_ADD}};
    const SDL_Rect clips[] = {{0, 0, kFrameW, kFrameH}, {3, 4, 70, 60}};
    for (const Uint32 format : {Uint32{SDL_PIXELFORMAT_ARGB8888}, Uint32{SDL_PIXELFORMAT_RGB888}}) {
        SdlFrame frame(format);
        ASSERT_NE(frame.renderer, nullptr) << SDL_GetError();
        for (const Shape& shape : shapes)
            for (const Look& look : looks)
                for (const float scale : {1.0f, 2.0f})
                    for (const SDL_Rect& clip : clips) {
                        SCOPED_TRACE(std::string(shape.name) + " scale " + std::to_string(scale) + " clip " +
                                     std::to_string(clip.x) + " alpha " + std::to_string(look.mod.a));
                        const std::string result = compare(frame, shape, true, look, scale, clip);
                        if (result == "left to SDL" && SDL_HasMMX() != SDL_TRUE) continue;
                        EXPECT_EQ(result, "");
                    }
    }
}

// Blends a prepared copy into `frame` (kFrameW wide) a few rows at a time, as the engine does.
void blendInto(SoftCopy& copier, const SDL_Rect& area, std::vector<std::uint32_t>& frame) {
    constexpr int kBand = 3;
    std::vector<std::uint32_t> window(static_cast<std::size_t>(std::max(area.w, 0)) * kBand);
    for (int first = 0; first < area.h && area.w > 0; first += kBand) {
        const int rows = std::min(kBand, area.h - first);
        for (int y = 0; y < rows; ++y)
            std::copy_n(&frame[static_cast<std::size_t>(area.y + first + y) * kFrameW + area.x], area.w,
                        &window[static_cast<std::size_t>(y) * area.w]);
        copier.blend(window.data(), area.w, first, rows);
        for (int y = 0; y < rows; ++y)
            std::copy_n(&window[static_cast<std::size_t>(y) * area.w], area.w,
                        &frame[static_cast<std::size_t>(area.y + first + y) * kFrameW + area.x]);
    }
}

// A scaled copy worked out row by row as it is blended against the same copy made whole first, as the copy
// cache makes it (SDL's smooth or nearest stretch, then the tint): every pixel of the frame comes out
// the same, for copies shrunk, grown many times over, one pixel across, drawn a pixel off their size, past
// the frame's edges, clipped and turned.
TEST(SoftCopy, AScaledImageReadAsItIsBlendedMatchesItsCopyMadeWhole) {
    ASSERT_TRUE(SoftCopy::stretchSumsKnown());
    struct Case {
        const char* name;
        int imageW, imageH;
        SDL_Rect part;  // of the image
        int w, h;       // the scaled image
        SDL_FRect dst;  // at the frame's scale of 2
        bool turned;
        double degrees;
    };
    const Case cases[] = {
        {"shrunk, at its size", 64, 40, {0, 0, 64, 40}, 30, 18, {10.3f, 8.6f, 15, 9}, false, 0},
        {"sheet frame grown", 64, 16, {16, 0, 16, 16}, 50, 44, {20.5f, 6.5f, 25, 22}, false, 0},
        {"a pixel off its size", 24, 20, {0, 0, 24, 20}, 41, 37, {7.7f, 9.2f, 20.3f, 18.2f}, false, 0},
        {"grown far past the frame", 20, 10, {0, 0, 20, 10}, 520, 260, {-80.2f, -50.7f, 260, 130}, false, 0},
        {"past the edges, a pixel off",
         30,
         30,
         {0, 0, 30, 30},
         61,
         59,
         {-7.3f, 25.1f, 30.2f, 29.6f},
         false,
         0},
        {"off the right edge", 90, 30, {0, 0, 90, 30}, 120, 50, {30.5f, 10.2f, 60, 25}, false, 0},
        {"one pixel across", 1, 1, {0, 0, 1, 1}, 17, 9, {5.5f, 5.5f, 8.5f, 4.5f}, false, 0},
        {"to one pixel", 50, 30, {0, 0, 50, 30}, 1, 1, {12.2f, 12.2f, 0.5f, 0.5f}, false, 0},
        {"turned", 32, 32, {0, 0, 32, 32}, 40, 36, {10.4f, 8.8f, 20, 18}, true, 27.5},
        {"turned past the corner", 32, 32, {4, 4, 24, 24}, 44, 44, {-8.5f, -6.5f, 22, 22}, true, -61},
    };
    const SDL_Color tints[] = {{255, 255, 255, 255}, {255, 128, 40, 255}};
    const SDL_Color mods[] = {{255, 255, 255, 255}, {255, 255, 255, 140}};
    const SDL_Rect clips[] = {{0, 0, kFrameW, kFrameH}, {5, 10, 80, 50}};
    for (const Case& c : cases)
        for (const bool smooth : {true, false})
            for (const SDL_Color& tint : tints)
                for (const SDL_Color& mod : mods)
                    for (const SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD})
                        for (const SDL_Rect& clip : clips) {
                            SCOPED_TRACE(std::string(c.name) + (smooth ? " smooth" : " nearest") + " tint " +
                                         std::to_string(tint.g) + " alpha " + std::to_string(mod.a) +
                                         (blend == SDL_BLENDMODE_ADD ? " add" : " blend") + " clip " +
                                         std::to_string(clip.x));
                            std::vector<std::uint32_t> pixels = runs(c.imageW, c.imageH, 5);
                            // The copy made whole, as the cache makes it.
                            SDL_Surface* source =
                                SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), c.imageW, c.imageH, 32,
                                                                   c.imageW * 4, SDL_PIXELFORMAT_ARGB8888);
                            SDL_Surface* made =
                                SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
                            ASSERT_TRUE(source && made);
                            SDL_Rect from = c.part;
                            ASSERT_EQ(smooth ? SDL_SoftStretchLinear(source, &from, made, nullptr)
                                             : SDL_SoftStretch(source, &from, made, nullptr),
                                      0);
                            std::vector<std::uint32_t> whole(static_cast<std::size_t>(c.w) * c.h);
                            for (int y = 0; y < c.h; ++y)
                                for (int x = 0; x < c.w; ++x) {
                                    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(
                                        static_cast<const Uint8*>(made->pixels) + y * made->pitch)[x];
                                    const std::uint32_t r = ((p >> 16) & 0xFF) * tint.r / 255,
                                                        g = ((p >> 8) & 0xFF) * tint.g / 255,
                                                        b = (p & 0xFF) * tint.b / 255;
                                    whole[static_cast<std::size_t>(y) * c.w + x] =
                                        (p & 0xFF000000u) | r << 16 | g << 8 | b;
                                }
                            SDL_FreeSurface(made);
                            SDL_FreeSurface(source);

                            CopyRequest request;
                            request.src = {0, 0, c.w, c.h};
                            request.dst = c.dst;
                            request.turned = c.turned;
                            request.degrees = c.degrees;
                            request.centre = {c.dst.w / 2, c.dst.h / 2};
                            request.scaleX = request.scaleY = 2;
                            request.mod = mod;
                            request.blend = blend;
                            FrameInfo info;
                            info.w = kFrameW, info.h = kFrameH, info.alpha = true, info.clip = clip;
                            const std::vector<std::uint32_t> background = image(kFrameW, kFrameH, 7);

                            std::vector<std::uint32_t> expected = background, ours = background;
                            SoftCopy wholeCopier, scaledCopier;
                            const auto wholeArea =
                                wholeCopier.prepare(ImageView{whole.data(), c.w, c.h, c.w}, request, info);
                            const ScaledImage scaled{{pixels.data(), c.imageW, c.imageH, c.imageW},
                                                     c.part,
                                                     c.w,
                                                     c.h,
                                                     smooth,
                                                     tint};
                            const auto scaledArea = scaledCopier.prepare(scaled, request, info);
                            ASSERT_TRUE(wholeArea && scaledArea);
                            ASSERT_TRUE(SDL_RectEquals(&*wholeArea, &*scaledArea));
                            blendInto(wholeCopier, *wholeArea, expected);
                            blendInto(scaledCopier, *scaledArea, ours);
                            EXPECT_NE(expected, background) << "the copy drew nothing";
                            int misses = 0;
                            for (std::size_t i = 0; i < ours.size(); ++i)
                                if (ours[i] != expected[i] && misses++ < 3)
                                    ADD_FAILURE() << "pixel " << i % kFrameW << "," << i / kFrameW << ": "
                                                  << std::hex << ours[i] << " against " << expected[i];
                        }
}

// A copier lets go of the scratch a large copy grew once thousands of copies have not needed it. Small
// turned scaled images drawn copy after copy past that moment, each made whole in that scratch first, are
// read from memory the copier holds: each draws what a fresh copier draws.
TEST(SoftCopy, ScratchLetGoAfterALargeCopyIsNeverReadAgain) {
    const std::vector<std::uint32_t> large = runs(700, 400, 3), small = runs(24, 20, 4);
    FrameInfo info;
    info.w = kFrameW, info.h = kFrameH, info.alpha = true, info.clip = {0, 0, kFrameW, kFrameH};
    auto turnedTo = [](SDL_FRect dst, double degrees, float scale) {
        CopyRequest r;
        r.src = {0, 0, static_cast<int>(dst.w * scale), static_cast<int>(dst.h * scale)};
        r.dst = dst;
        r.turned = true;
        r.degrees = degrees;
        r.centre = {dst.w / 2, dst.h / 2};
        r.scaleX = r.scaleY = scale;
        return r;
    };
    const ScaledImage piece{{small.data(), 24, 20, 24}, {0, 0, 24, 20}, 30, 26, true, {255, 255, 255, 255}};
    const CopyRequest turned = turnedTo({20.5f, 15.5f, 30, 26}, 17, 1);
    const std::vector<std::uint32_t> background = image(kFrameW, kFrameH, 7);
    std::vector<std::uint32_t> fresh = background;
    SoftCopy other;
    const auto freshArea = other.prepare(piece, turned, info);
    ASSERT_TRUE(freshArea);
    blendInto(other, *freshArea, fresh);
    ASSERT_NE(fresh, background) << "the copy drew nothing";

    SoftCopy copier;
    // More pixels than the copier keeps for long.
    const ScaledImage big{{large.data(), 700, 400, 700}, {0, 0, 700, 400}, 690, 390, true,
                          {255, 255, 255, 255}};
    ASSERT_TRUE(copier.prepare(big, turnedTo({-10.5f, -10.5f, 345, 195}, 3, 2), info));
    for (int i = 0; i < 6000; ++i) {
        std::vector<std::uint32_t> ours = background;
        const auto area = copier.prepare(piece, turned, info);
        ASSERT_TRUE(area);
        blendInto(copier, *area, ours);
        ASSERT_EQ(ours, fresh) << "copy " << i + 1 << " after the large one";
    }
}

// A copy of few colours kept indexed against the copy it indexes blended as it is: every pixel of the frame
// comes out the same, top bytes of a frame without alpha included, drawn at its own size (SDL's quick
// blend), stretched, past the frame's edges, clipped and turned. Its clear pixels carry colours of their own
// (only their alpha is 0), and its clear rows above and below are not kept.
TEST(SoftCopy, AnIndexedCopyMatchesTheCopyItIndexes) {
    constexpr int kW = 40, kH = 30, kTop = 6, kRows = 17;
    // Smoke: white at a few alphas in runs along the rows, clear pixels of any colour between them, and
    // clear rows above and below.
    const std::vector<std::uint32_t> noisy = runs(kW, kH, 11);
    std::vector<std::uint32_t> whole(noisy.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const int y = static_cast<int>(i) / kW;
        const std::uint32_t alpha = y < kTop || y >= kTop + kRows ? 0 : noisy[i] >> 24 & 0xC0;
        whole[i] = alpha == 0 ? noisy[i] & 0xFFFFFF : alpha << 24 | 0xFFFFFF;
    }
    // Its index: clear is 0, and the alphas 0x40, 0x80 and 0xC0 are 1 to 3.
    const std::uint32_t colours[] = {0, 0x40FFFFFF, 0x80FFFFFF, 0xC0FFFFFF};
    std::vector<std::uint8_t> indices;
    for (int y = kTop; y < kTop + kRows; ++y)
        for (int x = 0; x < kW; ++x)
            indices.push_back(static_cast<std::uint8_t>(whole[static_cast<std::size_t>(y) * kW + x] >> 30));
    const IndexedImage indexed{indices.data(), colours, kW, kH, kTop, kRows};

    struct Case {
        const char* name;
        SDL_FRect dst;  // at the frame's scale of 2
        bool turned;
        double degrees;
    };
    const Case cases[] = {
        {"at its own size", {10, 8, 20, 15}, false, 0},
        {"at its own size, off the top left", {-6, -4, 20, 15}, false, 0},
        {"at its own size, off the bottom right", {40, 30, 20, 15}, false, 0},
        {"stretched", {6.3f, 5.6f, 31.2f, 17.9f}, false, 0},
        {"shrunk", {12.5f, 10.5f, 9.5f, 7}, false, 0},
        {"stretched past the edges", {-10.2f, -7.7f, 50, 40}, false, 0},
        {"turned", {10.4f, 8.8f, 20, 15}, true, 27.5},
        {"turned a quarter", {14, 10, 20, 15}, true, 90},
    };
    const SDL_Color mods[] = {{255, 255, 255, 255}, {255, 255, 255, 140}};
    const SDL_Rect clips[] = {{0, 0, kFrameW, kFrameH}, {5, 10, 80, 60}};
    const bool quickKnown = SDL_HasMMX() == SDL_TRUE;
    for (const Case& c : cases)
        for (const bool alpha : {true, false})
            for (const SDL_Color& mod : mods)
                for (const SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD})
                    for (const SDL_Rect& clip : clips) {
                        SCOPED_TRACE(std::string(c.name) + (alpha ? " ARGB" : " RGB") + " alpha " +
                                     std::to_string(mod.a) +
                                     (blend == SDL_BLENDMODE_ADD ? " add" : " blend") + " clip " +
                                     std::to_string(clip.x));
                        CopyRequest request;
                        request.src = {0, 0, kW, kH};
                        request.dst = c.dst;
                        request.turned = c.turned;
                        request.degrees = c.degrees;
                        request.centre = {c.dst.w / 2, c.dst.h / 2};
                        request.scaleX = request.scaleY = 2;
                        request.mod = mod;
                        request.blend = blend;
                        FrameInfo info;
                        info.w = kFrameW, info.h = kFrameH, info.alpha = alpha, info.clip = clip;
                        const std::vector<std::uint32_t> background = image(kFrameW, kFrameH, 7);
                        std::vector<std::uint32_t> expected = background, ours = background;
                        SoftCopy wholeCopier, indexedCopier;
                        const auto wholeArea =
                            wholeCopier.prepare(ImageView{whole.data(), kW, kH, kW}, request, info);
                        const auto indexedArea = indexedCopier.prepare(indexed, request, info);
                        if (!wholeArea && !quickKnown) {
                            EXPECT_FALSE(indexedArea);
                            continue;
                        }
                        ASSERT_TRUE(wholeArea && indexedArea);
                        ASSERT_TRUE(SDL_RectEquals(&*wholeArea, &*indexedArea));
                        blendInto(wholeCopier, *wholeArea, expected);
                        blendInto(indexedCopier, *indexedArea, ours);
                        EXPECT_NE(expected, background) << "the copy drew nothing";
                        int misses = 0;
                        for (std::size_t i = 0; i < ours.size(); ++i)
                            if (ours[i] != expected[i] && misses++ < 3)
                                ADD_FAILURE() << "pixel " << i % kFrameW << "," << i / kFrameW << ": "
                                              << std::hex << ours[i] << " against " << expected[i];
                    }
}

TEST(SoftCopy, LeavesToSdlWhatItBlendsByOtherSums) {
    struct Case {
        const char* name;
        SDL_BlendMode blend;
        SDL_ScaleMode scale;
        bool handled;
    };
    const Case cases[] = {
        {"blend", SDL_BLENDMODE_BLEND, SDL_ScaleModeNearest, true},
        {"additive", SDL_BLENDMODE_ADD, SDL_ScaleModeNearest, true},
        {"no blend", SDL_BLENDMODE_NONE, SDL_ScaleModeNearest, false},
        {"modulating", SDL_BLENDMODE_MOD, SDL_ScaleModeNearest, false},
        {"smooth", SDL_BLENDMODE_BLEND, SDL_ScaleModeLinear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyRequest r;
        r.mod = {255, 255, 255, 200};
        r.blend = c.blend;
        r.scaleMode = c.scale;
        EXPECT_EQ(SoftCopy::handles(r), c.handled);
    }
    // A smooth copy is the copier's only where it turns: SDL scales an upright one by other means.
    struct Turn {
        const char* name;
        bool turned;
        double degrees;
        SDL_BlendMode blend;
        bool handled;
    };
    const Turn turns[] = {{"turned", true, 3, SDL_BLENDMODE_BLEND, true},
                          {"turned additive", true, -4, SDL_BLENDMODE_ADD, true},
                          {"turned without blending", true, 3, SDL_BLENDMODE_NONE, false},
                          {"a whole turn", true, 360, SDL_BLENDMODE_BLEND, false},
                          {"upright", false, 0, SDL_BLENDMODE_BLEND, false}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        CopyRequest r;
        r.turned = t.turned;
        r.degrees = t.degrees;
        r.blend = t.blend;
        r.scaleMode = SDL_ScaleModeLinear;
        EXPECT_EQ(SoftCopy::handles(r), t.handled);
    }
}

}  // namespace
