// Copies of images into the kept software frame, worked out with the very sums of SDL's software renderer
// (its placement, clipping, nearest scaling and turning, its generic blend, and the quicker one it keeps for
// copies it neither tints nor scales), so that what this draws
// cannot be told from what SDL would have drawn, pixel for pixel. SDL's own way there decides the blend per
// pixel and makes a fresh turned surface per copy; this one decides once and keeps its scratch. Internal to
// the engine core.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::detail {

// Pixels in ARGB8888, `pitch` pixels from one row to the next.
struct ImageView {
    const std::uint32_t* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
};

// A scaled copy that is never made whole: the part `part` of `image` stretched to w x h, smoothly as
// SDL_SoftStretchLinear stretches or to the nearest pixel as SDL_SoftStretch does, and its colours multiplied
// by `tint` as the copy cache multiplies them. A copy of it works out only the rows and columns it lands on.
struct ScaledImage {
    ImageView image;
    SDL_Rect part{};
    int w = 0, h = 0;
    bool smooth = true;
    SDL_Color tint{255, 255, 255, 255};
};

// A copy of few colours kept as one byte a pixel: each pixel an index into `colours`, index 0 a clear pixel
// (colour 0). Only rows [top, top + rows) are kept, `w` bytes each; the rows above and below are clear.
struct IndexedImage {
    const std::uint8_t* indices = nullptr;
    const std::uint32_t* colours = nullptr;
    int w = 0, h = 0, top = 0, rows = 0;
};

// A scaled image's rows worked out one at a time, each the same pixels as that row of the copy made whole.
class ScaledRows {
  public:
    explicit ScaledRows(const ScaledImage& image);
    // Row y (of image.h), image.w pixels into `out`.
    void row(int y, std::uint32_t* out) const;

  private:
    const ScaledImage& image_;
    std::vector<int> across_, weights_;
};

// One copy as the renderer would be asked for it, in its coordinates before its scale.
struct CopyRequest {
    SDL_Rect src{};   // the part of the image
    SDL_FRect dst{};  // where it goes
    bool turned =
        false;           // asked for as a turned copy (SDL_RenderCopyExF), else a plain one (SDL_RenderCopyF)
    double degrees = 0;  // clockwise, about `centre` (from dst's corner)
    SDL_FPoint centre{};
    float scaleX = 1, scaleY = 1;       // the renderer's scale
    SDL_Color mod{255, 255, 255, 255};  // the texture's colour and alpha modulation
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    // A name for the image's pixels where they never change under it (a text's raster), so that its turn
    // is worked out once for every copy of it a frame asks at the same size and angle; 0 for none.
    std::uint64_t still = 0;
};

// The frame drawn into: its size in pixels, the clip rectangle SDL would set on it, and whether it keeps
// alpha (ARGB8888) or not (RGB888, whose top byte SDL leaves 0).
struct FrameInfo {
    int w = 0, h = 0;
    SDL_Rect clip{};
    bool alpha = true;
};

class SoftCopy {
  public:
    // Whether a copy may be one this draws: blended or added, and sampled nearest, or turned and sampled
    // smoothly where this build's SDL turns and stretches by the sums known here.
    static bool handles(const CopyRequest& request);
    // Whether this build's SDL turns a smoothly sampled copy by the sums a smooth turn is worked out with
    // here.
    static bool smoothTurnSumsKnown();
    // Starts a drawn frame: the turns kept for images that the last frame did not draw are let go.
    void newFrame();
    // Works a copy out; returns the frame pixels it changes (empty when none), or nothing where SDL would
    // blend it by sums this does not know (an unmodulated blend that SDL copies unscaled, where its build
    // or the processor gives it other sums than its x86 ones), which is SDL's to draw. `image` must stay
    // as it is until blend().
    std::optional<SDL_Rect> prepare(const ImageView& image, const CopyRequest& request,
                                    const FrameInfo& frame);
    // The same for a copy of a scaled image, `request.src` a part of it, with the same pixels as a copy of
    // that image made whole would give; also nothing where its stretch is not worked out by SDL's known
    // sums.
    std::optional<SDL_Rect> prepare(const ScaledImage& image, const CopyRequest& request,
                                    const FrameInfo& frame);
    // The same for a copy kept indexed, with the same pixels as the copy it indexes.
    std::optional<SDL_Rect> prepare(const IndexedImage& image, const CopyRequest& request,
                                    const FrameInfo& frame);
    // Whether this build's SDL stretches smoothly and to the nearest pixel by the sums a scaled image's rows
    // are worked out with.
    static bool stretchSumsKnown();
    // Blends rows [first, first + count) of the prepared copy into `window`: the frame's pixels of those
    // rows of the rectangle prepare() returned, `pitch` pixels from one row to the next.
    void blend(std::uint32_t* window, int pitch, int first, int count);

  private:
    std::optional<SDL_Rect> start(const ImageView& image, const CopyRequest& request, const FrameInfo& frame);
    std::optional<SDL_Rect> upright(const ImageView& image, const SDL_Rect& src, const CopyRequest& request,
                                    const FrameInfo& frame);
    std::optional<SDL_Rect> turned(const ImageView& image, const SDL_Rect& src, const CopyRequest& request,
                                   const FrameInfo& frame);
    // Notes that the last blit is unscaled, which SDL blends by its quick sums when the copy is
    // unmodulated; false where those are not known.
    bool unscaledBlit();
    // Where row y and column x of the blit read the source: `at` plus the nearest of `from` pixels
    // stretched to `to` for row (column) `rowFrom + y`; `count` columns, else as many as the blit lands on.
    void readRows(int at, int from, int to, int rowFrom = 0);
    void readColumns(int at, int from, int to, int columnFrom = 0, int count = -1);
    // The source pixels of the blit's row y, one for each pixel it lands on; nothing where a row of an
    // indexed copy is clear and blending it would leave the frame as it is.
    const std::uint32_t* sourceRow(int y);
    template <bool Add, bool Alpha>
    void blendRows(std::uint32_t* window, int pitch, int first, int count);

    std::vector<std::uint32_t> scaled_, turned_, row_, whole_;
    // Turns of still images, each kept while frames draw it.
    struct KeptTurn {
        std::uint64_t still;
        int imageW, imageH;
        SDL_Rect src;
        int w, h;
        double degrees;
        SDL_FPoint centre;
        bool smooth;
        std::vector<std::uint32_t> pixels;  // box.w x box.h
        std::uint64_t frame;                // the last frame that drew it
    };
    std::vector<KeptTurn> kept_;
    std::size_t keptPixels_ = 0;
    std::uint64_t frame_ = 0;
    std::vector<int> smoothAcross_, smoothWeights_;
    // The scaled image that the blit reads, when it is one; its columns' places and weights in its source.
    const ScaledImage* lazy_ = nullptr;
    ScaledImage landing_;  // the landing part of a smooth turn, as SDL stretches it to the frame
    std::vector<int> across_, weights_;
    // The indexed copy that the blit reads, when it is one.
    const IndexedImage* indexed_ = nullptr;
    // Copies prepared, and the last one whose scratch held more than copies commonly need.
    std::uint64_t copies_ = 0, lastLarge_ = 0;
    void noteScratch(std::size_t pixels);
    void trimIdleScratch();
    std::vector<int> columns_;
    ImageView source_;        // what the last blit reads: the image or one of the scratch images
    SDL_Rect from_{}, to_{};  // its part, and where that lands
    int rowAt_ = 0, rowFrom_ = 0;
    std::uint32_t rowInc_ = 1u << 16, rowStart_ = 1u << 15;
    bool straight_ = true;  // the columns read are the part's own, one after another
    SDL_Color mod_{};
    bool add_ = false, plain_ = false, quick_ = false, alpha_ = true;
};

}  // namespace engine::detail
