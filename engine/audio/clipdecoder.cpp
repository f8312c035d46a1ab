#include "engine/audio/clipdecoder.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

ClipDecode failure(std::string why) {
    return ClipDecode{std::nullopt, std::move(why)};
}

}  // namespace

ClipDecode decodeClip(const std::string& path) {
    SF_INFO info{};
    SndFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return failure(sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2) {
        return failure("has " + std::to_string(info.channels) + " channels; only mono and stereo play");
    }
    if (info.samplerate <= 0) return failure("has no sample rate");

    DecodedClip clip;
    clip.channels = info.channels;
    clip.sampleRate = info.samplerate;
    // The frame count in the header is only an estimate for MP3, so read until the decoder runs dry.
    if (info.frames > 0 && info.frames < (std::int64_t{1} << 31)) {
        clip.samples.reserve(std::size_t(info.frames) * std::size_t(info.channels));
    }
    // Read as float and convert here: libsndfile truncates float files read as integers to silence, and its
    // scaling option normalises to the file's peak, which would change how loud a clip is. Sixteen-bit
    // sources come back bit for bit, since both directions scale by 32768.
    constexpr sf_count_t kChunkFrames = 16384;
    std::vector<float> chunk(std::size_t(kChunkFrames) * std::size_t(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), kChunkFrames);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got * info.channels; ++i) {
            const float scaled = std::nearbyint(chunk[std::size_t(i)] * 32768.0f);
            clip.samples.push_back(std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f)));
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) return failure(sf_strerror(file.get()));
    if (clip.samples.empty()) return failure("holds no sound");
    return ClipDecode{std::move(clip), {}};
}

}  // namespace engine
