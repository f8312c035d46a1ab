// Handles to display objects. A parent owns its children; everything else refers to an object through a
// handle, which may outlive it: once the object is removed the handle reports !valid() and gives nothing.
#pragma once

#include <concepts>
#include <memory>
#include <stdexcept>

namespace engine {

class DisplayObject;

namespace detail {
// Shared between an object and its handles; the object clears it when it is removed.
struct Anchor {
    DisplayObject* object = nullptr;
};
}  // namespace detail

template <class T>
class Handle {
  public:
    Handle() = default;
    explicit Handle(std::shared_ptr<detail::Anchor> anchor) : anchor_(std::move(anchor)) {}
    template <class U>
    requires std::derived_from<U, T> Handle(const Handle<U>& other) : anchor_(other.anchor()) {}

    bool valid() const { return anchor_ && anchor_->object; }
    explicit operator bool() const { return valid(); }

    // The object, or nullptr once it was removed (or for an empty handle).
    T* get() const { return valid() ? static_cast<T*>(anchor_->object) : nullptr; }
    // The object; using a handle whose object is gone is a programming error.
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* object = get();
        if (!object) throw std::logic_error("display object used after it was removed");
        return *object;
    }

    // The same object as a more specific kind, or an empty handle when it is not one.
    template <class U>
    Handle<U> as() const {
        if (!valid() || !dynamic_cast<U*>(anchor_->object)) return {};
        return Handle<U>(anchor_);
    }

    // Handles are equal when they refer to the same object (two empty handles are equal).
    template <class U>
    bool operator==(const Handle<U>& other) const {
        return anchor_ == other.anchor();
    }

    const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }

  private:
    std::shared_ptr<detail::Anchor> anchor_;
};

using DisplayHandle = Handle<DisplayObject>;

}  // namespace engine
