#include "engine/audio/detail/stream.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/log.hpp"

namespace engine::detail {
namespace {

// A streamed clip keeps this many buffers of this length queued on the source that plays it. After each
// refill all but the one playing wait their turn, at least three quarters of a second: a frame held up a
// quarter of a second (a real card is refilled only once a frame) does not run the queue dry even at pitch
// 2, and a play holds about 176 KB of samples of a stereo clip where the whole ambience would take 6 MB.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferMs = 250;
// The resampler reads a few samples past the one it stands on. A render slice of the headless mixer stops
// this far short of the end of what is queued, so it never mixes the silence past a queue not yet refilled.
constexpr std::int64_t kResamplerReach = 64;

}  // namespace

std::unique_ptr<Stream> Stream::start(const EncodedClip& encoded, const std::string& path, int loops,
                                      std::size_t* tally) {
    auto stream = std::make_unique<Stream>();
    std::string error;
    stream->decoder_ = ClipStream::open(encoded, error);
    if (!stream->decoder_) {
        logLine("audio: cannot play '" + path + "': " + error);
        return nullptr;
    }
    stream->format_ = pcm16Format(encoded.channels);
    stream->channels_ = encoded.channels;
    stream->sampleRate_ = encoded.sampleRate;
    stream->path_ = path;
    stream->loopsLeft_ = loops;
    stream->pcm_.resize(std::size_t(encoded.sampleRate) * kStreamBufferMs / 1000 *
                        std::size_t(encoded.channels));
    for (int i = 0; i < kStreamBuffers; ++i) {
        std::optional<AlBuffer> buffer = AlBuffer::make(tally);
        if (!buffer) break;
        stream->spare_.push_back(stream->buffers_.size());
        stream->buffers_.push_back(std::move(*buffer));
    }
    stream->framesIn_.resize(stream->buffers_.size());
    return stream;
}

bool Stream::queueNext(ALuint source) {
    if (drained_ || spare_.empty()) return false;
    const std::int64_t want = std::int64_t(pcm_.size()) / channels_;
    std::int64_t got = 0;
    bool rewound = false;
    while (got < want) {
        const std::int64_t n = decoder_->read(pcm_.data() + got * channels_, want - got);
        got += n;
        if (n > 0) {
            rewound = false;
            continue;
        }
        // The end of a pass, or of what decodes: a loop goes on from the first frame in the same buffer, so
        // the wrap is as seamless as a looping buffer's.
        std::string error = decoder_->error();
        if (error.empty() && loopsLeft_ != 0 && !rewound) {
            if (decoder_->rewind()) {
                rewound = true;
                if (loopsLeft_ > 0) --loopsLeft_;
                continue;
            }
            error = decoder_->error();
        }
        // What could not be decoded ends the play as if the clip ended there; what was queued still sounds.
        if (!error.empty()) logLine("audio: '" + path_ + "' stopped decoding: " + error);
        drained_ = true;
        break;
    }
    if (got == 0) return false;
    const std::size_t index = spare_.back();
    AlBuffer& buffer = buffers_[index];
    if (!buffer.fill(format_, pcm_.data(), std::size_t(got * channels_) * sizeof(std::int16_t),
                     sampleRate_)) {
        logLine("audio: '" + path_ + "' stopped: OpenAL refused its samples");
        drained_ = true;
        return false;
    }
    const ALuint id = buffer.id();
    alSourceQueueBuffers(source, 1, &id);
    spare_.pop_back();
    queued_.push_back(index);
    framesIn_[index] = got;
    return true;
}

void Stream::refill(ALuint source) {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !queued_.empty(); --processed) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
        spare_.push_back(queued_.front());
        queued_.pop_front();
    }
    while (queueNext(source)) {
    }
}

std::int64_t Stream::framesAhead(ALuint source, int mixRate) const {
    // A drained stream has queued its end already: the mixer may run past it into silence, as a whole clip
    // does.
    if (drained_) return std::numeric_limits<std::int64_t>::max();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) return std::numeric_limits<std::int64_t>::max();
    std::int64_t queuedFrames = 0;
    for (const std::size_t index : queued_)
        queuedFrames += framesIn_[index];
    // Counted from the oldest buffer still queued, which refill() just left as the one playing.
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    ALfloat pitch = 1.0f;
    alGetSourcef(source, AL_PITCH, &pitch);
    const double left = double(queuedFrames - offset - kResamplerReach);
    const double step = double(pitch) * sampleRate_ / mixRate;
    return std::int64_t(std::floor(left / step));
}

}  // namespace engine::detail
