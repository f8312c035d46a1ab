// The OpenAL device and context the engine's sound plays into: the sound card, or a loopback device whose mix
// the engine renders itself, in step with the clock, for the headless runs and the silent stand-in. Internal
// to the audio.
#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

class MixerDevice {
  public:
    // Frames rendered at most per call of render(), and the channels of every frame (stereo).
    static constexpr int kRenderChunkFrames = 4096;
    static constexpr int kMixChannels = 2;

    MixerDevice() = default;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    // Opens the named sound card (empty: the system's default) with its context, and makes it current. False,
    // with nothing open and nothing printed by ALSA, when it does not open.
    bool openCard(const std::string& name);
    // Opens a loopback device mixing float stereo at `rate` with its context, and makes it current. False,
    // with nothing open, when OpenAL has no loopback or not at this rate. Throws std::invalid_argument for a
    // rate that is not above 0.
    bool openLoopback(int rate);
    // Destroys the context, then closes the device; render() may not be called after this.
    void close();

    // OpenAL keeps one current context per process; keeps ours current in case another Audio took over.
    void makeCurrent() const {
        if (context_ && alcGetCurrentContext() != context_.get()) alcMakeContextCurrent(context_.get());
    }
    // True while a context is open.
    bool isOpen() const { return context_ != nullptr; }
    // True when the engine renders the mix itself (a loopback device is open).
    bool mixing() const { return renderSamples_ != nullptr; }
    // Of the loopback mix; 0 when only a sound card was opened.
    int sampleRate() const { return sampleRate_; }
    // Renders the next `frames` (at most kRenderChunkFrames) interleaved stereo frames of the loopback mix;
    // the samples stay valid until the next call. Only while mixing().
    const float* render(int frames);

  private:
    struct DeviceCloser {
        void operator()(ALCdevice* device) const { alcCloseDevice(device); }
    };
    struct ContextDestroyer {
        void operator()(ALCcontext* context) const {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
    };

    int sampleRate_ = 0;
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
    std::vector<float> mixBuffer_;
    // Declared so that the context goes before its device.
    std::unique_ptr<ALCdevice, DeviceCloser> device_;
    std::unique_ptr<ALCcontext, ContextDestroyer> context_;
};

}  // namespace engine::detail
