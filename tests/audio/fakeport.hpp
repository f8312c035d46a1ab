// A stand-in for the engine's mixer that records every request, so the tests can see which clip played on
// which channel and whether a pitch was asked for at all. Plays end only when the test says so.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/soundport.hpp"

namespace wf::test {

class FakePort final : public SoundPort {
  public:
    struct Play {
        std::string clip;  // the stem of the loaded file, or "" for an empty handle
        int channel;
        int loops;
        std::optional<float> pitch;  // set only when a pitch request came
        std::function<void()> onComplete;
        bool ended = false;
    };

    explicit FakePort(int channels = 32) : channels_(channels) {}

    std::vector<engine::ClipHandle> loadClips(std::span<const std::string> paths) override {
        std::vector<engine::ClipHandle> handles;
        for (const std::string& path : paths) {
            loaded.push_back(path);
            std::string stem = path.substr(path.find_last_of('/') + 1);
            stem = stem.substr(0, stem.find('.'));
            stems.push_back(stem);
            handles.push_back(engine::ClipHandle{static_cast<std::uint32_t>(stems.size())});
        }
        return handles;
    }
    engine::ClipHandle loadClipInBackground(const std::string& path) override {
        return loadClips(std::span<const std::string>(&path, 1)).front();
    }
    void reserveChannels(int n) override {
        reserveRequests.push_back(n);
        if (n > reserved) reserved = n;
    }
    int findFreeChannel() override {
        for (int c = reserved + 1; c <= channels_; ++c) {
            if (!busy(c)) return c;
        }
        return 0;
    }
    engine::PlayResult play(engine::ClipHandle clip, int channel, int loops,
                            std::function<void()> onComplete) override {
        if (busy(channel)) end(channel);
        const std::string stem = clip ? stems.at(clip.id - 1) : std::string();
        plays.push_back(Play{stem, channel, loops, std::nullopt, std::move(onComplete)});
        active_[channel] = plays.size() - 1;
        return {channel, engine::SourceHandle{channel, plays.size()}};
    }
    void stop(int channel) override {
        stops.push_back(channel);
        if (busy(channel)) end(channel);
    }
    void setVolume(int channel, float volume) override { volumes[channel] = volume; }
    void setMasterVolume(float volume) override { master = volume; }
    void setPitch(engine::SourceHandle source, float pitch) override {
        Play& play = plays.at(source.play - 1);
        if (!play.ended) play.pitch = pitch;
    }

    // Ends what plays on the channel (as if the clip ran out) and sends its notice.
    void end(int channel) {
        auto it = active_.find(channel);
        if (it == active_.end()) return;
        Play& play = plays[it->second];
        active_.erase(it);
        play.ended = true;
        if (play.onComplete) play.onComplete();
    }
    void endAll() {
        while (!active_.empty())
            end(active_.begin()->first);
    }
    bool busy(int channel) const { return active_.count(channel) != 0; }
    int sounding() const { return static_cast<int>(active_.size()); }

    std::vector<std::string> loaded, stems;
    std::vector<int> reserveRequests, stops;
    int reserved = 0;
    std::vector<Play> plays;
    std::map<int, float> volumes;
    std::optional<float> master;

  private:
    int channels_;
    std::map<int, std::size_t> active_;  // channel -> index of the play sounding there
};

}  // namespace wf::test
