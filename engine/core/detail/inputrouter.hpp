// Touches and keys on their way to the game: queued as they arrive (from the window or injected), then
// delivered in the frame's input step, a touch to the object holding the focus or else to the topmost one
// that takes it, a key to the newest listener first. Internal to the core.
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "engine/core/detail/scheduler.hpp"
#include "engine/core/display.hpp"
#include "engine/core/geometry.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/input.hpp"

namespace engine::detail {

class Core;

// Whether an object (and so its subtree) is offered touches at all.
bool takesTouches(const DisplayObject& object);

class InputRouter {
  public:
    explicit InputRouter(Core& core) : core_(core) {}

    // Input waiting for the next frame.
    struct TouchInput {
        TouchPhase phase;
        double x, y;
    };
    std::vector<std::variant<TouchInput, KeyEvent>> queue;
    DisplayHandle focus;
    double touchStartX = 0, touchStartY = 0;
    std::vector<std::shared_ptr<ListenerSlot>> keyListeners;

    // Delivers what is queued, in the order it came; what the listeners queue meanwhile waits for the next
    // frame.
    void dispatch();
    // Adds the objects under `object` (drawn with `world`) that take a touch at a content point, topmost
    // first.
    static void collectHits(const DisplayObject& object, const Affine& world, double x, double y,
                            std::vector<DisplayHandle>& out);

  private:
    void dispatchTouch(TouchPhase phase, double x, double y);
    void dispatchKey(const KeyEvent& key);

    Core& core_;
};

}  // namespace engine::detail
