#include "engine/audio/detail/mixerdevice.hpp"

#include <dlfcn.h>

#include <initializer_list>
#include <iterator>
#include <stdexcept>

#include "engine/audio/audio.hpp"

namespace engine::detail {
namespace {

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

}  // namespace

bool MixerDevice::openCard(const std::string& name) {
    std::unique_ptr<ALCdevice, DeviceCloser> opened;
    {
        QuietAlsa quiet;
        opened.reset(alcOpenDevice(name.empty() ? nullptr : name.c_str()));
    }
    if (!opened) return false;
    // The sound card gets the same limiter as the headless mix, so what the tests hear is what a player
    // hears.
    const std::vector<ALCint> attributes = contextAttributes({ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    std::unique_ptr<ALCcontext, ContextDestroyer> made(alcCreateContext(opened.get(), attributes.data()));
    if (!made || alcMakeContextCurrent(made.get()) != ALC_TRUE) return false;
    device_ = std::move(opened);
    context_ = std::move(made);
    return true;
}

bool MixerDevice::openLoopback(int rate) {
    if (rate <= 0) throw std::invalid_argument("Audio: sample rate must be positive");
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return false;
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto renderer =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !supported || !renderer) return false;
    std::unique_ptr<ALCdevice, DeviceCloser> opened(openLoop(nullptr));
    if (!opened) return false;
    if (supported(opened.get(), rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) return false;
    // Float keeps the mix free of dither; the limiter keeps a full board of effects from clipping the file.
    const std::vector<ALCint> attributes =
        contextAttributes({ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                           ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    std::unique_ptr<ALCcontext, ContextDestroyer> made(alcCreateContext(opened.get(), attributes.data()));
    if (!made || alcMakeContextCurrent(made.get()) != ALC_TRUE) return false;
    device_ = std::move(opened);
    context_ = std::move(made);
    renderSamples_ = renderer;
    sampleRate_ = rate;
    mixBuffer_.resize(std::size_t(kRenderChunkFrames) * kMixChannels);
    return true;
}

void MixerDevice::close() {
    context_.reset();
    device_.reset();
    renderSamples_ = nullptr;
}

const float* MixerDevice::render(int frames) {
    renderSamples_(device_.get(), mixBuffer_.data(), frames);
    return mixBuffer_.data();
}

}  // namespace engine::detail
