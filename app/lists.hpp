// The lists of running transitions and timers that each screen (or other owner) keeps so it can stop them all
// when it is left. Operations that start work for an owner append its handles to the owner's list.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/core/transition.hpp"

namespace wf {

template <class H>
class HandleList {
  public:
    HandleList() : items_(std::make_shared<std::vector<H>>()) {}
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    // A moved-from list is empty and still usable.
    HandleList(HandleList&& other)
        : items_(std::exchange(other.items_, std::make_shared<std::vector<H>>())) {}
    HandleList& operator=(HandleList&& other) {
        if (this != &other) items_ = std::exchange(other.items_, std::make_shared<std::vector<H>>());
        return *this;
    }

    void add(H handle) { items_->push_back(std::move(handle)); }
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const std::vector<H>& handles() const { return *items_; }

    // Cancels every handle, first to last, and empties the list. Work that a cancel starts and appends is
    // cancelled too. Cancelling one that already finished does nothing.
    void cancelAll() {
        while (!items_->empty()) {
            H first = items_->front();
            items_->erase(items_->begin());
            first.cancel();
        }
    }

    // A reference that chained steps keep instead of the list itself, so a step that runs after its owner is
    // gone appends nowhere.
    class Ref {
      public:
        Ref() = default;
        explicit Ref(std::weak_ptr<std::vector<H>> items) : items_(std::move(items)) {}
        void add(H handle) const {
            if (auto items = items_.lock()) items->push_back(std::move(handle));
        }

      private:
        std::weak_ptr<std::vector<H>> items_;
    };
    Ref ref() const { return Ref(items_); }

  private:
    std::shared_ptr<std::vector<H>> items_;
};

using TransitionList = HandleList<engine::TransitionHandle>;
using TimerList = HandleList<engine::TimerHandle>;

}  // namespace wf
