// Turns a sound file into 16-bit samples held in memory, with no OpenAL involved, so that many clips can be
// decoded on worker threads while only the upload to OpenAL stays on the event thread. A long clip is kept
// as the name of its file instead, which each play opens and decodes as it plays, a piece at a time, through
// a ClipStream of its own: nothing of it is held while it does not play.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DecodedClip {
    std::vector<std::int16_t> samples;  // interleaved frames
    int channels = 0;                   // 1 or 2
    int sampleRate = 0;
    std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

// A clip too long to keep decoded: its file, which every play of it reads from the disk, and what the file
// held when it was loaded.
struct EncodedClip {
    std::string path;
    int channels = 0;  // 1 or 2
    int sampleRate = 0;
    std::int64_t frames = 0;  // the length the file's header gives
};

// The clip, kept whole or encoded, or the reason it could not be had (a sentence without the path).
struct ClipDecode {
    std::optional<DecodedClip> clip;
    std::optional<EncodedClip> encoded;
    std::string error;
};

// Decodes the whole file (any format libsndfile reads: WAV, OGG, MP3...). A file whose header gives it more
// than `streamAboveBytes` of 16-bit samples comes back encoded instead, once it was opened and its first
// frames decoded, so that a file that does not open or does not decode at its start still fails here. Safe to
// call from any thread; logs nothing, so the caller reports failures once, in its own order.
ClipDecode decodeClip(const std::string& path,
                      std::size_t streamAboveBytes = std::numeric_limits<std::size_t>::max());

// One pass of decoding over an encoded clip, through its own opening of the file: every play of a streamed
// clip has one, so that several can play the same clip at once. Not thread-safe. The file stays open while
// it lives, so a file removed meanwhile still plays to its end.
class ClipStream {
  public:
    // Opens the clip's file; null, with the reason in `error`, when it no longer opens or no longer holds the
    // channels and rate it was loaded with.
    static std::unique_ptr<ClipStream> open(const EncodedClip& clip, std::string& error);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    // Decodes up to `frames` frames into `out` (frames times channels samples), scaled as decodeClip scales
    // them. Returns how many it gave; 0 at the end of the clip, or when decoding failed (see error()).
    std::int64_t read(std::int16_t* out, std::int64_t frames);
    // Goes back to the first frame, as for another pass of a loop; false (with error()) when it cannot.
    bool rewind();
    // Why the last read() or rewind() fell short; empty while the clip decodes cleanly.
    const std::string& error() const { return error_; }

  private:
    struct Impl;
    explicit ClipStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace engine
