#include "engine/platform/alerts.hpp"

#include <algorithm>

namespace engine {
namespace {

constexpr double kCardWidth = 270;
constexpr double kButtonHeight = 36;
const Color kDim{0, 0, 0, 0.55f};
const Color kCard{0.17f, 0.08f, 0.27f, 0.97f};  // plum
const Color kEdge{1.0f, 0.48f, 0.10f, 1};       // pumpkin
const Color kButton{0.29f, 0.16f, 0.48f, 1};    // dusk violet
const Color kTitle{1.0f, 0.88f, 0.54f, 1};      // candle
const Color kText{0.95f, 0.92f, 0.83f, 1};      // bone

}  // namespace

Alerts::Alerts(Engine& engine) : engine_(engine) {}

Alerts::~Alerts() {
    backKey_.remove();
    if (card_) card_->removeSelf();
}

void Alerts::show(AlertRequest request) {
    if (request.buttons.empty()) request.buttons.push_back("OK");
    queue_.push_back(std::move(request));
    if (!showing_) present();
}

const AlertRequest* Alerts::current() const {
    return showing_ ? &queue_.front() : nullptr;
}

bool Alerts::press(int button) {
    if (!showing_ || button < 1 || button > static_cast<int>(queue_.front().buttons.size())) return false;
    dismiss(button);
    return true;
}

void Alerts::present() {
    if (queue_.empty()) return;
    showing_ = true;
    const AlertRequest& request = queue_.front();
    Group& overlay = engine_.overlay();
    card_ = overlay.newGroup();
    Group& card = *card_;

    // The dimmed backdrop swallows every touch, which is what makes the alert modal.
    auto dim = card.newRect(kContentWidth / 2.0, kContentHeight / 2.0, kContentWidth, kContentHeight);
    dim->fill = kDim;
    dim->setTouchListener([](TouchEvent&) { return true; });

    TextParams titleText{.text = request.title,
                         .face = engine_.defaultFace(),
                         .size = 17,
                         .width = kCardWidth - 24,
                         .align = TextAlign::Center,
                         .color = kTitle};
    TextParams messageText{.text = request.message,
                           .face = engine_.defaultFace(),
                           .size = 14,
                           .width = kCardWidth - 24,
                           .align = TextAlign::Center,
                           .color = kText};
    auto title = card.newText(titleText);
    auto message = card.newText(messageText);
    const double titleH = request.title.empty() ? 0 : title->height();
    const double messageH = request.message.empty() ? 0 : message->height();
    const int buttons = static_cast<int>(request.buttons.size());
    // Two buttons sit side by side; three or more stack, as phone alerts do.
    const bool stacked = buttons > 2;
    const double buttonsH = stacked ? buttons * (kButtonHeight + 8) : kButtonHeight + 8;
    const double cardH = 20 + titleH + 10 + messageH + 16 + buttonsH + 8;
    const double top = (kContentHeight - cardH) / 2;
    const double cx = kContentWidth / 2.0;

    auto panel = card.newRoundedRect(cx, top + cardH / 2, kCardWidth, cardH, 12);
    panel->fill = kCard;
    panel->strokeColor = kEdge;
    panel->strokeWidth = 2;
    panel->toBack();
    dim->toBack();
    title->toFront();
    message->toFront();
    title->x = cx;
    title->y = top + 20 + titleH / 2;
    message->x = cx;
    message->y = top + 20 + titleH + 10 + messageH / 2;

    double y = top + 20 + titleH + 10 + messageH + 16 + kButtonHeight / 2;
    const double sideW = (kCardWidth - 36) / 2;
    for (int i = 0; i < buttons; ++i) {
        double bx = cx, bw = kCardWidth - 24;
        if (!stacked && buttons == 2) {
            bw = sideW;
            bx = cx + (i == 0 ? -1 : 1) * (sideW / 2 + 6);
        }
        auto button = card.newRoundedRect(bx, y, bw, kButtonHeight, 8);
        button->fill = kButton;
        button->strokeColor = kEdge;
        button->strokeWidth = 1;
        auto label = card.newText({.text = request.buttons[static_cast<std::size_t>(i)],
                                   .x = bx,
                                   .y = y,
                                   .face = engine_.defaultFace(),
                                   .size = 15,
                                   .align = TextAlign::Center,
                                   .color = kTitle});
        const int index = i + 1;
        button->setTouchListener([this, index](TouchEvent& event) {
            if (event.phase == TouchPhase::Began) engine_.setFocus(event.target);
            if (event.phase == TouchPhase::Ended) {
                engine_.setFocus({});
                press(index);
            }
            return true;
        });
        if (stacked) y += kButtonHeight + 8;
    }

    installBackKey();
}

void Alerts::installBackKey() {
    // The newest key listener is asked first; frame() reinstalls this one so it stays the newest while the
    // alert shows. The back key answers with the last button; both phone keys stop here either way.
    backKey_.remove();
    backKey_ = engine_.addKeyListener([this](const KeyEvent& key) {
        if (!showing_) return false;
        if (key.name == "back" && key.phase == "up") press(static_cast<int>(queue_.front().buttons.size()));
        return key.name == "back" || key.name == "menu";
    });
}

void Alerts::dismiss(int button) {
    AlertRequest answered = std::move(queue_.front());
    queue_.pop_front();
    showing_ = false;
    backKey_.remove();
    if (card_) card_->removeSelf();
    card_ = {};
    if (answered.onAnswer) answers_.emplace_back(std::move(answered.onAnswer), button);
}

void Alerts::frame() {
    // Answers run here, not inside the touch, so a callback can open another alert or tear screens down.
    auto answers = std::move(answers_);
    answers_.clear();
    for (auto& [callback, button] : answers)
        callback(button);
    if (!showing_ && !queue_.empty()) present();
    if (showing_) {
        // Screens built after the alert must not cover it or take the back key from it.
        card_->toFront();
        installBackKey();
    }
}

}  // namespace engine
