#include "engine/core/detail/softcopy.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

// SDL's nearest stretch: 16.16 steps from half a step in, the same in its stretcher and its scaling
// blitters.
struct Steps {
    std::uint32_t inc, start;
    Steps(int from, int to)
        : inc(static_cast<std::uint32_t>((from << 16) / to)),
          start(static_cast<std::uint32_t>((from << 16) / to) / 2) {}
    int at(int i) const { return static_cast<int>((start + static_cast<std::uint32_t>(i) * inc) >> 16); }
};

// The part `from` of an image stretched to w x h into `out`.
ImageView stretch(const ImageView& image, const SDL_Rect& from, int w, int h,
                  std::vector<std::uint32_t>& out) {
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const Steps sx(from.w, w), sy(from.h, h);
    std::uint32_t* row = out.data();
    for (int y = 0; y < h; ++y, row += w) {
        const std::uint32_t* src =
            image.pixels + static_cast<std::ptrdiff_t>(from.y + sy.at(y)) * image.pitch + from.x;
        for (int x = 0; x < w; ++x)
            row[x] = src[sx.at(x)];
    }
    return {out.data(), w, h, w};
}

// SDL's smooth stretch along one axis, as SDL_SoftStretchLinear works it out: 16.16 steps from the first
// pixel's centre, pixels before the first source pixel's centre or past the last but one taking the edge
// pixel whole, and each other one mixing a source pixel with the next by a weight in 128ths.
class SmoothSteps {
  public:
    SmoothSteps(int from, int to) : from_(from), to_(to) {
        step_ = (from << 16) / to;
        start_ = static_cast<int>((static_cast<std::int64_t>(step_) * 0x8000 + 0x8000) >> 16) - 0x8000;
        for (int i = 0, at = start_; i < to; ++i, at += step_)
            if (at < 0)
                ++before_;
            else if ((at >> 16) > from - 2)
                ++after_;
    }
    // The first of the two source pixels that pixel i mixes, and the second's weight (0 where it takes
    // the first whole).
    void at(int i, int& index, int& weight) const {
        if (i < before_ || i > to_ - 1 - after_) {
            index = i < before_ ? 0 : from_ - 1;
            weight = 0;
            return;
        }
        const auto at = static_cast<std::uint32_t>(start_ + i * step_);
        index = static_cast<int>(at >> 16);
        weight = static_cast<int>(at >> 9 & 0x7F);
    }

  private:
    int from_, to_, step_ = 0, start_ = 0, before_ = 0, after_ = 0;
};

#ifndef __SSE2__
// One smoothly stretched pixel: down the two rows first, in 128ths, then across, in 128ths of that, with
// no rounding in between, as SDL's SSE2 stretcher sums them.
inline std::uint32_t smoothPixel(const std::uint32_t* top, const std::uint32_t* bottom, int down, int index,
                                 int across) {
    const int up = 128 - down, left = 128 - across;
    const std::uint32_t a = top[index], b = bottom[index];
    const std::uint32_t c = across ? top[index + 1] : 0, d = across ? bottom[index + 1] : 0;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int first =
            static_cast<int>(a >> shift & 0xFF) * up + static_cast<int>(b >> shift & 0xFF) * down;
        const int second =
            static_cast<int>(c >> shift & 0xFF) * up + static_cast<int>(d >> shift & 0xFF) * down;
        out |= static_cast<std::uint32_t>((first * left + second * across) >> 14) << shift;
    }
    return out;
}
#endif

// A row of smoothly stretched pixels, the i-th mixing source pixels across[i] and the one after it by
// weights[i], from the rows `top` and `bottom` mixed by `down`.
#ifdef __SSE2__
void smoothRow(const std::uint32_t* top, const std::uint32_t* bottom, int down, const int* across,
               const int* weights, int n, std::uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_set1_epi16(static_cast<short>(128 - down)),
                  below = _mm_set1_epi16(static_cast<short>(down));
    for (int x = 0; x < n; ++x) {
        const int i = across[x], w = weights[x];
        // A pixel that takes its source whole reads nothing past it: it may be the last.
        const __m128i t = w ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + i))
                            : _mm_cvtsi32_si128(static_cast<int>(top[i]));
        const __m128i b = w ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + i))
                            : _mm_cvtsi32_si128(static_cast<int>(bottom[i]));
        // Down the two columns, each channel in a lane: the first pixel's four, then the next one's.
        const __m128i mixed = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), up),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), below));
        // Then across, each channel of the first beside the same of the next, in 32-bit sums.
        const __m128i pairs = _mm_unpacklo_epi16(mixed, _mm_srli_si128(mixed, 8));
        __m128i sum = _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(w << 16 | (128 - w))), 14);
        sum = _mm_packs_epi32(sum, sum);
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
}
#else
void smoothRow(const std::uint32_t* top, const std::uint32_t* bottom, int down, const int* across,
               const int* weights, int n, std::uint32_t* out) {
    for (int x = 0; x < n; ++x)
        out[x] = smoothPixel(top, bottom, down, across[x], weights[x]);
}
#endif

// The colours multiplied by a tint, as the copy cache tints its copies.
inline std::uint32_t tinted(std::uint32_t p, const SDL_Color& tint) {
    const std::uint32_t r = ((p >> 16) & 0xFF) * tint.r / 255, g = ((p >> 8) & 0xFF) * tint.g / 255,
                        b = (p & 0xFF) * tint.b / 255;
    return (p & 0xFF000000u) | r << 16 | g << 8 | b;
}

bool tints(const SDL_Color& tint) {
    return tint.r != 255 || tint.g != 255 || tint.b != 255;
}

// Row y of a scaled image, at its columns `columns` (n of them), with their places and weights in its source
// worked out already for a smooth one.
void scaledRow(const ScaledImage& s, int y, const int* across, const int* weights, int n,
               std::uint32_t* out) {
    const ImageView& image = s.image;
    const std::uint32_t* base = image.pixels + static_cast<std::ptrdiff_t>(s.part.y) * image.pitch + s.part.x;
    if (s.smooth) {
        int index = 0, down = 0;
        SmoothSteps(s.part.h, s.h).at(y, index, down);
        const std::uint32_t* top = base + static_cast<std::ptrdiff_t>(index) * image.pitch;
        const std::uint32_t* bottom = down ? top + image.pitch : top;
        smoothRow(top, bottom, down, across, weights, n, out);
    } else {
        const Steps down(s.part.h, s.h);
        const std::uint32_t* row = base + static_cast<std::ptrdiff_t>(down.at(y)) * image.pitch;
        for (int x = 0; x < n; ++x)
            out[x] = row[across[x]];
    }
    if (tints(s.tint))
        for (int x = 0; x < n; ++x)
            out[x] = tinted(out[x], s.tint);
}

// The part `from` of an image stretched smoothly to w x h into `out`, as SDL_SoftStretchLinear stretches it.
ImageView smoothStretch(const ImageView& image, const SDL_Rect& from, int w, int h, std::vector<int>& across,
                        std::vector<int>& weights, std::vector<std::uint32_t>& out) {
    const ScaledImage scaled{image, from, w, h, true, {255, 255, 255, 255}};
    across.resize(static_cast<std::size_t>(w));
    weights.resize(across.size());
    const SmoothSteps steps(from.w, w);
    for (int x = 0; x < w; ++x)
        steps.at(x, across[static_cast<std::size_t>(x)], weights[static_cast<std::size_t>(x)]);
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        scaledRow(scaled, y, across.data(), weights.data(), w,
                  out.data() + static_cast<std::ptrdiff_t>(y) * w);
    return {out.data(), w, h, w};
}

}  // namespace

ScaledRows::ScaledRows(const ScaledImage& image)
    : image_(image), across_(static_cast<std::size_t>(std::max(image.w, 0))), weights_(across_.size()) {
    const SmoothSteps smooth(image.part.w, image.w);
    const Steps nearest(image.part.w, image.w);
    for (std::size_t x = 0; x < across_.size(); ++x)
        if (image.smooth)
            smooth.at(static_cast<int>(x), across_[x], weights_[x]);
        else
            across_[x] = nearest.at(static_cast<int>(x));
}

void ScaledRows::row(int y, std::uint32_t* out) const {
    scaledRow(image_, y, across_.data(), weights_.data(), image_.w, out);
}

namespace {

struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, FreeSurface>;

// An unscaled blit's clipping (the image's part `part`, or all of it, placed at x, y), as SDL_UpperBlit does
// it; false when nothing is left.
bool clipBlit(const ImageView& image, const SDL_Rect* part, int x, int y, const SDL_Rect& clip,
              SDL_Rect& from, SDL_Rect& to) {
    int srcx = 0, srcy = 0, w = image.w, h = image.h;
    if (part) {
        srcx = part->x, w = part->w;
        if (srcx < 0) w += srcx, x -= srcx, srcx = 0;
        w = std::min(w, image.w - srcx);
        srcy = part->y, h = part->h;
        if (srcy < 0) h += srcy, y -= srcy, srcy = 0;
        h = std::min(h, image.h - srcy);
    }
    if (const int dx = clip.x - x; dx > 0) w -= dx, x += dx, srcx += dx;
    if (const int dx = x + w - clip.x - clip.w; dx > 0) w -= dx;
    if (const int dy = clip.y - y; dy > 0) h -= dy, y += dy, srcy += dy;
    if (const int dy = y + h - clip.y - clip.h; dy > 0) h -= dy;
    if (w <= 0 || h <= 0) return false;
    from = {srcx, srcy, w, h};
    to = {x, y, w, h};
    return true;
}

// A scaled blit's clipping, as SDL_PrivateUpperBlitScaled does it: in doubles, rounded at the end, so that
// a clipped part samples the image a little differently from the same part of an unclipped blit.
bool clipScaledBlit(const ImageView& image, const SDL_Rect* part, const SDL_Rect& dst, const SDL_Rect& clip,
                    SDL_Rect& from, SDL_Rect& to) {
    const int srcW = part ? part->w : image.w, srcH = part ? part->h : image.h;
    if (dst.w == srcW && dst.h == srcH) return clipBlit(image, part, dst.x, dst.y, clip, from, to);
    if (srcW <= 0 || srcH <= 0 || dst.w <= 0 || dst.h <= 0) return false;
    const double scaleW = static_cast<double>(dst.w) / srcW, scaleH = static_cast<double>(dst.h) / srcH;
    double dx0 = dst.x, dy0 = dst.y, dx1 = dx0 + dst.w, dy1 = dy0 + dst.h;
    double sx0 = 0, sy0 = 0, sx1 = srcW, sy1 = srcH;
    if (part) {
        sx0 = part->x, sy0 = part->y, sx1 = sx0 + srcW, sy1 = sy0 + srcH;
        if (sx0 < 0) dx0 -= sx0 * scaleW, sx0 = 0;
        if (sx1 > image.w) dx1 -= (sx1 - image.w) * scaleW, sx1 = image.w;
        if (sy0 < 0) dy0 -= sy0 * scaleH, sy0 = 0;
        if (sy1 > image.h) dy1 -= (sy1 - image.h) * scaleH, sy1 = image.h;
    }
    dx0 -= clip.x, dx1 -= clip.x, dy0 -= clip.y, dy1 -= clip.y;
    if (dx0 < 0) sx0 -= dx0 / scaleW, dx0 = 0;
    if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / scaleW, dx1 = clip.w;
    if (dy0 < 0) sy0 -= dy0 / scaleH, dy0 = 0;
    if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / scaleH, dy1 = clip.h;
    dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
    auto whole = [](double v) { return static_cast<int>(std::round(v)); };
    SDL_Rect src{whole(sx0), whole(sy0), whole(sx1 - sx0), whole(sy1 - sy0)};
    SDL_Rect out{whole(dx0), whole(dy0), whole(dx1 - dx0), whole(dy1 - dy0)};
    const SDL_Rect bounds{0, 0, image.w, image.h};
    SDL_IntersectRect(&bounds, &src, &src);
    SDL_IntersectRect(&clip, &out, &out);
    if (out.w <= 0 || out.h <= 0 || src.w <= 0 || src.h <= 0) return false;
    from = src;
    to = out;
    return true;
}

// The box a turned w x h image needs and the sine and cosine the turn steps by, as SDL's rotozoomer works
// them out (its rotations are clockwise, and multiples of 90 degrees are made exact).
void turnedBox(int w, int h, double degrees, const SDL_FPoint& centre, SDL_Rect& box, double& cosine,
               double& sine) {
    const double rad = degrees * (std::numbers::pi / 180.0);
    const double s = std::sin(rad), c = std::cos(rad);
    double xs[4], ys[4];
    const double px[4] = {0.5, w - 0.5, 0.5, w - 0.5}, py[4] = {0.5, 0.5, h - 0.5, h - 0.5};
    for (int i = 0; i < 4; ++i) {
        const double x = px[i] - centre.x, y = py[i] - centre.y;
        xs[i] = c * x - s * y + centre.x;
        ys[i] = s * x + c * y + centre.y;
    }
    const int minx = static_cast<int>(std::floor(std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]))));
    const int maxx = static_cast<int>(std::ceil(std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]))));
    const int miny = static_cast<int>(std::floor(std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]))));
    const int maxy = static_cast<int>(std::ceil(std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))));
    box = {minx, miny, maxx - minx, maxy - miny};
    sine = -s;
    cosine = c;
    if (const int quarter = static_cast<int>(degrees / 90); quarter == degrees / 90) {
        const int q = (quarter % 4 + 4) % 4;
        if (q & 1) {
            box.w = h, box.h = w;
            cosine = 0;
            sine = q == 1 ? -1 : 1;
        } else {
            box.w = w, box.h = h;
            cosine = q == 0 ? 1 : -1;
            sine = 0;
        }
    }
}

// Narrows [x0, x1) to the steps x at which start + x * step, a 16.16 position, falls within [0, size).
void inside(int start, int step, int size, int& x0, int& x1) {
    const std::int64_t a = start, hi = static_cast<std::int64_t>(size) << 16;
    auto floorDiv = [](std::int64_t n, std::int64_t d) {
        return n / d - ((n % d != 0) && ((n < 0) != (d < 0)));
    };
    std::int64_t lo = x0, up = x1;  // up is one past the last
    if (step == 0) {
        if (a < 0 || a >= hi) up = lo;
    } else if (step > 0) {
        lo = std::max(lo, -floorDiv(a, step));  // the first x with a + x * step >= 0
        up = std::min(up, floorDiv(hi - 1 - a, step) + 1);
    } else {
        lo = std::max(lo, floorDiv(a - hi, -step) + 1);
        up = std::min(up, floorDiv(a, -step) + 1);
    }
    x0 = static_cast<int>(lo);
    x1 = static_cast<int>(std::max(lo, up));
}

// One smoothly turned pixel, as SDL's rotozoomer mixes it: across the top and the bottom pair by the 16.16
// position's fraction, each rounded down to a byte, then down between them.
inline std::uint32_t smoothTurnPixel(const std::uint32_t* at, int pitch, int ex, int ey) {
    const std::uint32_t c00 = at[0], c01 = at[1], c10 = at[pitch], c11 = at[pitch + 1];
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>(c00 >> shift & 0xFF), b = static_cast<int>(c01 >> shift & 0xFF);
        const int c = static_cast<int>(c10 >> shift & 0xFF), d = static_cast<int>(c11 >> shift & 0xFF);
        const int top = ((((b - a) * ex) >> 16) + a) & 0xFF;
        const int bottom = ((((d - c) * ex) >> 16) + c) & 0xFF;
        out |= static_cast<std::uint32_t>(((((bottom - top) * ey) >> 16) + top) & 0xFF) << shift;
    }
    return out;
}

// The image turned into `box` (zero where nothing of it lands), sampled nearest or smoothly as SDL's
// rotozoomer does.
ImageView turn(const ImageView& image, double degrees, const SDL_Rect& box, double cosine, double sine,
               const SDL_FPoint& centre, bool smooth, std::vector<std::uint32_t>& out) {
    out.assign(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h), 0);
    std::uint32_t* row = out.data();
    if (const int quarter = static_cast<int>(degrees / 90); quarter == degrees / 90) {
        // Exact quarter turns copy pixels straight across.
        const int q = (quarter % 4 + 4) % 4;
        for (int y = 0; y < box.h; ++y, row += box.w)
            for (int x = 0; x < box.w; ++x) {
                const int sx = q == 0 ? x : q == 1 ? y : q == 2 ? image.w - 1 - x : image.w - 1 - y;
                const int sy = q == 0 ? y : q == 1 ? image.h - 1 - x : q == 2 ? image.h - 1 - y : x;
                row[x] = image.pixels[static_cast<std::ptrdiff_t>(sy) * image.pitch + sx];
            }
        return {out.data(), box.w, box.h, box.w};
    }
    const int isin = static_cast<int>(sine * 65536.0), icos = static_cast<int>(cosine * 65536.0);
    const int cx = static_cast<int>(centre.x * 65536.0), cy = static_cast<int>(centre.y * 65536.0);
    constexpr int kHalf = 1 << 15;
    for (int y = 0; y < box.h; ++y, row += box.w) {
        const double fx = box.x + 0 + 0.5 - centre.x, fy = box.y + y + 0.5 - centre.y;
        const int sdx = static_cast<int>((icos * fx - isin * fy) + cx - kHalf);
        const int sdy = static_cast<int>((isin * fx + icos * fy) + cy - kHalf);
        // SDL tests every pixel of the row for landing on the image; the ones that do are one run. A smooth
        // turn's pixel lands only where it has a neighbour to the right and below to mix with.
        int x0 = 0, x1 = box.w;
        inside(sdx, icos, smooth ? image.w - 1 : image.w, x0, x1);
        inside(sdy, isin, smooth ? image.h - 1 : image.h, x0, x1);
        int px = sdx + x0 * icos, py = sdy + x0 * isin;
        if (smooth) {
            for (int x = x0; x < x1; ++x, px += icos, py += isin)
                row[x] = smoothTurnPixel(
                    image.pixels + static_cast<std::ptrdiff_t>(py >> 16) * image.pitch + (px >> 16),
                    image.pitch, px & 0xFFFF, py & 0xFFFF);
            continue;
        }
        for (int x = x0; x < x1; ++x, px += icos, py += isin)
            row[x] = image.pixels[static_cast<std::ptrdiff_t>(py >> 16) * image.pitch + (px >> 16)];
    }
    return {out.data(), box.w, box.h, box.w};
}

// SDL's generic blend of one modulated pixel, in its own sums: the modulation, then the colour multiplied
// by the alpha, then over (or added to) what is there. A frame without alpha gets 0 in the top byte.
template <bool Add, bool Alpha>
inline std::uint32_t blendPixel(std::uint32_t s, std::uint32_t d, const SDL_Color& m) {
    const std::uint32_t sa = (s >> 24) * m.a / 255;
    // Multiplying by an alpha of 255 changes nothing, so SDL's test for it need not be repeated.
    const std::uint32_t sr = ((s >> 16 & 0xFF) * m.r / 255) * sa / 255;
    const std::uint32_t sg = ((s >> 8 & 0xFF) * m.g / 255) * sa / 255;
    const std::uint32_t sb = ((s & 0xFF) * m.b / 255) * sa / 255;
    const std::uint32_t dr = d >> 16 & 0xFF, dg = d >> 8 & 0xFF, db = d & 0xFF, da = d >> 24;
    std::uint32_t r, g, b, a;
    if constexpr (Add) {
        r = std::min(255u, sr + dr), g = std::min(255u, sg + dg), b = std::min(255u, sb + db), a = da;
    } else {
        const std::uint32_t keep = 255 - sa;
        r = sr + keep * dr / 255, g = sg + keep * dg / 255, b = sb + keep * db / 255,
        a = sa + keep * da / 255;
    }
    return (Alpha ? a << 24 : 0u) | r << 16 | g << 8 | b;
}

#ifdef __SSE2__
// The same sums on four pixels at once, in 16-bit lanes. For every product of two bytes v,
// ((v + 1) * 257) >> 16 is exactly v / 255, rounded down as SDL's division is.
inline __m128i div255(__m128i v) {
    return _mm_mulhi_epu16(_mm_add_epi16(v, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

template <bool Add, bool Alpha>
inline __m128i blendHalf(__m128i s, __m128i d, __m128i mod, __m128i alphaLanes) {
    const __m128i t = div255(_mm_mullo_epi16(s, mod));  // modulated colour and alpha
    const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
    // Colours multiplied by the alpha; the alpha lane keeps the alpha itself.
    const __m128i pm = _mm_or_si128(_mm_andnot_si128(alphaLanes, div255(_mm_mullo_epi16(t, sa))),
                                    _mm_and_si128(alphaLanes, t));
    if constexpr (Add) return _mm_add_epi16(pm, d);  // saturated when packed
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), sa);
    return _mm_add_epi16(pm, div255(_mm_mullo_epi16(keep, d)));
}

template <bool Add, bool Alpha>
void blendSpan(const std::uint32_t* src, std::uint32_t* dst, int n, const SDL_Color& m) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // Clear pixels leave the frame's colours as they are, and opaque ones drawn unmodulated and blended
    // cover them, by the very sums below: texts and plates are mostly one or the other.
    const bool covers = !Add && (m.a & m.r & m.g & m.b) == 255;
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i sa = _mm_and_si128(s, alphaBytes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_setzero_si128())) == 0xFFFF) {
            if constexpr (!Alpha)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_andnot_si128(alphaBytes, d));
            continue;
        }
        if (covers && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaBytes)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                             Alpha ? s : _mm_andnot_si128(alphaBytes, s));
            continue;
        }
        const __m128i lo =
            blendHalf<Add, Alpha>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod, alphaLanes);
        const __m128i hi =
            blendHalf<Add, Alpha>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod, alphaLanes);
        __m128i out = _mm_packus_epi16(lo, hi);
        if constexpr (!Alpha)
            out = _mm_andnot_si128(alphaBytes, out);
        else if constexpr (Add)
            out = _mm_or_si128(_mm_andnot_si128(alphaBytes, out), _mm_and_si128(alphaBytes, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    for (; x < n; ++x)
        dst[x] = blendPixel<Add, Alpha>(src[x], dst[x], m);
}
#else
template <bool Add, bool Alpha>
void blendSpan(const std::uint32_t* src, std::uint32_t* dst, int n, const SDL_Color& m) {
    for (int x = 0; x < n; ++x)
        dst[x] = blendPixel<Add, Alpha>(src[x], dst[x], m);
}
#endif

// SDL's own blend for a copy it neither tints nor scales, as its per-pixel-alpha blitter does it on x86:
// a clear pixel leaves the frame as it is, an opaque one is copied whole (its top byte too, frame alpha or
// not), and the rest are mixed by >>8 in place of /255, the top byte mixed as an alpha even in a frame
// without one.
inline std::uint32_t quickPixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const std::uint32_t keep = 255 - a;
    auto mix = [&](int shift, std::uint32_t factor) {
        return ((s >> shift & 0xFF) * factor >> 8) + ((d >> shift & 0xFF) * keep >> 8);
    };
    return mix(24, 255) << 24 | mix(16, a) << 16 | mix(8, a) << 8 | mix(0, a);
}

#ifdef __SSE2__
// Two pixels of the mix above in 16-bit lanes.
inline __m128i quickHalf(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i bytes = _mm_set1_epi16(0xFF);
    // The source's alpha lane is multiplied by 255, its colours by the alpha.
    const __m128i factor = _mm_or_si128(a, _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0));
    const __m128i keep = _mm_xor_si128(a, bytes);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, factor), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
}

// Four pixels at a time; a group all clear is passed over and one all opaque copied, which is most of a
// layer of clouds.
void quickSpan(const std::uint32_t* src, std::uint32_t* dst, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i sa = _mm_and_si128(s, alphaBytes);
        const __m128i clear = _mm_cmpeq_epi32(sa, zero), opaque = _mm_cmpeq_epi32(sa, alphaBytes);
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        const __m128i mixed =
            _mm_packus_epi16(quickHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                             quickHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        const __m128i kept = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed));
        const __m128i out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, kept));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    }
    for (; x < n; ++x)
        dst[x] = quickPixel(src[x], dst[x]);
}
#else
void quickSpan(const std::uint32_t* src, std::uint32_t* dst, int n) {
    for (int x = 0; x < n; ++x)
        dst[x] = quickPixel(src[x], dst[x]);
}
#endif

// A quarter of the largest window's frame: board pieces, texts and most layers stay well below it.
constexpr std::size_t kKeptPixels = 256 * 1024;
// The turns of still images kept at once: a screenful of turned texts at three times their size.
constexpr std::size_t kKeptTurnPixels = 512 * 1024;
// Copies worked out since a large one last needed the scratch, before the scratch is let go: a layer drawn
// every few frames keeps it, instead of mapping, zeroing and unmapping megabytes each time.
constexpr std::uint64_t kLargeScratchCopies = 4096;

// Lets go of a scratch buffer that a large copy grew past what copies commonly need, so that a picture
// blended once at full screen does not keep its megabytes for the engine's life.
void trimScratch(std::vector<std::uint32_t>& buffer) {
    if (buffer.capacity() > kKeptPixels) std::vector<std::uint32_t>().swap(buffer);
}

// Whether SDL blends an unmodulated unscaled copy by quickPixel's sums: its blitter for processors with
// MMX, which x86 builds of it have and choose there; other builds and processors take other sums.
bool quickSumsKnown() {
#ifdef __MMX__
    static const bool mmx = SDL_HasMMX() == SDL_TRUE;
    return mmx;
#else
    return false;
#endif
}

}  // namespace

bool SoftCopy::handles(const CopyRequest& request) {
    if (request.blend != SDL_BLENDMODE_ADD && request.blend != SDL_BLENDMODE_BLEND) return false;
    if (request.scaleMode == SDL_ScaleModeNearest) return true;
    // SDL stretches and turns a smooth copy by sums worked out here, but scales an upright one through
    // temporary surfaces whose clipping differs.
    const bool turning = request.turned && static_cast<int>(request.degrees / 360) != request.degrees / 360;
    return turning && smoothTurnSumsKnown();
}

bool SoftCopy::smoothTurnSumsKnown() {
    // Tried once on a few pixels against SDL's own software renderer: at the image's size and stretched,
    // tinted, at the renderer's scale and not.
    static const bool known = [] {
        if (!stretchSumsKnown()) return false;
        constexpr int kW = 9, kH = 7, kFrame = 40;
        std::uint32_t pixels[kH][kW];
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t v =
                    0x9E3779B1u * static_cast<std::uint32_t>(y * kW + x + 1) ^ 0x5A5AA5A5u;
                const std::uint32_t alpha = (x + y) % 4 == 0 ? 0 : (x + y) % 4 == 1 ? 255 : v >> 24;
                pixels[y][x] = alpha << 24 | (v & 0xFFFFFF);
            }
        std::vector<std::uint32_t> background(static_cast<std::size_t>(kFrame) * kFrame);
        for (std::size_t i = 0; i < background.size(); ++i)
            background[i] = 0x85EBCA77u * static_cast<std::uint32_t>(i + 3);
        SdlSurface frame(SDL_CreateRGBSurfaceWithFormat(0, kFrame, kFrame, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!frame.get()) return false;
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame.get());
        if (!renderer) return false;
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
        bool same = texture && SDL_UpdateTexture(texture, nullptr, pixels, kW * 4) == 0;
        struct Case {
            SDL_FRect dst;
            double degrees;
            float scale;
            SDL_Color mod;
        };
        const Case cases[] = {{{5.5f, 6.25f, 9, 7}, 7, 1, {255, 200, 60, 255}},
                              {{4.5f, 3.75f, 14, 11}, -3, 1, {255, 255, 255, 180}},
                              {{3.25f, 2.5f, 6, 5}, 33, 2, {90, 255, 140, 255}},
                              {{2.75f, 3.5f, 9, 7}, -170, 2, {255, 255, 255, 255}}};
        for (const Case& c : cases) {
            if (!same) break;
            std::copy(background.begin(), background.end(), static_cast<std::uint32_t*>(frame.get()->pixels));
            SDL_SetTextureColorMod(texture, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(texture, c.mod.a);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            SDL_RenderSetScale(renderer, c.scale, c.scale);
            const SDL_Rect all{0, 0, kW, kH};
            const SDL_FPoint centre{c.dst.w / 2, c.dst.h / 3};
            SDL_RenderCopyExF(renderer, texture, &all, &c.dst, c.degrees, &centre, SDL_FLIP_NONE);
            SDL_RenderFlush(renderer);
            CopyRequest request;
            request.src = all;
            request.dst = c.dst;
            request.turned = true;
            request.degrees = c.degrees;
            request.centre = centre;
            request.scaleX = request.scaleY = c.scale;
            request.mod = c.mod;
            request.scaleMode = SDL_ScaleModeLinear;
            FrameInfo info;
            info.w = info.h = kFrame;
            info.clip = {0, 0, kFrame, kFrame};
            std::vector<std::uint32_t> ours = background;
            SoftCopy copier;
            const auto area = copier.start(ImageView{&pixels[0][0], kW, kH, kW}, request, info);
            if (!area) {
                same = false;
                break;
            }
            if (area->w > 0 && area->h > 0)
                copier.blend(ours.data() + static_cast<std::ptrdiff_t>(area->y) * kFrame + area->x, kFrame, 0,
                             area->h);
            same = std::equal(ours.begin(), ours.end(),
                              static_cast<const std::uint32_t*>(frame.get()->pixels)) &&
                   ours != background;
        }
        if (texture) SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        return same;
    }();
    return known;
}

void SoftCopy::newFrame() {
    ++frame_;
    // A turn the last frame did not draw is of an image that stopped turning, changed size or left.
    std::erase_if(kept_, [this](const KeptTurn& k) {
        if (k.frame + 1 >= frame_) return false;
        keptPixels_ -= k.pixels.size();
        return true;
    });
}

bool SoftCopy::stretchSumsKnown() {
    // Tried once on a few pixels against SDL's own stretchers, smooth and nearest, down and up and past
    // whole steps: other builds and processors may sum otherwise, and their copies are then made whole.
    static const bool known = [] {
        constexpr int kW = 7, kH = 5;
        std::uint32_t pixels[kH][kW];
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                pixels[y][x] = 0x9E3779B1u * static_cast<std::uint32_t>(y * kW + x + 1) ^ 0x5A5AA5A5u;
        SdlSurface source(
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ARGB8888));
        if (!source.get()) return false;
        const SDL_Rect part{1, 1, kW - 2, kH - 1};
        for (const bool smooth : {true, false})
            for (const auto& [w, h] : {std::pair{3, 2}, std::pair{13, 11}, std::pair{31, 9}}) {
                SdlSurface made(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
                if (!made.get()) return false;
                SDL_Rect from = part;
                const int done = smooth ? SDL_SoftStretchLinear(source.get(), &from, made.get(), nullptr)
                                        : SDL_SoftStretch(source.get(), &from, made.get(), nullptr);
                if (done != 0) return false;
                const ScaledImage scaled{{&pixels[0][0], kW, kH, kW}, part, w, h, smooth,
                                         {255, 255, 255, 255}};
                std::vector<int> across(static_cast<std::size_t>(w)), weights(across.size());
                for (int x = 0; x < w; ++x)
                    if (smooth)
                        SmoothSteps(part.w, w).at(x, across[static_cast<std::size_t>(x)],
                                                  weights[static_cast<std::size_t>(x)]);
                    else
                        across[static_cast<std::size_t>(x)] = Steps(part.w, w).at(x);
                std::vector<std::uint32_t> row(across.size());
                for (int y = 0; y < h; ++y) {
                    scaledRow(scaled, y, across.data(), weights.data(), w, row.data());
                    const auto* theirs = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const Uint8*>(made.get()->pixels) + y * made.get()->pitch);
                    if (!std::equal(row.begin(), row.end(), theirs)) return false;
                }
            }
        return true;
    }();
    return known;
}

void SoftCopy::noteScratch(std::size_t pixels) {
    if (pixels > kKeptPixels) lastLarge_ = copies_;
}

void SoftCopy::trimIdleScratch() {
    // What large copies grew, once none has needed it for a while. Before a copy is worked out, never in
    // between: a turned scaled image is read from the scratch it was made whole in.
    if (copies_ - lastLarge_ < kLargeScratchCopies) return;
    trimScratch(scaled_);
    trimScratch(turned_);
    trimScratch(row_);
    trimScratch(whole_);
}

std::optional<SDL_Rect> SoftCopy::prepare(const ImageView& image, const CopyRequest& request,
                                          const FrameInfo& frame) {
    trimIdleScratch();
    lazy_ = nullptr;
    indexed_ = nullptr;
    return start(image, request, frame);
}

std::optional<SDL_Rect> SoftCopy::prepare(const IndexedImage& image, const CopyRequest& request,
                                          const FrameInfo& frame) {
    lazy_ = nullptr;
    indexed_ = nullptr;
    to_ = {};
    if (image.w <= 0 || image.h <= 0) return to_;
    const bool turning = request.turned && static_cast<int>(request.degrees / 360) != request.degrees / 360;
    if (turning) {
        // A turn samples the copy anywhere: it is made whole first.
        whole_.assign(static_cast<std::size_t>(image.w) * static_cast<std::size_t>(image.h), 0);
        for (int y = 0; y < image.rows; ++y) {
            const std::uint8_t* in = image.indices + static_cast<std::ptrdiff_t>(y) * image.w;
            std::uint32_t* out = whole_.data() + static_cast<std::ptrdiff_t>(image.top + y) * image.w;
            for (int x = 0; x < image.w; ++x)
                out[x] = image.colours[in[x]];
        }
        noteScratch(whole_.size());
        return start(ImageView{whole_.data(), image.w, image.h, image.w}, request, frame);
    }
    indexed_ = &image;
    const auto area = start(ImageView{nullptr, image.w, image.h, image.w}, request, frame);
    if (!area) indexed_ = nullptr;
    return area;
}

std::optional<SDL_Rect> SoftCopy::prepare(const ScaledImage& image, const CopyRequest& request,
                                          const FrameInfo& frame) {
    trimIdleScratch();
    lazy_ = nullptr;
    indexed_ = nullptr;
    to_ = {};
    if (image.w <= 0 || image.h <= 0 || image.part.w <= 0 || image.part.h <= 0) return to_;
    if (!stretchSumsKnown()) return std::nullopt;
    const bool turning = request.turned && static_cast<int>(request.degrees / 360) != request.degrees / 360;
    if (turning) {
        // A turn samples the image anywhere: it is made whole first. Where SDL would first stretch it to the
        // turn's size (to the nearest pixel: the renderer's coordinates are coarser than the frame's), only
        // the pixels that stretch reads are worked out.
        const int w = static_cast<int>(request.dst.w), h = static_cast<int>(request.dst.h);
        const bool whole =
            request.src.x == 0 && request.src.y == 0 && request.src.w == image.w && request.src.h == image.h;
        if (whole && w > 0 && h > 0 && (w != image.w || h != image.h)) {
            whole_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            lazy_ = &image;
            readColumns(0, image.w, w, 0, w);
            const Steps down(image.h, h);
            for (int y = 0; y < h; ++y)
                scaledRow(image, down.at(y), across_.data(), weights_.data(), w,
                          whole_.data() + static_cast<std::ptrdiff_t>(y) * w);
            lazy_ = nullptr;
            noteScratch(whole_.size());
            CopyRequest stretched = request;
            stretched.src = {0, 0, w, h};
            return start(ImageView{whole_.data(), w, h, w}, stretched, frame);
        }
        whole_.resize(static_cast<std::size_t>(image.w) * static_cast<std::size_t>(image.h));
        lazy_ = &image;
        readColumns(0, image.w, image.w, 0, image.w);
        for (int y = 0; y < image.h; ++y)
            scaledRow(image, y, across_.data(), weights_.data(), image.w,
                      whole_.data() + static_cast<std::ptrdiff_t>(y) * image.w);
        lazy_ = nullptr;
        noteScratch(whole_.size());
        return start(ImageView{whole_.data(), image.w, image.h, image.w}, request, frame);
    }
    lazy_ = &image;
    const auto area = start(ImageView{nullptr, image.w, image.h, image.w}, request, frame);
    if (!area) lazy_ = nullptr;
    return area;
}

std::optional<SDL_Rect> SoftCopy::start(const ImageView& image, const CopyRequest& request,
                                        const FrameInfo& frame) {
    to_ = {};
    ++copies_;
    mod_ = request.mod;
    add_ = request.blend == SDL_BLENDMODE_ADD;
    plain_ = !add_ && (mod_.a & mod_.r & mod_.g & mod_.b) == 255;
    quick_ = false;
    alpha_ = frame.alpha;
    SDL_Rect src;
    const SDL_Rect bounds{0, 0, image.w, image.h};
    if (!SDL_IntersectRect(&request.src, &bounds, &src)) return to_;
    // The surface keeps the part of the clip that lies on it.
    FrameInfo on = frame;
    const SDL_Rect whole{0, 0, frame.w, frame.h};
    if (!SDL_IntersectRect(&frame.clip, &whole, &on.clip)) return to_;
    // A turn by whole turns is a plain copy.
    const bool turning = request.turned && static_cast<int>(request.degrees / 360) != request.degrees / 360;
    const auto area = turning ? turned(image, src, request, on) : upright(image, src, request, on);
    if (!area) return std::nullopt;
    return to_ = *area;
}

void SoftCopy::readRows(int at, int from, int to, int rowFrom) {
    const Steps steps(from, to);
    rowAt_ = at, rowFrom_ = rowFrom, rowInc_ = steps.inc, rowStart_ = steps.start;
}

void SoftCopy::readColumns(int at, int from, int to, int columnFrom, int count) {
    const Steps steps(from, to);
    const int n = count < 0 ? to_.w : count;
    straight_ = from == to && !lazy_ && !indexed_;
    columns_.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int x = 0; x < n; ++x)
        columns_[static_cast<std::size_t>(x)] = at + steps.at(columnFrom + x);
    if (!lazy_) return;
    // A scaled image's columns, as places in its source and their weights.
    across_.resize(columns_.size());
    weights_.assign(columns_.size(), 0);
    const SmoothSteps smooth(lazy_->part.w, lazy_->w);
    const Steps nearest(lazy_->part.w, lazy_->w);
    for (std::size_t x = 0; x < columns_.size(); ++x)
        if (lazy_->smooth)
            smooth.at(columns_[x], across_[x], weights_[x]);
        else
            across_[x] = nearest.at(columns_[x]);
}

std::optional<SDL_Rect> SoftCopy::upright(const ImageView& image, const SDL_Rect& src,
                                          const CopyRequest& request, const FrameInfo& frame) {
    // Nothing when it misses the frame in the renderer's coordinates.
    const SDL_FRect view{0, 0, static_cast<float>(frame.w / static_cast<double>(request.scaleX)),
                         static_cast<float>(frame.h / static_cast<double>(request.scaleY))};
    if (!SDL_HasIntersectionF(&request.dst, &view)) return SDL_Rect{};
    const SDL_Rect dst{
        static_cast<int>(request.dst.x * request.scaleX), static_cast<int>(request.dst.y * request.scaleY),
        static_cast<int>(request.dst.w * request.scaleX), static_cast<int>(request.dst.h * request.scaleY)};
    source_ = image;
    if (src.w == dst.w && src.h == dst.h) {
        if (!unscaledBlit()) return std::nullopt;
        if (!clipBlit(image, &src, dst.x, dst.y, frame.clip, from_, to_)) return SDL_Rect{};
        readRows(from_.y, from_.h, to_.h);
        readColumns(from_.x, from_.w, to_.w);
        return to_;
    }
    // Reaching past the frame's edge it is stretched whole first, so that clipping cannot change its
    // proportions. Only the stretched part that lands is read, row by row as it is blended.
    if (dst.x < 0 || dst.y < 0 || dst.x + dst.w > frame.w || dst.y + dst.h > frame.h) {
        if (dst.w <= 0 || dst.h <= 0) return SDL_Rect{};
        if (!unscaledBlit()) return std::nullopt;
        const ImageView stretched{nullptr, dst.w, dst.h, dst.w};
        SDL_Rect part;
        if (!clipBlit(stretched, nullptr, dst.x, dst.y, frame.clip, part, to_)) return SDL_Rect{};
        readRows(src.y, src.h, dst.h, part.y);
        readColumns(src.x, src.w, dst.w, part.x);
        return to_;
    }
    if (!clipScaledBlit(image, &src, dst, frame.clip, from_, to_)) return SDL_Rect{};
    readRows(from_.y, from_.h, to_.h);
    readColumns(from_.x, from_.w, to_.w);
    return to_;
}

std::optional<SDL_Rect> SoftCopy::turned(const ImageView& image, const SDL_Rect& src,
                                         const CopyRequest& request, const FrameInfo& frame) {
    // The turn is made at the size asked for in the renderer's coordinates, then scaled to the frame.
    const SDL_Rect dst{static_cast<int>(request.dst.x), static_cast<int>(request.dst.y),
                       static_cast<int>(request.dst.w), static_cast<int>(request.dst.h)};
    if (dst.w <= 0 || dst.h <= 0) return SDL_Rect{};
    SDL_Rect box;
    double cosine = 1, sine = 0;
    turnedBox(dst.w, dst.h, request.degrees, request.centre, box, cosine, sine);
    const SDL_Rect at{dst.x + box.x, dst.y + box.y, box.w, box.h};
    const bool unscaled = request.scaleX == 1.0f && request.scaleY == 1.0f;
    const SDL_Rect scaled{static_cast<int>(static_cast<float>(at.x) * request.scaleX),
                          static_cast<int>(static_cast<float>(at.y) * request.scaleY),
                          static_cast<int>(static_cast<float>(at.w) * request.scaleX),
                          static_cast<int>(static_cast<float>(at.h) * request.scaleY)};
    if ((unscaled || (scaled.w == box.w && scaled.h == box.h)) && !unscaledBlit()) return std::nullopt;

    const bool smooth = request.scaleMode == SDL_ScaleModeLinear;
    const auto same = [&](const KeptTurn& k) {
        return k.still == request.still && k.imageW == image.w && k.imageH == image.h &&
               SDL_RectEquals(&k.src, &src) && k.w == dst.w && k.h == dst.h && k.degrees == request.degrees &&
               k.centre.x == request.centre.x && k.centre.y == request.centre.y && k.smooth == smooth;
    };
    const auto found = request.still ? std::find_if(kept_.begin(), kept_.end(), same) : kept_.end();
    if (found != kept_.end()) {
        found->frame = frame_;
        source_ = {found->pixels.data(), box.w, box.h, box.w};
    } else {
        ImageView base{image.pixels + static_cast<std::ptrdiff_t>(src.y) * image.pitch + src.x, src.w, src.h,
                       image.pitch};
        if (src.w != dst.w || src.h != dst.h) {
            base = smooth ? smoothStretch(image, src, dst.w, dst.h, smoothAcross_, smoothWeights_, scaled_)
                          : stretch(image, src, dst.w, dst.h, scaled_);
            noteScratch(scaled_.size());
        }
        const std::size_t pixels = static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h);
        if (request.still && keptPixels_ + pixels <= kKeptTurnPixels) {
            kept_.push_back({request.still,
                             image.w,
                             image.h,
                             src,
                             dst.w,
                             dst.h,
                             request.degrees,
                             request.centre,
                             smooth,
                             {},
                             frame_});
            keptPixels_ += pixels;
            source_ =
                turn(base, request.degrees, box, cosine, sine, request.centre, smooth, kept_.back().pixels);
        } else {
            source_ = turn(base, request.degrees, box, cosine, sine, request.centre, smooth, turned_);
            noteScratch(turned_.size());
        }
    }
    const bool placed = unscaled ? clipBlit(source_, nullptr, at.x, at.y, frame.clip, from_, to_)
                                 : clipScaledBlit(source_, nullptr, scaled, frame.clip, from_, to_);
    if (!placed) return SDL_Rect{};
    if (smooth && (from_.w != to_.w || from_.h != to_.h)) {
        // SDL scales a smooth turn to the frame by stretching the part that lands smoothly into a surface of
        // its own, which it then blends unscaled; here its rows are stretched as they are blended.
        if (!unscaledBlit()) return std::nullopt;
        landing_ = {source_, from_, to_.w, to_.h, true, {255, 255, 255, 255}};
        lazy_ = &landing_;
        readRows(0, to_.h, to_.h);
        readColumns(0, to_.w, to_.w);
        return to_;
    }
    readRows(from_.y, from_.h, to_.h);
    readColumns(from_.x, from_.w, to_.w);
    return to_;
}

bool SoftCopy::unscaledBlit() {
    quick_ = plain_;
    return !quick_ || quickSumsKnown();
}

const std::uint32_t* SoftCopy::sourceRow(int y) {
    const int row =
        rowAt_ + static_cast<int>((rowStart_ + static_cast<std::uint32_t>(rowFrom_ + y) * rowInc_) >> 16);
    const std::size_t n = columns_.size();
    row_.resize(n);
    if (lazy_) {
        scaledRow(*lazy_, row, across_.data(), weights_.data(), static_cast<int>(n), row_.data());
        return row_.data();
    }
    if (indexed_) {
        const int kept = row - indexed_->top;
        if (kept < 0 || kept >= indexed_->rows) {
            // Clear pixels blend to exactly what the frame holds, but for the top byte of a frame without
            // alpha, which SDL's generic blend sets to 0.
            if (quick_ || alpha_) return nullptr;
            row_.assign(n, 0);
            return row_.data();
        }
        const std::uint8_t* in = indexed_->indices + static_cast<std::ptrdiff_t>(kept) * indexed_->w;
        for (std::size_t x = 0; x < n; ++x)
            row_[x] = indexed_->colours[in[columns_[x]]];
        return row_.data();
    }
    const std::uint32_t* src = source_.pixels + static_cast<std::ptrdiff_t>(row) * source_.pitch;
    if (straight_) return src + (n ? columns_[0] : 0);
    for (std::size_t x = 0; x < n; ++x)
        row_[x] = src[columns_[x]];
    return row_.data();
}

template <bool Add, bool Alpha>
void SoftCopy::blendRows(std::uint32_t* window, int pitch, int first, int count) {
    for (int y = first; y < first + count; ++y, window += pitch)
        if (const std::uint32_t* row = sourceRow(y)) blendSpan<Add, Alpha>(row, window, to_.w, mod_);
}

void SoftCopy::blend(std::uint32_t* window, int pitch, int first, int count) {
    count = std::min(count, to_.h - first);
    if (to_.w <= 0 || first < 0 || count <= 0) return;
    if (quick_) {
        for (int y = first; y < first + count; ++y, window += pitch)
            if (const std::uint32_t* row = sourceRow(y)) quickSpan(row, window, to_.w);
        return;
    }
    if (add_)
        alpha_ ? blendRows<true, true>(window, pitch, first, count)
               : blendRows<true, false>(window, pitch, first, count);
    else
        alpha_ ? blendRows<false, true>(window, pitch, first, count)
               : blendRows<false, false>(window, pitch, first, count);
}

}  // namespace engine::detail
