#include "engine/audio/clipdecoder.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFilePtr = std::unique_ptr<SNDFILE, SndFileCloser>;

ClipDecode failure(std::string why) {
    return ClipDecode{std::nullopt, std::nullopt, std::move(why)};
}

constexpr sf_count_t kChunkFrames = 16384;
// A play decodes this much at a time, so that the floats on their way to 16 bits stay small beside it.
constexpr sf_count_t kStreamReadFrames = 4096;

// Read as float and convert here: libsndfile truncates float files read as integers to silence, and its
// scaling option normalises to the file's peak, which would change how loud a clip is. Sixteen-bit sources
// come back bit for bit, since both directions scale by 32768.
void toPcm16(const float* in, std::size_t count, std::int16_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::nearbyint(in[i] * 32768.0f);
        out[i] = std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}

// Enough to know that the file decodes at all, and little enough to cost nothing at load.
constexpr sf_count_t kCheckFrames = 4096;

// A long clip is checked through the opening that read its header: what does not decode at its start fails
// at load, as a clip decoded whole does. Nothing of it stays in memory.
ClipDecode encode(const std::string& path, SNDFILE* file, const SF_INFO& info) {
    std::vector<float> first(std::size_t(kCheckFrames) * std::size_t(info.channels));
    if (sf_readf_float(file, first.data(), kCheckFrames) <= 0) {
        return failure(sf_error(file) != SF_ERR_NO_ERROR ? sf_strerror(file) : "holds no sound");
    }
    return ClipDecode{std::nullopt, EncodedClip{path, info.channels, info.samplerate, info.frames}, {}};
}

}  // namespace

ClipDecode decodeClip(const std::string& path, std::size_t streamAboveBytes) {
    SF_INFO info{};
    SndFilePtr file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return failure(sf_strerror(nullptr));
    if (info.channels < 1 || info.channels > 2) {
        return failure("has " + std::to_string(info.channels) + " channels; only mono and stereo play");
    }
    if (info.samplerate <= 0) return failure("has no sample rate");
    // A file of unknown length (libsndfile gives the largest count then) is decoded whole, as it always was.
    const auto longest = sf_count_t(std::min<std::size_t>(
        streamAboveBytes / (sizeof(std::int16_t) * std::size_t(info.channels)), SF_COUNT_MAX));
    if (info.frames > longest && info.frames != SF_COUNT_MAX) return encode(path, file.get(), info);

    DecodedClip clip;
    clip.channels = info.channels;
    clip.sampleRate = info.samplerate;
    // The frame count in the header is only an estimate for MP3, so read until the decoder runs dry.
    if (info.frames > 0 && info.frames < (std::int64_t{1} << 31)) {
        clip.samples.reserve(std::size_t(info.frames) * std::size_t(info.channels));
    }
    std::vector<float> chunk(std::size_t(kChunkFrames) * std::size_t(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), kChunkFrames);
        if (got <= 0) break;
        const std::size_t at = clip.samples.size();
        clip.samples.resize(at + std::size_t(got * info.channels));
        toPcm16(chunk.data(), std::size_t(got * info.channels), clip.samples.data() + at);
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) return failure(sf_strerror(file.get()));
    if (clip.samples.empty()) return failure("holds no sound");
    return ClipDecode{std::move(clip), std::nullopt, {}};
}

struct ClipStream::Impl {
    SndFilePtr file;
    int channels = 0;
    std::vector<float> scratch;
};

ClipStream::ClipStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ClipStream::~ClipStream() = default;

std::unique_ptr<ClipStream> ClipStream::open(const EncodedClip& clip, std::string& error) {
    auto impl = std::make_unique<Impl>();
    SF_INFO info{};
    impl->file.reset(sf_open(clip.path.c_str(), SFM_READ, &info));
    if (!impl->file) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // A play fills buffers laid out for what the file held at load; another file put in its place since
    // would be read into them wrongly.
    if (info.channels != clip.channels || info.samplerate != clip.sampleRate) {
        error = "is no longer the file that was loaded";
        return nullptr;
    }
    impl->channels = info.channels;
    return std::unique_ptr<ClipStream>(new ClipStream(std::move(impl)));
}

std::int64_t ClipStream::read(std::int16_t* out, std::int64_t frames) {
    Impl& s = *impl_;
    std::int64_t done = 0;
    while (done < frames) {
        const sf_count_t want = std::min<sf_count_t>(frames - done, kStreamReadFrames);
        s.scratch.resize(std::size_t(want * s.channels));
        const sf_count_t got = sf_readf_float(s.file.get(), s.scratch.data(), want);
        // Each read clears the decoder's error, so a failure is only seen right after the read that met it.
        if (got < want && sf_error(s.file.get()) != SF_ERR_NO_ERROR) error_ = sf_strerror(s.file.get());
        if (got <= 0) break;
        toPcm16(s.scratch.data(), std::size_t(got * s.channels), out + done * s.channels);
        done += got;
    }
    return done;
}

bool ClipStream::rewind() {
    if (sf_seek(impl_->file.get(), 0, SEEK_SET) == 0) return true;
    error_ = sf_strerror(impl_->file.get());
    return false;
}

}  // namespace engine
