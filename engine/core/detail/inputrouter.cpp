/*
 * Hands queued touches and keys to listeners. While the focus handle is valid a touch goes to that
 * object alone, otherwise through the hits in order until a listener returns true. Keys run
 * through the listener slots from the last added back, stopping the same way.
 */
#include "engine/core/detail/inputrouter.hpp"

#include "engine/core/detail/core.hpp"

namespace engine::detail {

void InputRouter::dispatch() {
    auto pending = std::move(queue);
    // Input that a listener queues during the loop stays here for the next dispatch.
    queue.clear();
    for (auto& item : pending) {
        if (auto* t = std::get_if<TouchInput>(&item))
            dispatchTouch(t->phase, t->x, t->y);
        else
            dispatchKey(std::get<KeyEvent>(item));
    }
}

bool takesTouches(const DisplayObject& o) {
    // Hidden, or fully transparent: the game parks things it wants touchable at alpha 0.01 for this reason.
    return o.isVisible && o.alpha > 0;
}

void InputRouter::collectHits(const DisplayObject& object, const Affine& world, double x, double y,
                              std::vector<DisplayHandle>& out) {
    auto inside = [&](const DisplayObject& o, const Affine& m) {
        const Bounds b = o.localBounds();
        if (b.empty()) return false;
        // The point moves into the object's own coordinates: with a world shift of 100 in x, a
        // touch at 130 is tested at 30.
        const Point p = m.inverse().apply(Point{x, y});
        return b.contains(p.x, p.y);
    };
    if (const auto* group = dynamic_cast<const Group*>(&object)) {
        const Point off = group->childOffset();
        const Affine inner = world * Affine::translate(off.x, off.y);
        // Children A, B give the hits B, A, then the group itself.
        for (auto it = group->children_.rbegin(); it != group->children_.rend(); ++it) {
            const DisplayObject& c = **it;
            if (takesTouches(c)) collectHits(c, inner * c.localTransform(), x, y, out);
        }
    }
    if (object.touch_ && inside(object, world)) out.push_back(object.handle());
}

void InputRouter::dispatchTouch(TouchPhase phase, double x, double y) {
    if (phase == TouchPhase::Began) {
        touchStartX = x;
        touchStartY = y;
    }
    TouchEvent event{phase, x, y, touchStartX, touchStartY, {}, core_.frameTime};
    auto deliver = [&event](const DisplayHandle& h) {
        DisplayObject* o = h.get();
        if (!o || !o->touch_) return false;
        event.target = h;
        // A copy, so that a listener that replaces or clears itself is not destroyed while it runs.
        TouchListener fn = o->touch_;
        return fn(event);
    };
    // A focused object without a touch listener still keeps the touch from all others.
    if (focus.valid()) {
        deliver(focus);
    } else {
        for (const DisplayHandle& h : core_.engine.hitTest(x, y))
            if (deliver(h)) break;
    }
    // Cleared after delivery, so the focused object also gets the closing phase.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) focus = {};
}

void InputRouter::dispatchKey(const KeyEvent& key) {
    // Listeners added during the walk miss this key; removed ones are skipped by their flag.
    const auto snapshot = keyListeners;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        ListenerSlot& slot = **it;
        if (slot.removed || !slot.onKey) continue;
        if (slot.onKey(key)) break;
    }
    std::erase_if(keyListeners, [](const auto& s) { return s->removed; });
}

}  // namespace engine::detail
