#include "engine/audio/clipdecoder.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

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
constexpr std::int64_t kCheckFrames = 4096;

ClipDecode encode(const std::string& path, const SF_INFO& info) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size <= 0) return failure("cannot be read");
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::size_t(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) return failure("cannot be read");
    EncodedClip clip{std::move(bytes), info.channels, info.samplerate, info.frames};
    std::string error;
    const std::unique_ptr<ClipStream> stream = ClipStream::open(clip, error);
    if (!stream) return failure(error);
    std::vector<std::int16_t> first(std::size_t(kCheckFrames) * std::size_t(info.channels));
    if (stream->read(first.data(), kCheckFrames) == 0) {
        return failure(stream->error().empty() ? "holds no sound" : stream->error());
    }
    return ClipDecode{std::nullopt, std::move(clip), {}};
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
    if (info.frames > longest && info.frames != SF_COUNT_MAX) {
        file.reset();
        return encode(path, info);
    }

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

namespace {

// The clip's bytes and a read position of one play's own.
struct MemoryFile {
    std::shared_ptr<const std::vector<unsigned char>> bytes;
    sf_count_t position = 0;

    static MemoryFile& of(void* self) { return *static_cast<MemoryFile*>(self); }
    sf_count_t size() const { return sf_count_t(bytes->size()); }
};

// libsndfile reads the clip from memory through these, so that a play never touches the disk.
SF_VIRTUAL_IO memoryIo = {
    .get_filelen = [](void* self) { return MemoryFile::of(self).size(); },
    .seek =
        [](sf_count_t offset, int whence, void* self) {
            MemoryFile& m = MemoryFile::of(self);
            const sf_count_t from = whence == SEEK_CUR ? m.position : whence == SEEK_END ? m.size() : 0;
            m.position = std::clamp<sf_count_t>(from + offset, 0, m.size());
            return m.position;
        },
    .read =
        [](void* to, sf_count_t count, void* self) {
            MemoryFile& m = MemoryFile::of(self);
            const sf_count_t n = std::clamp<sf_count_t>(m.size() - m.position, 0, count);
            std::memcpy(to, m.bytes->data() + m.position, std::size_t(n));
            m.position += n;
            return n;
        },
    .write = nullptr,
    .tell = [](void* self) { return MemoryFile::of(self).position; },
};

}  // namespace

struct ClipStream::Impl {
    MemoryFile memory;
    SndFilePtr file;  // after the memory it reads, so that it closes before the bytes go
    int channels = 0;
    std::vector<float> scratch;
};

ClipStream::ClipStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ClipStream::~ClipStream() = default;

std::unique_ptr<ClipStream> ClipStream::open(const EncodedClip& clip, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->memory.bytes = clip.bytes;
    SF_INFO info{};
    impl->file.reset(sf_open_virtual(&memoryIo, SFM_READ, &info, &impl->memory));
    if (!impl->file) {
        error = sf_strerror(nullptr);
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
