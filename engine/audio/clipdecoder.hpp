// Turns a sound file into 16-bit samples held in memory, with no OpenAL involved, so that many clips can be
// decoded on worker threads while only the upload to OpenAL stays on the event thread.
#pragma once

#include <cstdint>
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

// Either the clip or the reason it could not be had (a sentence without the path).
struct ClipDecode {
    std::optional<DecodedClip> clip;
    std::string error;
};

// Decodes the whole file (any format libsndfile reads: WAV, OGG, MP3...). Safe to call from any thread; logs
// nothing, so the caller reports failures once, in its own order.
ClipDecode decodeClip(const std::string& path);

}  // namespace engine
