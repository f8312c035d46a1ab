/*
 * Keeps one OpenAL buffer and its share of the owner's tally in step: a successful fill() counts
 * its bytes in, and the destructor counts them out.
 */
#include "engine/audio/detail/albuffer.hpp"

#include <utility>

namespace engine::detail {

ALenum pcm16Format(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

std::optional<AlBuffer> AlBuffer::make(std::size_t* tally) {
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return std::nullopt;
    return AlBuffer(id, tally);
}

AlBuffer::AlBuffer(AlBuffer&& other) noexcept
    : id_(std::exchange(other.id_, 0)), tally_(other.tally_), bytes_(std::exchange(other.bytes_, 0)) {}

AlBuffer& AlBuffer::operator=(AlBuffer&& other) noexcept {
    // The buffer held here before passes to `other` and is deleted, and uncounted, when that is
    // destroyed.
    std::swap(id_, other.id_);
    std::swap(tally_, other.tally_);
    std::swap(bytes_, other.bytes_);
    return *this;
}

AlBuffer::~AlBuffer() {
    if (id_ == 0) return;
    alDeleteBuffers(1, &id_);
    *tally_ -= bytes_;
}

bool AlBuffer::fill(ALenum format, const void* data, std::size_t bytes, int rate) {
    alGetError();
    alBufferData(id_, format, data, ALsizei(bytes), rate);
    // A refused fill leaves the tally alone; refilling 4000 bytes with 6000 raises it by 2000.
    if (alGetError() != AL_NO_ERROR) return false;
    *tally_ += bytes;
    *tally_ -= std::exchange(bytes_, bytes);
    return true;
}

}  // namespace engine::detail
