// Native-style alerts drawn by the engine itself: a modal card on the overlay layer with a title, a message
// and buttons. One shows at a time; another asked for meanwhile waits its turn. The back key answers the open
// alert with its last button. Answers reach their callbacks in the frame's alert stage, so a callback may
// open the next alert or change the screens freely.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // at least one; an empty list gets "OK"
    // The 1-based index of the button pressed.
    std::function<void(int button)> onAnswer;
};

class Alerts {
  public:
    explicit Alerts(Engine& engine);
    ~Alerts();
    Alerts(const Alerts&) = delete;
    Alerts& operator=(const Alerts&) = delete;

    // Shows the alert now, or after the ones before it are answered.
    void show(AlertRequest request);
    // The alert on screen, if any.
    const AlertRequest* current() const;
    std::size_t waiting() const { return queue_.size(); }
    // Presses button n (1-based) of the alert on screen, as a touch would; false when there is no such
    // button.
    bool press(int button);

    // The frame's alert stage: delivers answers and brings the next alert up.
    void frame();

  private:
    void present();
    void installBackKey();
    void dismiss(int button);

    Engine& engine_;
    std::deque<AlertRequest> queue_;  // front: the one on screen, once presented
    bool showing_ = false;
    Handle<Group> card_;
    ListenerHandle backKey_;
    std::vector<std::pair<std::function<void(int)>, int>> answers_;
};

}  // namespace engine
