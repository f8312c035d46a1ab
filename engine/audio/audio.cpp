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
#include <deque>
#include <future>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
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

// One OpenAL buffer, counting the bytes of samples it holds into a tally kept by its owner. Freed only after
// every source has let go of it, or OpenAL refuses with AL_INVALID_VALUE.
class AlBuffer {
  public:
    AlBuffer() = default;
    AlBuffer(ALuint id, std::size_t* tally) : id_(id), tally_(tally) {}
    AlBuffer(AlBuffer&& other) noexcept
        : id_(std::exchange(other.id_, 0)), tally_(other.tally_), bytes_(std::exchange(other.bytes_, 0)) {}
    AlBuffer& operator=(AlBuffer&& other) noexcept {
        std::swap(id_, other.id_);
        std::swap(tally_, other.tally_);
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    ~AlBuffer() {
        if (id_ == 0) return;
        alDeleteBuffers(1, &id_);
        *tally_ -= bytes_;
    }
    ALuint id() const { return id_; }
    // Replaces the samples; only while no source has the buffer. False when OpenAL refuses them.
    bool fill(ALenum format, const void* data, std::size_t bytes, int rate) {
        alGetError();
        alBufferData(id_, format, data, ALsizei(bytes), rate);
        if (alGetError() != AL_NO_ERROR) return false;
        *tally_ += bytes;
        *tally_ -= std::exchange(bytes_, bytes);
        return true;
    }

  private:
    ALuint id_ = 0;
    std::size_t* tally_ = nullptr;
    std::size_t bytes_ = 0;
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

ALenum pcm16Format(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

struct Clip {
    AlBuffer buffer;                     // the whole clip, when it is short
    std::optional<EncodedClip> encoded;  // else its file, decoded by each play as it goes
    std::string path;                    // to name a long clip whose decoding fails halfway
    double durationMs = 0.0;
};

// A streamed clip keeps this many buffers of this length queued on the source that plays it. After each
// refill all but the one playing wait their turn, at least three quarters of a second: a frame held up a
// quarter of a second (a real card is refilled only once a frame) does not run the queue dry even at pitch
// 2, and a play holds about 176 KB of samples of a stereo clip where the whole ambience would take 6 MB.
constexpr int kStreamBuffers = 4;
constexpr int kStreamBufferMs = 250;
// The resampler reads a few samples past the one it stands on. A render slice of the headless mixer stops
// this far short of the end of what is queued, so it never mixes the silence past a queue not yet refilled.
constexpr std::int64_t kResamplerReach = 64;

// One play of a streamed clip: a decoder of its own, and the buffers that take turns on the source's queue.
struct Stream {
    std::unique_ptr<ClipStream> decoder;
    ALenum format = AL_NONE;
    int channels = 0;
    int sampleRate = 0;
    std::string path;
    int loopsLeft = 0;     // passes still to come after this one; -1 for ever
    bool drained = false;  // the decoder gave its last sample: what is queued is all there is
    std::vector<AlBuffer> buffers;
    std::vector<std::size_t> spare;      // indexes of the buffers off the queue
    std::deque<std::size_t> queued;      // those on it, oldest first
    std::vector<std::int64_t> framesIn;  // frames each buffer holds, by index
    std::vector<std::int16_t> pcm;       // one buffer's samples on their way to OpenAL
};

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

// The whole mix sounds 19 dB below the clips, which are made to peak near full scale. A busy turn starts a
// dozen or more counted clips in one frame (the matches, flushes and ghosts of a chain of specials), several
// of them the same clip at the same pitch, so they add up sample for sample: at 6 dB below, play sessions of
// 60 moves peaked 2 to 11 dB past full scale. At 19 dB below they stay under -1 dBFS and the limiter behind
// the mix only ever catches a pile-up rarer than those; every clip keeps its level relative to the others.
constexpr float kMixGain = 0.1122f;

// What the mixer is asked to keep for the engine: a source per channel, any of which may play a mono or a
// stereo clip, and no effect sends, since nothing here plays through an effect. OpenAL Soft 1.19 keeps 256
// voices whatever the source counts ask for, but it sizes each of them by its sends: its default two cost
// about 3 KB a voice, 0.8 MB of the 8.5 MB its context holds.
constexpr ALCint kMixerNeeds[] = {
    ALC_MONO_SOURCES,        Audio::kChannelCount,  //
    ALC_STEREO_SOURCES,      Audio::kChannelCount,  //
    ALC_MAX_AUXILIARY_SENDS, 0,                     //
};

// The attributes of a context on one kind of device, then what the mixer is asked to keep, closed by the 0
// that ends the list.
std::vector<ALCint> contextAttributes(std::initializer_list<ALCint> device) {
    std::vector<ALCint> attributes(device);
    attributes.insert(attributes.end(), std::begin(kMixerNeeds), std::end(kMixerNeeds));
    attributes.push_back(0);
    return attributes;
}

constexpr int kRenderChunkFrames = 4096;
constexpr int kMixChannels = 2;
constexpr int kSilentBacklogMs = 250;

}  // namespace

struct Audio::Impl {
    AudioMode mode = AudioMode::Off;
    int sampleRate = 0;
    double startMs = 0.0;
    std::size_t streamAboveBytes = 0;
    std::int64_t renderedFrames = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> mixBuffer;

    // Bytes of samples in OpenAL buffers now; before the buffers, which count themselves out of it.
    std::size_t bufferedBytes = 0;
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

    // Makes the OpenAL buffer of a decoded clip, or keeps an encoded one, under the given handle number (0: a
    // new one).
    ClipHandle upload(const std::string& path, ClipDecode decoded, std::uint32_t handle = 0);
    std::optional<AlBuffer> makeBuffer();
    // Sets up the decoder and the first buffers of a streamed play; null when it cannot start.
    std::unique_ptr<Stream> startStream(const Clip& clip, int loops);
    // Decodes the next piece of a stream into one of its spare buffers and queues it on the source.
    bool queueNext(Stream& stream, ALuint source);
    // Takes back the buffers the source has played and fills them again, while the decoder has more.
    void refill(int number);
    // Device frames the headless mixer may render before some streamed play would reach the end of what is
    // queued on it; very many when nothing streams.
    std::int64_t streamsAhead();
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

Audio::Impl::Impl(const AudioConfig& config)
    : startMs(config.startMs), streamAboveBytes(config.streamAboveBytes) {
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
    const std::vector<ALCint> attributes = contextAttributes({ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    ContextPtr made(alcCreateContext(opened.get(), attributes.data()));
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
    const std::vector<ALCint> attributes =
        contextAttributes({ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                           ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    ContextPtr made(alcCreateContext(opened.get(), attributes.data()));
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

std::optional<AlBuffer> Audio::Impl::makeBuffer() {
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return std::nullopt;
    return AlBuffer(id, &bufferedBytes);
}

ClipHandle Audio::Impl::upload(const std::string& path, ClipDecode decoded, std::uint32_t handle) {
    if (!decoded.clip && !decoded.encoded) {
        logLine("audio: cannot load '" + path + "': " + decoded.error);
        return {};
    }
    if (mode == AudioMode::Off) return {};
    if (decoded.encoded) {
        const EncodedClip& encoded = *decoded.encoded;
        const double durationMs = double(encoded.frames) * 1000.0 / encoded.sampleRate;
        if (handle == 0) handle = nextClipId++;
        clips.emplace(handle, Clip{AlBuffer(), std::move(decoded.encoded), path, durationMs});
        return ClipHandle{handle};
    }
    const DecodedClip& clip = *decoded.clip;
    makeCurrent();
    std::optional<AlBuffer> buffer = makeBuffer();
    if (!buffer) {
        logLine("audio: cannot load '" + path + "': no OpenAL buffer left");
        return {};
    }
    if (!buffer->fill(pcm16Format(clip.channels), clip.samples.data(),
                      clip.samples.size() * sizeof(std::int16_t), clip.sampleRate)) {
        logLine("audio: cannot load '" + path + "': OpenAL refused its samples");
        return {};
    }
    if (handle == 0) handle = nextClipId++;
    clips.emplace(
        handle, Clip{std::move(*buffer), std::nullopt, {}, double(clip.frames()) * 1000.0 / clip.sampleRate});
    return ClipHandle{handle};
}

std::unique_ptr<Stream> Audio::Impl::startStream(const Clip& clip, int loops) {
    const EncodedClip& encoded = *clip.encoded;
    auto stream = std::make_unique<Stream>();
    std::string error;
    stream->decoder = ClipStream::open(encoded, error);
    if (!stream->decoder) {
        logLine("audio: cannot play '" + clip.path + "': " + error);
        return nullptr;
    }
    stream->format = pcm16Format(encoded.channels);
    stream->channels = encoded.channels;
    stream->sampleRate = encoded.sampleRate;
    stream->path = clip.path;
    stream->loopsLeft = loops;
    stream->pcm.resize(std::size_t(encoded.sampleRate) * kStreamBufferMs / 1000 *
                       std::size_t(encoded.channels));
    for (int i = 0; i < kStreamBuffers; ++i) {
        std::optional<AlBuffer> buffer = makeBuffer();
        if (!buffer) break;
        stream->spare.push_back(stream->buffers.size());
        stream->buffers.push_back(std::move(*buffer));
    }
    stream->framesIn.resize(stream->buffers.size());
    return stream;
}

bool Audio::Impl::queueNext(Stream& s, ALuint source) {
    if (s.drained || s.spare.empty()) return false;
    const std::int64_t want = std::int64_t(s.pcm.size()) / s.channels;
    std::int64_t got = 0;
    bool rewound = false;
    while (got < want) {
        const std::int64_t n = s.decoder->read(s.pcm.data() + got * s.channels, want - got);
        got += n;
        if (n > 0) {
            rewound = false;
            continue;
        }
        // The end of a pass, or of what decodes: a loop goes on from the first frame in the same buffer, so
        // the wrap is as seamless as a looping buffer's.
        std::string error = s.decoder->error();
        if (error.empty() && s.loopsLeft != 0 && !rewound) {
            if (s.decoder->rewind()) {
                rewound = true;
                if (s.loopsLeft > 0) --s.loopsLeft;
                continue;
            }
            error = s.decoder->error();
        }
        // What could not be decoded ends the play as if the clip ended there; what was queued still sounds.
        if (!error.empty()) logLine("audio: '" + s.path + "' stopped decoding: " + error);
        s.drained = true;
        break;
    }
    if (got == 0) return false;
    const std::size_t index = s.spare.back();
    AlBuffer& buffer = s.buffers[index];
    if (!buffer.fill(s.format, s.pcm.data(), std::size_t(got * s.channels) * sizeof(std::int16_t),
                     s.sampleRate)) {
        logLine("audio: '" + s.path + "' stopped: OpenAL refused its samples");
        s.drained = true;
        return false;
    }
    const ALuint id = buffer.id();
    alSourceQueueBuffers(source, 1, &id);
    s.spare.pop_back();
    s.queued.push_back(index);
    s.framesIn[index] = got;
    return true;
}

void Audio::Impl::refill(int number) {
    Channel& c = channel(number);
    if (c.play == 0 || !c.stream) return;
    Stream& s = *c.stream;
    const ALuint source = c.source.id();
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !s.queued.empty(); --processed) {
        ALuint id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
        s.spare.push_back(s.queued.front());
        s.queued.pop_front();
    }
    while (queueNext(s, source)) {
    }
}

std::int64_t Audio::Impl::streamsAhead() {
    std::int64_t ahead = std::numeric_limits<std::int64_t>::max();
    for (Channel& c : channels) {
        // A drained stream has queued its end already: the mixer may run past it into silence, as a whole
        // clip does.
        if (c.play == 0 || !c.stream || c.stream->drained) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(c.source.id(), AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) continue;
        const Stream& s = *c.stream;
        std::int64_t queuedFrames = 0;
        for (const std::size_t index : s.queued)
            queuedFrames += s.framesIn[index];
        // Counted from the oldest buffer still queued, which refill() just left as the one playing.
        ALint offset = 0;
        alGetSourcei(c.source.id(), AL_SAMPLE_OFFSET, &offset);
        ALfloat pitch = 1.0f;
        alGetSourcef(c.source.id(), AL_PITCH, &pitch);
        const double left = double(queuedFrames - offset - kResamplerReach);
        const double step = double(pitch) * s.sampleRate / sampleRate;
        ahead = std::min(ahead, std::int64_t(std::floor(left / step)));
    }
    return std::max<std::int64_t>(ahead, 1);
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
        // Streams are topped up between slices, and a slice never runs past what is queued on any of them,
        // so a step of any length mixes exactly what a whole clip would.
        for (int number = 1; number <= kChannelCount; ++number)
            refill(number);
        const int frames = int(std::min({missing, std::int64_t(kRenderChunkFrames), streamsAhead()}));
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
    if (c.stream && !c.stream->drained) {
        // The queue ran dry before the decoder did: on a card, a frame stalled for longer than what was
        // queued. The music goes on from where it stopped, a moment late, rather than end.
        refill(number);
        if (!c.stream->queued.empty()) {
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
    return impl_->sampleRate;
}

ClipHandle Audio::loadClip(const std::string& path) {
    return impl_->upload(path, decodeClip(path, impl_->streamAboveBytes));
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
        handles.push_back(impl_->upload(paths[i], std::move(decoded[i])));
    }
    return handles;
}

ClipHandle Audio::loadClipInBackground(const std::string& path) {
    const std::uint32_t handle = impl_->nextClipId++;
    const std::size_t streamAbove = impl_->streamAboveBytes;
    impl_->decoding.emplace(handle, Impl::Decoding{path, std::async(std::launch::async, [path, streamAbove] {
                                                       return decodeClip(path, streamAbove);
                                                   })});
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
    if (found->second.encoded) {
        c.stream = a.startStream(found->second, options.loops);
        if (!c.stream) return fail();
        alSourcei(source, AL_LOOPING, AL_FALSE);
        while (a.queueNext(*c.stream, source)) {
        }
        if (c.stream->queued.empty()) {
            c.stream.reset();
            return fail();
        }
    } else if (options.loops > 0) {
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
    if (a.mixing()) a.render(nowMs);
    // A clip decoded in the background is uploaded in the first frame after it is ready.
    std::vector<std::uint32_t> decoding;
    for (const auto& [handle, d] : a.decoding)
        decoding.push_back(handle);
    for (const std::uint32_t handle : decoding)
        a.settle(handle, false);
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
    impl_->output.reset();
}

}  // namespace engine
