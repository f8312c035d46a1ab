// The OpenAL buffers the engine's sound fills: each one counts the bytes of samples it holds into a tally its
// owner keeps, so the Audio can say how much it holds at any moment. Internal to the audio.
#pragma once

#include <AL/al.h>

#include <cstddef>
#include <optional>

namespace engine::detail {

// The OpenAL format of 16-bit samples with this many channels (1 or 2).
ALenum pcm16Format(int channels);

// One OpenAL buffer, counting the bytes of samples it holds into a tally kept by its owner. Freed only after
// every source has let go of it, or OpenAL refuses with AL_INVALID_VALUE.
class AlBuffer {
  public:
    // Makes a new empty buffer counting into `tally`, on the current context; none when OpenAL has none left.
    // The tally must outlive the buffer.
    static std::optional<AlBuffer> make(std::size_t* tally);

    AlBuffer() = default;
    // Takes over an OpenAL buffer already made; it counts into `tally` from its first fill().
    AlBuffer(ALuint id, std::size_t* tally) : id_(id), tally_(tally) {}
    AlBuffer(AlBuffer&& other) noexcept;
    AlBuffer& operator=(AlBuffer&& other) noexcept;
    // Deletes the buffer and counts its samples out of the tally.
    ~AlBuffer();

    // The OpenAL name of the buffer; 0 for an empty one.
    ALuint id() const { return id_; }
    // Replaces the samples; only while no source has the buffer. False when OpenAL refuses them.
    bool fill(ALenum format, const void* data, std::size_t bytes, int rate);

  private:
    ALuint id_ = 0;
    std::size_t* tally_ = nullptr;
    std::size_t bytes_ = 0;
};

}  // namespace engine::detail
