#include "engine/core/detail/framecomposer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/detail/core.hpp"

namespace engine::detail {

namespace {
// A backdrop is made only where drawing its leaves costs this many screens of pixels: one opaque picture is
// as quick to draw again.
constexpr double kBackdropScreens = 2;
// A backdrop grows to take in leaves that settled over it once they cover this much of a screen (a faded bat
// held close to the viewer, drawn again and again in every area the level changes).
constexpr double kGrowScreens = 0.5;
}  // namespace

void FrameComposer::drawObject(DisplayObject& object, DrawContext& dc, const Affine& world, float alpha) {
    if (object.kind() == DisplayKind::Group) {
        object.draw(dc, world, alpha);
        return;
    }
    const std::size_t index = dc.leaf++;
    if (dc.signing) {
        dc.digest = 0;
        dc.box = Bounds::none();
        object.draw(dc, world, alpha);
        dc.signs.push_back(dc.digest);
        dc.boxes.push_back(dc.box);
        return;
    }
    if (index < dc.fromLeaf || index >= dc.toLeaf) return;
    if (dc.cull) {
        const Bounds& b = (*dc.leafBoxes)[index];
        if (b.empty() || b.xMax < dc.cull->xMin || b.xMin > dc.cull->xMax || b.yMax < dc.cull->yMin ||
            b.yMin > dc.cull->yMax)
            return;
    }
    object.draw(dc, world, alpha);
}

void FrameComposer::drawTree(DrawContext& dc) {
    for (Group* root : {core_.stage.get(), core_.overlay.get()})
        if (root->isVisible) drawObject(*root, dc, root->localTransform(), 1.0f);
    dc.flush();
}

namespace {

// Past this many separate areas one pass over their union costs less than a pass for each.
constexpr std::size_t kMaxAreas = 6;

// The whole points around a content box, one more on each side: filtering and rounding may reach a pixel
// beyond the box.
SDL_Rect pointsAround(const Bounds& b) {
    const int x0 = static_cast<int>(std::floor(b.xMin)) - 1, y0 = static_cast<int>(std::floor(b.yMin)) - 1;
    const int x1 = static_cast<int>(std::ceil(b.xMax)) + 1, y1 = static_cast<int>(std::ceil(b.yMax)) + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

bool sameBounds(const Bounds& a, const Bounds& b) {
    return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

// How much of the content the leaves from `from` up to `to` cover, in screens, counting overlaps again: what
// drawing them costs.
double screensCovered(const std::vector<Bounds>& boxes, std::size_t from, std::size_t to) {
    double area = 0;
    for (std::size_t i = from; i < to && i < boxes.size(); ++i) {
        const Bounds& b = boxes[i];
        if (b.empty()) continue;
        const double w = std::min<double>(b.xMax, kContentWidth) - std::max(b.xMin, 0.0);
        const double h = std::min<double>(b.yMax, kContentHeight) - std::max(b.yMin, 0.0);
        if (w > 0 && h > 0) area += w * h;
    }
    return area / (static_cast<double>(kContentWidth) * kContentHeight);
}

// The pictures drawn by leaves below `leaf` and by none from it on.
std::vector<std::uint64_t> onlyBelow(const std::vector<std::pair<std::size_t, std::uint64_t>>& pictures,
                                     std::size_t leaf) {
    std::vector<std::uint64_t> below, above;
    for (const auto& [at, id] : pictures)
        (at < leaf ? below : above).push_back(id);
    std::sort(below.begin(), below.end());
    below.erase(std::unique(below.begin(), below.end()), below.end());
    std::sort(above.begin(), above.end());
    std::erase_if(below,
                  [&](std::uint64_t id) { return std::binary_search(above.begin(), above.end(), id); });
    return below;
}

}  // namespace

std::vector<SDL_Rect> FrameComposer::changedAreas(const std::vector<std::uint64_t>& signs,
                                                  const std::vector<Bounds>& boxes) const {
    std::vector<SDL_Rect> areas;
    auto add = [&](const Bounds& b) {
        if (b.empty()) return;
        SDL_Rect r = pointsAround(b);
        const SDL_Rect content{0, 0, kContentWidth, kContentHeight};
        if (!SDL_IntersectRect(&r, &content, &r)) return;
        // Overlapping areas become one, so that no pixel is drawn over twice.
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = areas.begin(); it != areas.end(); ++it) {
                if (!SDL_HasIntersection(&*it, &r)) continue;
                SDL_UnionRect(&*it, &r, &r);
                areas.erase(it);
                merged = true;
                break;
            }
        }
        areas.push_back(r);
    };
    const std::size_t n = signs.size(), m = lastSigns.size();
    if (n == m) {
        // The same leaves in the same order, most likely: each one that differs marks where it was and is.
        for (std::size_t i = 0; i < n; ++i)
            if (signs[i] != lastSigns[i] || !sameBounds(boxes[i], lastBoxes[i])) {
                add(lastBoxes[i]);
                add(boxes[i]);
            }
    } else {
        // Leaves came or went: everything between the common bottom and the common top may have moved in
        // the drawing order.
        std::size_t bottom = 0, top = 0;
        while (bottom < n && bottom < m && signs[bottom] == lastSigns[bottom])
            ++bottom;
        while (top < n - bottom && top < m - bottom && signs[n - 1 - top] == lastSigns[m - 1 - top])
            ++top;
        for (std::size_t i = bottom; i < m - top; ++i)
            add(lastBoxes[i]);
        for (std::size_t i = bottom; i < n - top; ++i)
            add(boxes[i]);
    }
    if (areas.size() > kMaxAreas) {
        SDL_Rect all = areas.front();
        for (const SDL_Rect& r : areas)
            SDL_UnionRect(&all, &r, &all);
        areas.assign(1, all);
    }
    return areas;
}

bool FrameComposer::renderComposed(const DrawContext& settings, bool& copied) {
    copied = false;
    DrawContext signer;
    signer.core = &core_;
    signer.scale = settings.scale;
    signer.preferCopies = settings.preferCopies;
    signer.signing = true;
    drawTree(signer);

    SDL_Renderer* r = core_.renderer.get();
    const SDL_Rect rect = core_.contentRect();
    int w = 0, h = 0;
    core_.outputSize(w, h);
    // Filling the output, the content is drawn on the output's own surface, which keeps it from frame to
    // frame: no frame-sized texture and no copy of it a frame. The software renderer draws a window on the
    // window's surface.
    SDL_Surface* output = nullptr;
    if (rect.x == 0 && rect.y == 0 && rect.w == w && rect.h == h)
        output = core_.surface ? core_.surface.get() : SDL_GetWindowSurface(core_.window.get());
    if (output && (output->w != w || output->h != h || SDL_MUSTLOCK(output))) output = nullptr;
    if (output) {
        composed.texture.reset();
        if (output != composed.output || !SDL_RectEquals(&rect, &composed.rect)) composed.valid = false;
    } else if (!composed.texture || !SDL_RectEquals(&rect, &composed.rect)) {
        composed.valid = false;
        // In the output's own format the copy out is a plain copy of memory, not a conversion per pixel.
        const Uint32 format =
            core_.surface ? core_.surface->format->format : SDL_GetWindowPixelFormat(core_.window.get());
        composed.texture.reset(SDL_CreateTexture(
            r, format == SDL_PIXELFORMAT_UNKNOWN ? Uint32{SDL_PIXELFORMAT_ARGB8888} : format,
            SDL_TEXTUREACCESS_TARGET, rect.w, rect.h));
        if (!composed.texture) return false;
    }
    composed.rect = rect;
    composed.output = output;
    // The bottom leaves as they were in the last frame.
    std::size_t steady = 0;
    if (composed.valid) {
        const std::size_t n = std::min(signer.signs.size(), lastSigns.size());
        while (steady < n && signer.signs[steady] == lastSigns[steady] &&
               sameBounds(signer.boxes[steady], lastBoxes[steady]))
            ++steady;
    }
    backdrop.observe(steady, output != nullptr);
    // Made in a frame drawn whole: the bottom leaves first, kept, then the rest over them. Grown, from the
    // backdrop it was, with the settled leaves over it.
    const std::size_t settled = backdrop.settled();
    const bool grow = output && backdrop.leaves > 0 && settled > backdrop.leaves &&
                      screensCovered(signer.boxes, backdrop.leaves, settled) >= kGrowScreens;
    const std::size_t still = grow ? settled : backdrop.still();
    const bool makeBackdrop = grow || (output && backdrop.leaves == 0 && backdrop.wait == 0 && still > 0 &&
                                       screensCovered(signer.boxes, 0, still) >= kBackdropScreens);
    std::vector<SDL_Rect> areas;
    if (composed.valid && !makeBackdrop)
        areas = changedAreas(signer.signs, signer.boxes);
    else
        areas.push_back({0, 0, kContentWidth, kContentHeight});
    const std::vector<std::pair<std::size_t, std::uint64_t>> pictures = std::move(signer.pictures);
    lastSigns = std::move(signer.signs);
    lastBoxes = std::move(signer.boxes);

    if (!areas.empty()) {
        core_.newDrawnFrame();
        composed.soft.copier.newFrame();
        // Drawn as the content would be: the same scale, from the content's own corner.
        float sx = 1, sy = 1;
        SDL_RenderGetScale(r, &sx, &sy);
        composed.valid = false;
        SoftFrame& soft = composed.soft;
        soft.format = SDL_PIXELFORMAT_UNKNOWN;
        if (output) {
            soft.pixels = static_cast<std::uint32_t*>(output->pixels);
            soft.pitch = output->pitch / 4;
            soft.texture = nullptr;
            soft.format = output->format->format;
        } else {
            if (SDL_SetRenderTarget(r, composed.texture.get()) != 0) return false;
            SDL_RenderSetScale(r, sx, sy);
            soft.pixels = nullptr;
            soft.texture = composed.texture.get();
            SDL_QueryTexture(soft.texture, &soft.format, nullptr, nullptr, nullptr);
        }
        const bool blendsHere =
            soft.format == SDL_PIXELFORMAT_ARGB8888 || soft.format == SDL_PIXELFORMAT_RGB888;
        soft.info.w = rect.w, soft.info.h = rect.h;
        soft.info.alpha = soft.format == SDL_PIXELFORMAT_ARGB8888;
        // The output's rows of a rectangle of its pixels, to or from the backdrop.
        auto copyRows = [&](const SDL_Rect& box, bool toBackdrop) {
            SDL_Rect on;
            const SDL_Rect whole{0, 0, output->w, output->h};
            if (!SDL_IntersectRect(&box, &whole, &on)) return;
            for (int y = on.y; y < on.y + on.h; ++y) {
                std::uint32_t* frameRow = soft.pixels + static_cast<std::ptrdiff_t>(y) * soft.pitch + on.x;
                std::uint32_t* backRow =
                    backdrop.pixels.data() + static_cast<std::ptrdiff_t>(y) * output->w + on.x;
                std::memcpy(toBackdrop ? backRow : frameRow, toBackdrop ? frameRow : backRow,
                            static_cast<std::size_t>(on.w) * 4);
            }
        };
        for (const SDL_Rect& area : areas) {
            SDL_RenderSetClipRect(r, &area);
            // The clip in the frame's pixels, as the renderer works it out from the area.
            auto pixels = [](int v, float scale) {
                return static_cast<int>(std::floor(v * static_cast<double>(scale)));
            };
            soft.info.clip = {pixels(area.x, sx), pixels(area.y, sy), pixels(area.w, sx), pixels(area.h, sy)};
            DrawContext pass;
            pass.renderer = r;
            pass.core = &core_;
            pass.scale = settings.scale;
            pass.preferCopies = settings.preferCopies;
            if (blendsHere) pass.soft = &soft;
            pass.leafBoxes = &lastBoxes;
            pass.cull = Bounds{static_cast<double>(area.x), static_cast<double>(area.y),
                               static_cast<double>(area.x + area.w), static_cast<double>(area.y + area.h)};
            if (backdrop.leaves > 0) {
                // What the queue still holds lands before the backdrop is laid.
                SDL_RenderFlush(r);
                copyRows(soft.info.clip, false);
                pass.fromLeaf = backdrop.leaves;
            } else {
                // The area starts from the black the output is cleared to.
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_RenderFillRect(r, &area);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            }
            if (makeBackdrop) {
                pass.toLeaf = still;
                drawTree(pass);
                SDL_RenderFlush(r);
                const std::vector<std::uint64_t> kept = onlyBelow(pictures, still);
                core_.textures->keptInBackdrop(kept);
                // What this frame drew of them is gone with them.
                std::erase_if(core_.frameCopies, [&](const Core::FrameCopy& c) {
                    return std::binary_search(kept.begin(), kept.end(), c.id);
                });
                backdrop.pixels.resize(static_cast<std::size_t>(output->w) *
                                       static_cast<std::size_t>(output->h));
                copyRows({0, 0, output->w, output->h}, true);
                backdrop.leaves = still;
                backdrop.age = 0;
                pass.leaf = 0;
                pass.fromLeaf = still;
                pass.toLeaf = SIZE_MAX;
            }
            drawTree(pass);
        }
        SDL_RenderSetClipRect(r, nullptr);
        if (output)
            SDL_RenderFlush(r);
        else
            SDL_SetRenderTarget(r, nullptr);
    }
    composed.valid = true;
    if (areas.empty() && composed.shown) return true;
    if (!output) {
        // The bands beside a letterboxed content stay black.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetTextureBlendMode(composed.texture.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, composed.texture.get(), nullptr, nullptr);
    }
    composed.shown = copied = true;
    return true;
}

bool FrameComposer::render() {
    SDL_Renderer* r = core_.renderer.get();
    DrawContext dc;
    dc.renderer = r;
    dc.core = &core_;
    dc.scale = core_.outputScale();
    dc.preferCopies = core_.software;
    // The frame's draws are over: pictures no frame drew lately give their pixels back. One that could not be
    // decoded drew nothing, so the next frame draws everything again and it shows as soon as it can.
    const auto endFrame = [this] {
        if (core_.textures->endFrame()) composed.valid = false;
    };
    // The software renderer pays for every pixel of every draw: there, only what changed is drawn again.
    if (bool copied = false; core_.software && renderComposed(dc, copied)) {
        endFrame();
        return copied;
    }
    composed.shown = false;
    core_.newDrawnFrame();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    drawTree(dc);
    endFrame();
    return true;
}

}  // namespace engine::detail
