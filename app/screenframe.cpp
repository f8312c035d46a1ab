/*
 * Supplies the input and navigation helpers that screens combine: a key listener tied to its
 * owner's lifetime, a factory for touch listeners, a slide that reports its arrival, and a link
 * opener. The first three only register callbacks with the engine and return at once, so a
 * screen's own code runs later, from inside a key, touch or transition event.
 */
#include "app/screenframe.hpp"

#include <utility>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

bool isBackOrMenuUp(const engine::KeyEvent& key) {
    return key.phase == "up" && (key.name == "back" || key.name == "menu");
}

void BackKeyListener::install(engine::Engine& engine, std::function<void()> onBack) {
    remove();
    handle_ = engine.addKeyListener([onBack = std::move(onBack)](const engine::KeyEvent& key) {
        if (!isBackOrMenuUp(key)) return false;
        onBack();
        return true;
    });
}

void BackKeyListener::remove() {
    handle_.remove();
    handle_ = {};
}

engine::TouchListener touchPattern(engine::Engine& engine, TouchStyle style, std::function<bool()> ignored,
                                   std::function<void(engine::DisplayObject&)> act) {
    // The style and both callbacks move into the listener, but the engine is held by reference and
    // must outlive it.
    return [&engine, style = std::move(style), ignored = std::move(ignored),
            act = std::move(act)](engine::TouchEvent& event) {
        if (ignored && ignored()) return true;
        engine::DisplayObject* control = event.target.get();
        if (!control) return true;
        switch (event.phase) {
            case engine::TouchPhase::Began: {
                // Leaves the switch, not the listener, so the touch is still reported handled.
                if (style.actOnEndedOnly) break;
                if (style.raise) control->toFront();
                if (style.takeFocus) engine.setFocus(event.target);
                // `growOf` replaces `grow` entirely: when it returns 1 the control keeps its size
                // even though `grow` is 1.4.
                const double grow = style.growOf ? style.growOf(*control) : style.grow;
                control->xScale = control->yScale = grow;
                break;
            }
            case engine::TouchPhase::Ended:
                if (!style.actOnEndedOnly) {
                    if (style.takeFocus) engine.setFocus({});
                    control->xScale = control->yScale = 1;
                }
                // Runs last because the action may close the screen and take the control with it;
                // nothing touches the control afterwards.
                act(*control);
                break;
            case engine::TouchPhase::Cancelled:
                // A touch the system took away must not leave a control swollen or holding the focus.
                if (style.actOnEndedOnly) break;
                if (style.takeFocus) engine.setFocus({});
                control->xScale = control->yScale = 1;
                break;
            case engine::TouchPhase::Moved:
                break;
        }
        return true;
    };
}

void slideTo(engine::Engine& engine, TransitionList& list, engine::DisplayHandle target, double x, double ms,
             std::function<void()> then) {
    // With no target there is no slide, so `then` does not run either.
    if (!target.valid()) return;
    engine::TransitionParams slide;
    slide.x = x;
    slide.time = ms;
    // An empty `then` is not wrapped, since calling an empty `std::function` throws.
    if (then) slide.onComplete = [then = std::move(then)](engine::DisplayHandle) { then(); };
    list.add(engine.transitionTo(target, std::move(slide)));
}

void openExternalLink(Game& game, const ExternalLink& link) {
    gameconfig& config = game.get<gameconfig>();
    engine::Platform& platform = game.platform();
    // Tested before the rating check, so a rating entry also gets the offline alert.
    if (!config.testNetworkConnection()) {
        platform.alerts().show(
            {.title = kOfflineTitle, .message = link.offline, .buttons = {kOfflineButton}});
        return;
    }
    if (link.rating && config.getAppConfig().runningasNook == "T") {
        platform.links().showRatingPopup();
        return;
    }
    if (!platform.links().openURL(link.url) && !link.fallback.empty())
        platform.links().openURL(link.fallback);
}

}  // namespace wf
