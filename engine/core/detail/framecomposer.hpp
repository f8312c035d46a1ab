// Draws the display tree into the frame. The software renderer pays for every pixel of every draw, so there a
// frame redraws only what changed, over the kept frame and the kept backdrop; any other renderer draws every
// frame whole. Internal to the core.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/detail/backdrop.hpp"
#include "engine/core/detail/drawcontext.hpp"
#include "engine/core/detail/resources.hpp"
#include "engine/core/display.hpp"
#include "engine/core/geometry.hpp"

namespace engine::detail {

class Core;

class FrameComposer {
  public:
    explicit FrameComposer(Core& core) : core_(core) {}

    // Software drawing keeps the last frame's content: a frame redraws only the areas where a leaf differs
    // from the last frame's (in what it draws or where), every leaf clipped to them. Where the content fills
    // the output, the output's own surface keeps it; letterboxed, a texture does, copied whole onto the
    // output in one opaque pass. What stays the same, however deep in the tree, costs nothing to draw again.
    struct Composed {
        SdlPtr<SDL_Texture> texture;          // only while letterboxed
        SDL_Rect rect{};                      // the content rectangle it was made for
        const SDL_Surface* output = nullptr;  // the surface it was drawn on, where that is the output
        bool valid = false;                   // holds the last frame
        // The window shows it as it stands: a frame that changes nothing presents nothing.
        bool shown = false;
        SoftFrame soft;
    };
    Composed composed;
    Backdrop backdrop;
    // The last frame's leaves as its signing pass found them: what each draws and the area it covers.
    std::vector<std::uint64_t> lastSigns;
    std::vector<Bounds> lastBoxes;

    // Draws the frame; false when the output already showed it and was left as it was.
    bool render();
    // One pass over both roots with `dc`'s settings, flushed at the end.
    void drawTree(DrawContext& dc);
    // Draws one object of the tree with `dc`: a group draws its children through here, each leaf is numbered
    // in drawing order, signed in a signing pass, and otherwise drawn only when the pass's range and area
    // take it.
    static void drawObject(DisplayObject& object, DrawContext& dc, const Affine& world, float alpha);

  private:
    // Software drawing: brings the kept frame up to date (see Composed) and copies it to the output unless
    // the output shows it already (`copied` says which); false when it cannot, and the frame is to be drawn
    // whole.
    bool renderComposed(const DrawContext& settings, bool& copied);
    // The content areas (in points) where this frame's leaves differ from the last frame's.
    std::vector<SDL_Rect> changedAreas(const std::vector<std::uint64_t>& signs,
                                       const std::vector<Bounds>& boxes) const;

    Core& core_;
};

}  // namespace engine::detail
