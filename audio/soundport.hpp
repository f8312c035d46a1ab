// The few things the game's sound modules need of the engine's audio, so the sound manager and the voice
// lines can be driven by the engine's mixer in a run and by a recording stand-in in a test.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"

namespace wf {

class SoundPort {
  public:
    virtual ~SoundPort() = default;
    // One handle per path, in order; an empty handle for a file that could not be loaded (logged once).
    virtual std::vector<engine::ClipHandle> loadClips(std::span<const std::string> paths) = 0;
    // One long clip decoded while the game goes on; its handle at once (see Audio::loadClipInBackground).
    virtual engine::ClipHandle loadClipInBackground(const std::string& path) = 0;
    virtual void reserveChannels(int n) = 0;
    // An idle channel outside the reserved ones, or 0.
    virtual int findFreeChannel() = 0;
    // Plays on a channel (loops: 0 once, -1 forever); `onComplete` comes exactly once, later, when given.
    virtual engine::PlayResult play(engine::ClipHandle clip, int channel, int loops,
                                    std::function<void()> onComplete) = 0;
    virtual void stop(int channel) = 0;
    virtual void setVolume(int channel, float volume) = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual void setPitch(engine::SourceHandle source, float pitch) = 0;
};

// The engine's mixer behind the port. The mixer must outlive the port.
class EngineSoundPort final : public SoundPort {
  public:
    explicit EngineSoundPort(engine::Audio& audio) : audio_(audio) {}
    std::vector<engine::ClipHandle> loadClips(std::span<const std::string> paths) override {
        return audio_.loadClips(paths);
    }
    engine::ClipHandle loadClipInBackground(const std::string& path) override {
        return audio_.loadClipInBackground(path);
    }
    void reserveChannels(int n) override { audio_.reserveChannels(n); }
    int findFreeChannel() override { return audio_.findFreeChannel(); }
    engine::PlayResult play(engine::ClipHandle clip, int channel, int loops,
                            std::function<void()> onComplete) override {
        engine::PlayOptions options;
        options.channel = channel;
        options.loops = loops;
        if (onComplete)
            options.onComplete = [done = std::move(onComplete)](const engine::PlayEnded&) { done(); };
        return audio_.play(clip, std::move(options));
    }
    void stop(int channel) override { audio_.stop(channel); }
    void setVolume(int channel, float volume) override { audio_.setVolume(channel, volume); }
    void setMasterVolume(float volume) override { audio_.setMasterVolume(volume); }
    void setPitch(engine::SourceHandle source, float pitch) override { audio_.setPitch(source, pitch); }

  private:
    engine::Audio& audio_;
};

}  // namespace wf
