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
    // Whether a copy may be one this draws: blended or added, and sampled nearest.
    static bool handles(const CopyRequest& request);
    // Works a copy out; returns the frame pixels it changes (empty when none), or nothing where SDL would
    // blend it by sums this does not know (an unmodulated blend that SDL copies unscaled, where its build
    // or the processor gives it other sums than its x86 ones), which is SDL's to draw. `image` must stay
    // as it is until blend().
    std::optional<SDL_Rect> prepare(const ImageView& image, const CopyRequest& request,
                                    const FrameInfo& frame);
    // Blends rows [first, first + count) of the prepared copy into `window`: the frame's pixels of those
    // rows of the rectangle prepare() returned, `pitch` pixels from one row to the next.
    void blend(std::uint32_t* window, int pitch, int first, int count);

  private:
    std::optional<SDL_Rect> upright(const ImageView& image, const SDL_Rect& src, const CopyRequest& request,
                                    const FrameInfo& frame);
    std::optional<SDL_Rect> turned(const ImageView& image, const SDL_Rect& src, const CopyRequest& request,
                                   const FrameInfo& frame);
    // Notes that the last blit is unscaled, which SDL blends by its quick sums when the copy is
    // unmodulated; false where those are not known.
    bool unscaledBlit();

    std::vector<std::uint32_t> scaled_, turned_, row_;
    // Copies prepared, and the last one whose scratch held more than copies commonly need.
    std::uint64_t copies_ = 0, lastLarge_ = 0;
    void noteScratch(std::size_t pixels);
    std::vector<int> columns_;
    ImageView source_;        // what the last blit reads: the image or one of the scratch images
    SDL_Rect from_{}, to_{};  // its part, and where that lands
    SDL_Color mod_{};
    bool add_ = false, plain_ = false, quick_ = false, alpha_ = true;
};

}  // namespace engine::detail
