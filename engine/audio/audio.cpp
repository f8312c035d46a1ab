#include "engine/audio/audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/audio/clipdecoder.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {

struct DeviceCloser {
    void operator()(ALCdevice* device) const { alcCloseDevice(device); }
};
using DevicePtr = std::unique_ptr<ALCdevice, DeviceCloser>;

struct ContextDestroyer {
    void operator()(ALCcontext* context) const {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
};
using ContextPtr = std::unique_ptr<ALCcontext, ContextDestroyer>;

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

// One OpenAL buffer. Freed only after every source has let go of it, or OpenAL refuses with AL_INVALID_VALUE.
class AlBuffer {
  public:
    AlBuffer() = default;
    explicit AlBuffer(ALuint id) : id_(id) {}
    AlBuffer(AlBuffer&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    AlBuffer& operator=(AlBuffer&& other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    ~AlBuffer() {
        if (id_ != 0) alDeleteBuffers(1, &id_);
    }
    ALuint id() const { return id_; }

  private:
    ALuint id_ = 0;
};

// One OpenAL source; it stops and lets go of its buffers before it is deleted.
class AlSource {
  public:
    AlSource() = default;
    explicit AlSource(ALuint id) : id_(id) {}
    AlSource(AlSource&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    AlSource& operator=(AlSource&& other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    ~AlSource() {
        if (id_ == 0) return;
        alSourceStop(id_);
        alSourcei(id_, AL_BUFFER, 0);
        alDeleteSources(1, &id_);
    }
    ALuint id() const { return id_; }

  private:
    ALuint id_ = 0;
};

struct Clip {
    AlBuffer buffer;
    double durationMs = 0.0;
};

struct Channel {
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

// The ALSA library prints every failure of a device it cannot open straight to stderr: eight lines for a
// machine with no sound card. While OpenAL tries the card, a handler that prints nothing stands in; our own
// line says what happened. ALSA is reached only if it is already loaded (OpenAL Soft links it), so nothing
// new is loaded for this.
class QuietAlsa {
  public:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    QuietAlsa() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (library_) set_ = reinterpret_cast<int (*)(Handler)>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_) set_(&silent);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);  // ALSA's own printer again
        if (library_) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

  private:
    static void silent(const char*, int, const char*, int, const char*, ...) {}
    void* library_ = nullptr;
    int (*set_)(Handler) = nullptr;
};

// The whole mix sounds 6 dB below the clips: three match clips in one frame on top of the music reach past
// full scale at unity gain, and the limiter behind it should only ever catch the rare pile-up, not shape
// every move.
constexpr float kMixGain = 0.5f;

constexpr int kRenderChunkFrames = 4096;
constexpr int kMixChannels = 2;
constexpr int kSilentBacklogMs = 250;

}  // namespace

struct Audio::Impl {
    AudioMode mode = AudioMode::Off;
    int sampleRate = 0;
    double startMs = 0.0;
    std::int64_t renderedFrames = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> mixBuffer;

    // Declared so that they are torn down in reverse: sources before buffers, both before the context.
    DevicePtr device;
    ContextPtr context;
    SndFilePtr output;
    std::string outputPath;
    std::unordered_map<std::uint32_t, Clip> clips;
    // Clips still decoding on a worker, by the handle already given out for them.
    struct Decoding {
        std::string path;
        std::future<ClipDecode> decode;
    };
    std::unordered_map<std::uint32_t, Decoding> decoding;
    std::vector<Channel> channels;  // index 0 is channel 1

    std::uint32_t nextClipId = 1;
    std::uint64_t nextPlay = 1;
    int reserved = 0;
    float master = 1.0f;
    std::vector<Notice> pending;
    bool suspended = false;
    std::vector<ALuint> held;  // the sources that were playing when the sound was suspended

    explicit Impl(const AudioConfig& config);
    ~Impl();

    bool openDevice(const std::string& name);
    bool openLoopback(int rate);
    bool makeSources();
    void openOutput(const std::string& path);

    // OpenAL keeps one current context per process; keep ours current in case another Audio took over.
    void makeCurrent() const {
        if (context && alcGetCurrentContext() != context.get()) alcMakeContextCurrent(context.get());
    }
    bool mixing() const { return renderSamples != nullptr; }
    Channel& channel(int number) { return channels[std::size_t(number - 1)]; }

    // Makes the OpenAL buffer of a decoded clip under the given handle number (0: a new one).
    ClipHandle upload(const std::string& path, ClipDecode decoded, std::uint32_t handle = 0);
    // Waits for a clip still decoding (when `wait`, else only if it is done) and uploads it.
    void settle(std::uint32_t handle, bool wait);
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

Audio::Impl::Impl(const AudioConfig& config) : startMs(config.startMs) {
    // OpenAL Soft reads its log level once, at its first call: quiet unless the user asked for its log.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (config.mode == AudioMode::Device && openDevice(config.deviceName)) {
        mode = AudioMode::Device;
    } else if (config.mode != AudioMode::Off && openLoopback(config.sampleRate)) {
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
        context.reset();
        device.reset();
        renderSamples = nullptr;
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
    if (mixing() && !config.outputWav.empty()) openOutput(config.outputWav);
}

Audio::Impl::~Impl() {
    makeCurrent();
    output.reset();
    channels.clear();
    clips.clear();
    context.reset();
    device.reset();
}

bool Audio::Impl::openDevice(const std::string& name) {
    DevicePtr opened;
    {
        QuietAlsa quiet;
        opened.reset(alcOpenDevice(name.empty() ? nullptr : name.c_str()));
    }
    if (!opened) return false;
    // The sound card gets the same limiter as the headless mix, so what the tests hear is what a player
    // hears.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    ContextPtr made(alcCreateContext(opened.get(), attributes));
    if (!made || alcMakeContextCurrent(made.get()) != ALC_TRUE) return false;
    device = std::move(opened);
    context = std::move(made);
    return true;
}

bool Audio::Impl::openLoopback(int rate) {
    if (rate <= 0) throw std::invalid_argument("Audio: sample rate must be positive");
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto renderer =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !supported || !renderer) return false;
    DevicePtr opened(openLoop(nullptr));
    if (!opened) return false;
    if (supported(opened.get(), rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) return false;
    // Float keeps the mix free of dither; the limiter keeps a full board of effects from clipping the file.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_TRUE,
                                 0};
    ContextPtr made(alcCreateContext(opened.get(), attributes));
    if (!made || alcMakeContextCurrent(made.get()) != ALC_TRUE) return false;
    device = std::move(opened);
    context = std::move(made);
    renderSamples = renderer;
    sampleRate = rate;
    mixBuffer.resize(std::size_t(kRenderChunkFrames) * kMixChannels);
    return true;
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

void Audio::Impl::openOutput(const std::string& path) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = kMixChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SndFilePtr file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) {
        logLine("audio: cannot write '" + path + "': " + sf_strerror(nullptr));
        return;
    }
    // Without clipping, a float past full scale wraps around to the opposite sign.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    output = std::move(file);
    outputPath = path;
}

void Audio::Impl::settle(std::uint32_t handle, bool wait) {
    auto found = decoding.find(handle);
    if (found == decoding.end()) return;
    if (!wait && found->second.decode.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    Decoding done = std::move(found->second);
    decoding.erase(found);
    upload(done.path, done.decode.get(), handle);
}

ClipHandle Audio::Impl::upload(const std::string& path, ClipDecode decoded, std::uint32_t handle) {
    if (!decoded.clip) {
        logLine("audio: cannot load '" + path + "': " + decoded.error);
        return {};
    }
    if (mode == AudioMode::Off) return {};
    const DecodedClip& clip = *decoded.clip;
    makeCurrent();
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        logLine("audio: cannot load '" + path + "': no OpenAL buffer left");
        return {};
    }
    AlBuffer buffer(id);
    alBufferData(id, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                 ALsizei(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        logLine("audio: cannot load '" + path + "': OpenAL refused its samples");
        return {};
    }
    if (handle == 0) handle = nextClipId++;
    clips.emplace(handle, Clip{std::move(buffer), double(clip.frames()) * 1000.0 / clip.sampleRate});
    return ClipHandle{handle};
}

void Audio::Impl::render(double nowMs) {
    // Counting from the start, not adding up frame lengths, keeps 1000/60 ms frames exact over any run; the
    // small allowance absorbs the rounding of a due count that is a whole number in exact arithmetic.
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
        const int frames = int(std::min<std::int64_t>(missing, kRenderChunkFrames));
        renderSamples(device.get(), mixBuffer.data(), frames);
        if (output && sf_writef_float(output.get(), mixBuffer.data(), frames) != frames) {
            logLine("audio: writing '" + outputPath + "' failed: " + sf_strerror(output.get()));
            output.reset();
        }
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
    c.play = 0;
    c.clip = {};
    notify(std::exchange(c.onComplete, nullptr), PlayEnded{number, completed});
}

void Audio::Impl::reap(int number) {
    Channel& c = channel(number);
    if (c.play == 0 || c.source.id() == 0) return;
    ALint state = AL_STOPPED;
    alGetSourcei(c.source.id(), AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) finish(number, true);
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
    return impl_->sampleRate;
}

ClipHandle Audio::loadClip(const std::string& path) {
    return impl_->upload(path, decodeClip(path));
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
                    decoded[index] = decodeClip(paths[index]);
                }
            });
        }
    }
    // OpenAL calls stay on this thread, and the failures are reported in the order the caller gave.
    std::vector<ClipHandle> handles;
    handles.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        handles.push_back(impl_->upload(paths[i], std::move(decoded[i])));
    }
    return handles;
}

ClipHandle Audio::loadClipInBackground(const std::string& path) {
    const std::uint32_t handle = impl_->nextClipId++;
    impl_->decoding.emplace(
        handle, Impl::Decoding{path, std::async(std::launch::async, [path] { return decodeClip(path); })});
    return ClipHandle{handle};
}

void Audio::disposeClip(ClipHandle clip) {
    impl_->settle(clip.id, true);
    auto found = impl_->clips.find(clip.id);
    if (found == impl_->clips.end()) return;
    impl_->makeCurrent();
    for (int number = 1; number <= kChannelCount; ++number) {
        if (impl_->channel(number).clip != clip) continue;
        impl_->reap(number);
        impl_->finish(number, false);
    }
    impl_->clips.erase(found);
}

double Audio::clipDurationMs(ClipHandle clip) const {
    impl_->settle(clip.id, true);
    auto found = impl_->clips.find(clip.id);
    return found == impl_->clips.end() ? 0.0 : found->second.durationMs;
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
    a.settle(clip.id, true);
    auto found = a.clips.find(clip.id);
    if (a.mode == AudioMode::Off || found == a.clips.end()) return fail();
    const int number = options.channel != 0 ? options.channel : a.findFree();
    if (number == 0) return fail();

    a.finish(number, false);
    Channel& c = a.channel(number);
    const ALuint source = c.source.id();
    const ALuint buffer = found->second.buffer.id();
    alGetError();
    if (options.loops > 0) {
        // Queued copies of one buffer play back to back with no gap, and the source stops by itself after the
        // last, so a counted loop needs no help from update().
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
    if (a.mixing()) a.render(nowMs);
    // A clip decoded in the background is uploaded in the first frame after it is ready.
    std::vector<std::uint32_t> decoding;
    for (const auto& [handle, d] : a.decoding)
        decoding.push_back(handle);
    for (const std::uint32_t handle : decoding)
        a.settle(handle, false);
    for (int number = 1; number <= kChannelCount; ++number)
        a.reap(number);
    // Swap the queue out first: a callback that plays again may queue a notice of its own, and that one
    // belongs to the next frame, or a play that keeps failing would spin here forever.
    std::vector<Notice> due = std::exchange(a.pending, {});
    for (Notice& notice : due)
        notice.callback(notice.ended);
}

void Audio::closeOutput() {
    impl_->output.reset();
}

}  // namespace engine
