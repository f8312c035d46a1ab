// One play of a long clip, decoded as it plays: a decoder of its own and a few buffers that take turns on the
// queue of the source that plays it, refilled once a frame on a card and between render slices headless.
// Internal to the audio.
#pragma once

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clipdecoder.hpp"
#include "engine/audio/detail/albuffer.hpp"

namespace engine::detail {

class Stream {
  public:
    // An empty stream with no decoder; only start() makes one that plays.
    Stream() = default;

    // Sets up the decoder and the buffers (counting into `tally`) of a play of `clip` with `loops` extra
    // passes (-1: for ever); null, with one line naming `path`, when it cannot start. Nothing is queued yet.
    static std::unique_ptr<Stream> start(const EncodedClip& clip, const std::string& path, int loops,
                                         std::size_t* tally);

    // Decodes the next piece into one of the spare buffers and queues it on the source. False when no buffer
    // is spare or the decoder has given its last sample (or failed, with one line).
    bool queueNext(ALuint source);
    // Takes back the buffers the source has played and fills them again, while the decoder has more.
    void refill(ALuint source);
    // Device frames a mixer at `mixRate` may render before the source would reach the end of what is queued
    // on it; very many when the source is not playing or the stream has queued its end.
    std::int64_t framesAhead(ALuint source, int mixRate) const;

    // True once the decoder gave its last sample: what is queued is all there is.
    bool drained() const { return drained_; }
    // True while no buffer is on the source's queue.
    bool nothingQueued() const { return queued_.empty(); }

  private:
    std::unique_ptr<ClipStream> decoder_;
    ALenum format_ = AL_NONE;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::string path_;
    int loopsLeft_ = 0;     // passes still to come after this one; -1 for ever
    bool drained_ = false;  // the decoder gave its last sample: what is queued is all there is
    std::vector<AlBuffer> buffers_;
    std::vector<std::size_t> spare_;      // indexes of the buffers off the queue
    std::deque<std::size_t> queued_;      // those on it, oldest first
    std::vector<std::int64_t> framesIn_;  // frames each buffer holds, by index
    std::vector<std::int16_t> pcm_;       // one buffer's samples on their way to OpenAL
};

}  // namespace engine::detail
