// Which of SDL's renderers draws a window. Without a graphics card (a virtual machine, a remote desktop, an X
// server such as Xvfb), SDL's accelerated renderer is OpenGL rasterized on the CPU: it costs cores where
// SDL's software renderer, on which the engine draws again only what changed, costs a small share of one.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// What the user's environment, or the program's own SDL hints, already ask of the renderers; empty when
// unset.
struct RendererAsks {
    std::string_view renderDriver;             // SDL_RENDER_DRIVER
    std::string_view framebufferAcceleration;  // SDL_FRAMEBUFFER_ACCELERATION
};

struct RendererPlan {
    bool software = false;        // replace SDL's own choice by its software renderer
    bool framebufferOff = false;  // and hand its frames to the window directly, not through an OpenGL texture
    friend bool operator==(const RendererPlan&, const RendererPlan&) = default;
};

// True when an OpenGL renderer string names a rasterizer that runs on the CPU (Mesa's llvmpipe, softpipe and
// swrast, or one that calls itself a software rasterizer).
bool isSoftwareRasterizer(std::string_view glRenderer);

// The renderer for a window whose renderer of SDL's own choice reported glRenderer as its OpenGL renderer
// string (empty when it is not an OpenGL one). A renderer the user named stays; so does a framebuffer
// setting the user made.
RendererPlan chooseRenderer(const RendererAsks& asks, std::string_view glRenderer);

// The OpenGL renderer string of the renderer SDL picks for a window of its video driver; empty when that is
// not an OpenGL renderer or no answer came. Before this process has started SDL's video, a child process
// asks, so that an OpenGL library (which, once loaded, stays loaded with its rasterizer's threads) never
// enters this one; after, it is asked here. Takes a fraction of a second.
std::string probeGlRenderer();

}  // namespace engine
