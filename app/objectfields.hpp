// The game's own fields on display objects, shared by every screen, the board and the effects, stored on each
// object through the engine's typed data slot: `fields(object).hasbutton = true`. Touch handlers read what a
// touch means from `id`, `type`, `kind` and `levelmode`; the cleanup helper reads what to release from
// `hasbutton`, the four timers and `isBitmapText`.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/core/display.hpp"
#include "engine/core/timer.hpp"

namespace wf {

// Work handed to an operation to run once, when that operation's animation or touch ends.
struct ActionObject {
    std::function<void()> exec;

    ActionObject() = default;
    explicit ActionObject(std::function<void()> fn) : exec(std::move(fn)) {}
    explicit operator bool() const { return static_cast<bool>(exec); }
    // Runs the work if there is any.
    void run() const {
        if (exec) exec();
    }
};

struct ObjectFields {
    // What a touch on the object means.
    std::string id;
    std::string type;
    std::string kind;
    std::string levelmode;
    ActionObject exec;
    bool isbutton = false;  // a panel button

    // The cleanup contract.
    bool hasbutton = false;  // the board's piece touch handler is attached
    engine::TimerHandle pesttimer;
    engine::TimerHandle crawltimer;
    engine::TimerHandle bombtimer;
    engine::TimerHandle lightuptimer;
    bool isBitmapText = false;

    // The resting y that a fall-in animation returns to.
    double origy = 0;
};

// The game's fields of an object, made empty on first use.
inline ObjectFields& fields(engine::DisplayObject& object) {
    return object.data<ObjectFields>();
}
// The fields when the object has any, else nullptr; for readers that must not add them.
inline ObjectFields* findFields(const engine::DisplayObject& object) {
    return object.findData<ObjectFields>();
}

// Pauses (or resumes) the animator timer that each child of a group carries in `lightuptimer`.
inline void toggleLightupTimers(const engine::Group& group, bool resume) {
    for (const auto& child : group.children()) {
        const ObjectFields* f = findFields(*child);
        if (!f) continue;
        if (resume)
            f->lightuptimer.resume();
        else
            f->lightuptimer.pause();
    }
}

}  // namespace wf
