// The engine's sound: short clips kept decoded in memory and long ones read from their files and decoded as
// they play, numbered channels that each play one clip at a time, channel and master volume, pitch, and a
// completion notice for every play, delivered in the frame's audio stage. It runs on a sound card, on a
// silent stand-in when none opens, or headless in step with a virtual clock, where everything it mixes can be
// written to a WAV file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class AudioMode {
    Device,    // the sound card; time is the card's own
    Silent,    // no sound card opened: mixed in step with the clock given to update() and thrown away
    Loopback,  // headless: mixed in step with the virtual clock given to update()
    Off,       // not even the loopback mixer could be made: every play fails at once (and still notifies)
};

// Every member has an initializer so that designated initializers may leave any of them out.
struct AudioConfig {
    // Headless runs ask for Loopback; anything else asks for the sound card and falls back to Silent.
    AudioMode mode = AudioMode::Device;
    std::string deviceName{};  // empty: the system's default device
    std::string outputWav{};   // when mixing ourselves (Loopback or Silent): also write the mix here
    int sampleRate = 44100;    // of the mix we render ourselves
    double startMs = 0.0;      // the clock's reading at construction; update() renders from here on
    // A clip with more 16-bit samples than this is kept as its file and decoded as it plays, a quarter of a
    // second at a time. 64 KiB (three quarters of a second of mono) keeps the short effects, which start and
    // overlap many at once, decoded whole, and streams the music, the voice lines, the jingles and the
    // longer effects, which held 5 MB of samples between them.
    std::size_t streamAboveBytes = std::size_t{64} << 10;
};

// A loaded clip. Empty (false) when loading failed; playing an empty clip plays nothing but still notifies.
struct ClipHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(ClipHandle, ClipHandle) = default;
};

// One play on one channel. It goes stale when that play ends; operations on a stale handle do nothing.
struct SourceHandle {
    int channel = 0;
    std::uint64_t play = 0;
    explicit operator bool() const { return play != 0; }
};

struct PlayEnded {
    int channel = 0;         // 0 when the play never started
    bool completed = false;  // true when the clip ran to its end; false when stopped, replaced or failed
};

struct PlayOptions {
    int channel = 0;  // 1-based; 0 picks a free channel
    int loops = 0;    // extra repeats: 0 plays once, n plays n + 1 times, -1 loops until stopped
    std::function<void(const PlayEnded&)> onComplete{};
};

struct PlayResult {
    int channel = 0;  // the channel used; 0 when the play failed
    SourceHandle source{};
};

class Audio {
  public:
    static constexpr int kChannelCount = 32;

    explicit Audio(const AudioConfig& config = {});
    // Finishes the WAV and frees every clip, source and device. Notices still pending are dropped, not
    // delivered.
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // What was actually opened; Device may have become Silent, and anything may have become Off.
    AudioMode mode() const;
    // Of the mix rendered here; 0 on a sound card, which mixes at its own rate.
    int sampleRate() const;

    // Decodes the whole file and keeps it as one OpenAL buffer; a long one (see streamAboveBytes) is opened
    // and checked the same, then kept as its path: each play opens the file again and decodes it into a few
    // buffers, as it plays. A missing or undecodable file logs one line naming the path and gives an empty
    // handle; a long clip that stops decoding halfway ends each play there, as if the clip ended, with one
    // line, and one whose file no longer opens (removed, or another put in its place) ends each play at once
    // with one line, as a play of an empty clip does. The clip lives until disposeClip() or the end of the
    // Audio.
    ClipHandle loadClip(const std::string& path);
    // The same for many files, decoded on up to `threads` worker threads (0: one per core) and uploaded here,
    // in order; failures log one line each, in the order of `paths`. Returns one handle per path.
    std::vector<ClipHandle> loadClips(std::span<const std::string> paths, int threads = 0);
    // The same for one long file without waiting for it: the handle comes at once while the file decodes on
    // a worker thread, and the clip is uploaded in the first update() after that. Whatever needs the clip
    // before then (a play, its duration, disposing of it) waits for the decode; a failure logs its line
    // then, and the handle acts as an empty one.
    ClipHandle loadClipInBackground(const std::string& path);
    // Stops every channel playing the clip (each play still notifies), then frees it. Safe on empty or freed
    // handles.
    void disposeClip(ClipHandle clip);
    // Length at pitch 1, in milliseconds (of a long clip, as its file's header gives it); 0 for an empty or
    // freed handle.
    double clipDurationMs(ClipHandle clip) const;
    // Bytes of samples held in OpenAL buffers now: every clip kept decoded, and the buffers of each play of a
    // long one.
    std::size_t bufferedBytes() const;

    // Keeps channels 1..n out of the free-channel search. Only ever grows: a smaller request changes nothing.
    void reserveChannels(int n);
    int reservedChannels() const;
    // The lowest idle channel that is not reserved, or 0 when every one of them is busy.
    int findFreeChannel();

    // Starts the clip on a channel, first stopping whatever sounds there (that play notifies as stopped). The
    // play starts at pitch 1 and at the channel's volume. Exactly one notice per call comes from a later
    // update(): when the clip ends, when it is stopped or replaced, or, if it could not start (empty clip, no
    // free channel, no mixer), as a failure. Throws std::out_of_range for a channel outside 0..kChannelCount.
    PlayResult play(ClipHandle clip, PlayOptions options = {});
    // Stops one channel, or all of them with 0; each stopped play notifies. Idle channels are left alone.
    void stop(int channel);
    // True while a play holds the channel (1..kChannelCount), until it ends or is stopped.
    bool isChannelActive(int channel);

    // Volumes from 0 to 1 (clamped). A channel keeps its volume across plays; channel 0 sets all of them.
    void setVolume(int channel, float volume);
    float volume(int channel) const;
    // Scales every channel, music and voices included.
    void setMasterVolume(float volume);
    float masterVolume() const;
    // Pitch factor (1 is the recorded pitch) of what plays now; the next play on the channel starts at 1
    // again. Values that are not above 0 are ignored.
    void setPitch(int channel, float pitch);
    void setPitch(SourceHandle source, float pitch);

    // Holds every play where it is, as a phone holds the sound of an app in the background: nothing sounds
    // or ends until resume() goes on with exactly those plays. Each is a no-op in the wrong state.
    void suspend();
    void resume();

    // The frame's audio stage. When mixing ourselves, renders exactly the samples due from the start up to
    // nowMs (and appends them to the WAV); then finds the plays that ended and delivers every pending notice.
    // Notices raised by the callbacks themselves wait for the next update(). The silent stand-in renders at
    // most the last 250 ms of a longer gap, so a stall of the wall clock does not turn into minutes of
    // mixing.
    void update(double nowMs);

    // Finishes the WAV file (its header sizes) and stops writing; later mixing is discarded. Also done on
    // destruction.
    void closeOutput();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
