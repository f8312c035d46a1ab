// Touch and key events as listeners receive them. Coordinates are content points (320x480), whatever the
// window.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;            // where the touch is now
    double xStart = 0, yStart = 0;  // where it began
    DisplayHandle target;           // the object whose listener is being called
    double timeMs = 0;              // the frame time it is delivered in
};

// Returns true when the touch was taken; false lets it fall through to the next object below.
using TouchListener = std::function<bool(TouchEvent&)>;

// name: "back", "menu", "down", or the key's own lower-case name; phase: "down" or "up".
struct KeyEvent {
    std::string name;
    std::string phase;
};

// Returns true when the key was handled, which stops older listeners from seeing it.
using KeyListener = std::function<bool(const KeyEvent&)>;

}  // namespace engine
