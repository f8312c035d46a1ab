#include "engine/audio/audio.hpp"

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/audio/clipdecoder.hpp"
#include "engine/audio/detail/alsource.hpp"
#include "engine/audio/detail/clipcache.hpp"
#include "engine/audio/detail/mixerdevice.hpp"
#include "engine/audio/detail/stream.hpp"
#include "engine/audio/detail/wavcapture.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

using detail::AlSource;
using detail::Clip;
using detail::MixerDevice;
using detail::Stream;

struct Channel {
    std::unique_ptr<Stream> stream;  // before the source, which must let go of the stream's buffers first
    AlSource source;
    float volume = 1.0f;
    std::uint64_t play = 0;  // 0 while idle
    ClipHandle clip;
    std::function<void(const PlayEnded&)> onComplete;
};

struct Notice {
    std::function<void(const PlayEnded&)> callback;
    PlayEnded ended;
};

// The whole mix sounds 19 dB below the clips, which are made to peak near full scale. A busy turn starts a
// dozen or more counted clips in one frame (the matches, flushes and ghosts of a chain of specials), several
// of them the same clip at the same pitch, so they add up sample for sample: at 6 dB below, play sessions of
// 60 moves peaked 2 to 11 dB past full scale. At 19 dB below they stay under -1 dBFS and the limiter behind
// the mix only ever catches a pile-up rarer than those; every clip keeps its level relative to the others.
constexpr float kMixGain = 0.1122f;

constexpr int kSilentBacklogMs = 250;

}  // namespace

struct Audio::Impl {
    AudioMode mode = AudioMode::Off;
    double startMs = 0.0;
    std::size_t streamAboveBytes = 0;
    std::int64_t renderedFrames = 0;

    // Bytes of samples in OpenAL buffers now; before the buffers, which count themselves out of it.
    std::size_t bufferedBytes = 0;
    // Declared so that they are torn down in reverse: sources before buffers, both before the context.
    MixerDevice mixer;
    detail::WavCapture output;
    detail::ClipCache clips{mixer, &bufferedBytes};
    std::vector<Channel> channels;  // index 0 is channel 1

    std::uint64_t nextPlay = 1;
    int reserved = 0;
    float master = 1.0f;
    std::vector<Notice> pending;
    bool suspended = false;
    std::vector<ALuint> held;  // the sources that were playing when the sound was suspended

    explicit Impl(const AudioConfig& config);
    ~Impl();

    // Makes one source per channel, each sounding at the listener; false when OpenAL has too few.
    bool makeSources();

    // Keeps our context current, in case another Audio took over.
    void makeCurrent() const { mixer.makeCurrent(); }
    Channel& channel(int number) { return channels[std::size_t(number - 1)]; }

    // Takes back the buffers a streamed play has played and fills them again, while its decoder has more.
    void refill(int number);
    // Device frames the headless mixer may render before some streamed play would reach the end of what is
    // queued on it; very many when nothing streams.
    std::int64_t streamsAhead();
    void render(double nowMs);
    void notify(std::function<void(const PlayEnded&)> callback, PlayEnded ended) {
        if (callback) pending.push_back(Notice{std::move(callback), ended});
    }
    // Ends the play on a channel, if any, and queues its notice.
    void finish(int number, bool completed);
    // Notices the end of a play that OpenAL has already finished.
    void reap(int number);
    int findFree();
};
Audio::Impl::Impl(const AudioConfig& config)
    : startMs(config.startMs), streamAboveBytes(config.streamAboveBytes) {
    // OpenAL Soft reads its log level once, at its first call: quiet unless the user asked for its log.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (config.mode == AudioMode::Device && mixer.openCard(config.deviceName)) {
        mode = AudioMode::Device;
    } else if (config.mode != AudioMode::Off && mixer.openLoopback(config.sampleRate)) {
        mode = config.mode == AudioMode::Loopback ? AudioMode::Loopback : AudioMode::Silent;
        if (config.mode == AudioMode::Device) {
            logLine("audio: no sound device" +
                    (config.deviceName.empty() ? std::string() : " '" + config.deviceName + "'") +
                    " opened; mixing silently");
        }
    } else if (config.mode != AudioMode::Off) {
        logLine("audio: no sound device and no loopback mixer; sound is off");
    }
    if (mode != AudioMode::Off && !makeSources()) {
        logLine("audio: could not create " + std::to_string(kChannelCount) + " sources; sound is off");
        channels.clear();
        mixer.close();
        mode = AudioMode::Off;
    }
    if (mode == AudioMode::Off) {
        // Keep the channel table so that numbering, volumes and the free-channel search still behave.
        channels.resize(kChannelCount);
        return;
    }
    // A 2D game: every source sounds at the listener, neither panned nor attenuated by distance.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, master * kMixGain);
    if (mixer.mixing() && !config.outputWav.empty())
        output.open(config.outputWav, mixer.sampleRate(), MixerDevice::kMixChannels);
}

Audio::Impl::~Impl() {
    makeCurrent();
    output.close();
    channels.clear();
    clips.clear();
    mixer.close();
}

bool Audio::Impl::makeSources() {
    alGetError();
    channels.reserve(kChannelCount);
    for (int i = 0; i < kChannelCount; ++i) {
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) return false;
        Channel& made = channels.emplace_back();
        made.source = AlSource(id);
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    return alGetError() == AL_NO_ERROR;
}

void Audio::Impl::refill(int number) {
    Channel& c = channel(number);
    if (c.play == 0 || !c.stream) return;
    c.stream->refill(c.source.id());
}

std::int64_t Audio::Impl::streamsAhead() {
    std::int64_t ahead = std::numeric_limits<std::int64_t>::max();
    for (Channel& c : channels) {
        if (c.play == 0 || !c.stream) continue;
        ahead = std::min(ahead, c.stream->framesAhead(c.source.id(), mixer.sampleRate()));
    }
    return std::max<std::int64_t>(ahead, 1);
}

void Audio::Impl::render(double nowMs) {
    // Counting from the start, not adding up frame lengths, keeps 1000/60 ms frames exact over any run;
    // the small allowance absorbs the rounding of a due count that is a whole number in exact arithmetic.
    const int sampleRate = mixer.sampleRate();
    const double due = std::floor((nowMs - startMs) * sampleRate / 1000.0 + 1e-6);
    std::int64_t missing = std::int64_t(due) - renderedFrames;
    // On the wall clock a stall (a debugger, a suspended laptop) could leave hours due; nobody hears the
    // silent mix, so skip all but the last moment rather than freeze the game while it catches up.
    const std::int64_t backlog = std::int64_t(sampleRate) * kSilentBacklogMs / 1000;
    if (mode == AudioMode::Silent && missing > backlog) {
        renderedFrames += missing - backlog;
        missing = backlog;
    }
    while (missing > 0) {
        // Streams are topped up between slices, and a slice never runs past what is queued on any of
        // them, so a step of any length mixes exactly what a whole clip would.
        for (int number = 1; number <= kChannelCount; ++number)
            refill(number);
        const int frames =
            int(std::min({missing, std::int64_t(MixerDevice::kRenderChunkFrames), streamsAhead()}));
        output.write(mixer.render(frames), frames);
        renderedFrames += frames;
        missing -= frames;
    }
}

void Audio::Impl::finish(int number, bool completed) {
    Channel& c = channel(number);
    if (c.play == 0) return;
    // A play stopped while the sound is suspended must not start again on resume.
    std::erase(held, c.source.id());
    if (c.source.id() != 0) {
        alSourceStop(c.source.id());
        alSourcei(c.source.id(), AL_BUFFER, 0);
    }
    c.stream.reset();
    c.play = 0;
    c.clip = {};
    notify(std::exchange(c.onComplete, nullptr), PlayEnded{number, completed});
}

void Audio::Impl::reap(int number) {
    Channel& c = channel(number);
    if (c.play == 0 || c.source.id() == 0) return;
    ALint state = AL_STOPPED;
    alGetSourcei(c.source.id(), AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return;
    if (c.stream && !c.stream->drained()) {
        // The queue ran dry before the decoder did: on a card, a frame stalled for longer than what was
        // queued. The music goes on from where it stopped, a moment late, rather than end.
        refill(number);
        if (!c.stream->nothingQueued()) {
            if (suspended) {
                held.push_back(c.source.id());
            } else {
                alSourcePlay(c.source.id());
            }
            return;
        }
    }
    finish(number, true);
}

int Audio::Impl::findFree() {
    for (int number = reserved + 1; number <= kChannelCount; ++number) {
        reap(number);
        if (channel(number).play == 0) return number;
    }
    return 0;
}

namespace {
void checkChannel(int channel, bool allowAll, const char* operation) {
    if (channel < (allowAll ? 0 : 1) || channel > Audio::kChannelCount) {
        throw std::out_of_range(std::string("Audio::") + operation + ": no channel " +
                                std::to_string(channel));
    }
}
}  // namespace

Audio::Audio(const AudioConfig& config) : impl_(std::make_unique<Impl>(config)) {}

Audio::~Audio() = default;

AudioMode Audio::mode() const {
    return impl_->mode;
}

int Audio::sampleRate() const {
    return impl_->mixer.sampleRate();
}

ClipHandle Audio::loadClip(const std::string& path) {
    return impl_->clips.upload(path, decodeClip(path, impl_->streamAboveBytes));
}

std::vector<ClipHandle> Audio::loadClips(std::span<const std::string> paths, int threads) {
    std::vector<ClipDecode> decoded(paths.size());
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    const int workerCount = std::min(threads > 0 ? threads : cores, int(paths.size()));
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> workers;
        workers.reserve(std::size_t(std::max(workerCount, 0)));
        for (int i = 0; i < workerCount; ++i) {
            workers.emplace_back([&] {
                for (std::size_t index = next++; index < paths.size(); index = next++) {
                    decoded[index] = decodeClip(paths[index], impl_->streamAboveBytes);
                }
            });
        }
    }
    // OpenAL calls stay on this thread, and the failures are reported in the order the caller gave.
    std::vector<ClipHandle> handles;
    handles.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        handles.push_back(impl_->clips.upload(paths[i], std::move(decoded[i])));
    }
    return handles;
}

ClipHandle Audio::loadClipInBackground(const std::string& path) {
    return impl_->clips.decodeInBackground(path, impl_->streamAboveBytes);
}

void Audio::disposeClip(ClipHandle clip) {
    impl_->clips.settle(clip.id, true);
    if (!impl_->clips.find(clip.id)) return;
    impl_->makeCurrent();
    for (int number = 1; number <= kChannelCount; ++number) {
        if (impl_->channel(number).clip != clip) continue;
        impl_->reap(number);
        impl_->finish(number, false);
    }
    impl_->clips.erase(clip.id);
}

double Audio::clipDurationMs(ClipHandle clip) const {
    impl_->clips.settle(clip.id, true);
    const Clip* found = impl_->clips.find(clip.id);
    return found ? found->durationMs : 0.0;
}

std::size_t Audio::bufferedBytes() const {
    return impl_->bufferedBytes;
}

void Audio::reserveChannels(int n) {
    impl_->reserved = std::clamp(n, impl_->reserved, kChannelCount);
}

int Audio::reservedChannels() const {
    return impl_->reserved;
}

int Audio::findFreeChannel() {
    impl_->makeCurrent();
    return impl_->findFree();
}

PlayResult Audio::play(ClipHandle clip, PlayOptions options) {
    checkChannel(options.channel, true, "play");
    Impl& a = *impl_;
    a.makeCurrent();
    auto fail = [&] {
        a.notify(std::move(options.onComplete), PlayEnded{0, false});
        return PlayResult{};
    };
    a.clips.settle(clip.id, true);
    const Clip* found = a.clips.find(clip.id);
    if (a.mode == AudioMode::Off || !found) return fail();
    const int number = options.channel != 0 ? options.channel : a.findFree();
    if (number == 0) return fail();

    a.finish(number, false);
    Channel& c = a.channel(number);
    const ALuint source = c.source.id();
    const ALuint buffer = found->buffer.id();
    alGetError();
    if (found->encoded) {
        c.stream = Stream::start(*found->encoded, found->path, options.loops, &a.bufferedBytes);
        if (!c.stream) return fail();
        alSourcei(source, AL_LOOPING, AL_FALSE);
        while (c.stream->queueNext(source)) {
        }
        if (c.stream->nothingQueued()) {
            c.stream.reset();
            return fail();
        }
    } else if (options.loops > 0) {
        // Queued copies of one buffer play back to back with no gap, and the source stops by itself after
        // the last, so a counted loop needs no help from update().
        const std::vector<ALuint> queue(std::size_t(options.loops) + 1, buffer);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        alSourceQueueBuffers(source, ALsizei(queue.size()), queue.data());
    } else {
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, options.loops < 0 ? AL_TRUE : AL_FALSE);
    }
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, c.volume);
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        c.stream.reset();
        return fail();
    }
    c.play = a.nextPlay++;
    c.clip = clip;
    c.onComplete = std::move(options.onComplete);
    return PlayResult{number, SourceHandle{number, c.play}};
}

void Audio::stop(int channel) {
    checkChannel(channel, true, "stop");
    impl_->makeCurrent();
    const int first = channel == 0 ? 1 : channel;
    const int last = channel == 0 ? kChannelCount : channel;
    for (int number = first; number <= last; ++number) {
        // A clip that already ran out reports itself as completed, even if its end was not seen yet.
        impl_->reap(number);
        impl_->finish(number, false);
    }
}

bool Audio::isChannelActive(int channel) {
    checkChannel(channel, false, "isChannelActive");
    impl_->makeCurrent();
    impl_->reap(channel);
    return impl_->channel(channel).play != 0;
}

void Audio::setVolume(int channel, float volume) {
    checkChannel(channel, true, "setVolume");
    impl_->makeCurrent();
    const float v = std::clamp(volume, 0.0f, 1.0f);
    const int first = channel == 0 ? 1 : channel;
    const int last = channel == 0 ? kChannelCount : channel;
    for (int number = first; number <= last; ++number) {
        Channel& c = impl_->channel(number);
        c.volume = v;
        if (c.source.id() != 0) alSourcef(c.source.id(), AL_GAIN, v);
    }
}

float Audio::volume(int channel) const {
    checkChannel(channel, false, "volume");
    return impl_->channels[std::size_t(channel - 1)].volume;
}

void Audio::setMasterVolume(float volume) {
    impl_->master = std::clamp(volume, 0.0f, 1.0f);
    if (impl_->mode == AudioMode::Off) return;
    impl_->makeCurrent();
    alListenerf(AL_GAIN, impl_->master * kMixGain);
}

float Audio::masterVolume() const {
    return impl_->master;
}

void Audio::setPitch(int channel, float pitch) {
    checkChannel(channel, false, "setPitch");
    Channel& c = impl_->channel(channel);
    if (!(pitch > 0.0f) || c.play == 0 || c.source.id() == 0) return;
    impl_->makeCurrent();
    alSourcef(c.source.id(), AL_PITCH, pitch);
}

void Audio::setPitch(SourceHandle source, float pitch) {
    if (!source || source.channel < 1 || source.channel > kChannelCount) return;
    if (impl_->channel(source.channel).play != source.play) return;
    setPitch(source.channel, pitch);
}

void Audio::suspend() {
    Impl& a = *impl_;
    if (a.suspended) return;
    a.suspended = true;
    if (a.mode == AudioMode::Off) return;
    a.makeCurrent();
    for (const Channel& c : a.channels) {
        ALint state = AL_STOPPED;
        alGetSourcei(c.source.id(), AL_SOURCE_STATE, &state);
        if (c.play != 0 && state == AL_PLAYING) a.held.push_back(c.source.id());
    }
    if (!a.held.empty()) alSourcePausev(ALsizei(a.held.size()), a.held.data());
}

void Audio::resume() {
    Impl& a = *impl_;
    if (!a.suspended) return;
    a.suspended = false;
    if (a.held.empty()) return;
    a.makeCurrent();
    // A paused source plays on from where it was paused.
    alSourcePlayv(ALsizei(a.held.size()), a.held.data());
    a.held.clear();
}

void Audio::update(double nowMs) {
    Impl& a = *impl_;
    a.makeCurrent();
    if (a.mixer.mixing()) a.render(nowMs);
    // A clip decoded in the background is uploaded in the first frame after it is ready.
    a.clips.settleReady();
    for (int number = 1; number <= kChannelCount; ++number) {
        a.reap(number);
        // On a card this is the only refill; a quarter of a second and more stays queued between frames.
        a.refill(number);
    }
    // Swap the queue out first: a callback that plays again may queue a notice of its own, and that one
    // belongs to the next frame, or a play that keeps failing would spin here forever.
    std::vector<Notice> due = std::exchange(a.pending, {});
    for (Notice& notice : due)
        notice.callback(notice.ended);
}

void Audio::closeOutput() {
    impl_->output.close();
}

}  // namespace engine
