// The OpenAL source behind each of the engine's channels, owned so that it is stopped and let go of its
// buffers before OpenAL deletes it. Internal to the audio.
#pragma once

#include <AL/al.h>

#include <utility>

namespace engine::detail {

// One OpenAL source; it stops and lets go of its buffers before it is deleted.
class AlSource {
  public:
    AlSource() = default;
    // Takes over an OpenAL source already made.
    explicit AlSource(ALuint id) : id_(id) {}
    AlSource(AlSource&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    AlSource& operator=(AlSource&& other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    // Stops the source, takes its buffers off it and deletes it.
    ~AlSource() {
        if (id_ == 0) return;
        alSourceStop(id_);
        alSourcei(id_, AL_BUFFER, 0);
        alDeleteSources(1, &id_);
    }
    // The OpenAL name of the source; 0 for an empty one.
    ALuint id() const { return id_; }

  private:
    ALuint id_ = 0;
};

}  // namespace engine::detail
