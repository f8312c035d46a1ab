// The clips the engine's sound has loaded, by the number of their handles: short ones kept decoded in one
// OpenAL buffer each, long ones kept as their files' paths for each play to read and decode, and those still
// decoding on a worker thread until they are uploaded here. Internal to the audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/audio/audio.hpp"
#include "engine/audio/clipdecoder.hpp"
#include "engine/audio/detail/albuffer.hpp"
#include "engine/audio/detail/mixerdevice.hpp"

namespace engine::detail {

struct Clip {
    AlBuffer buffer;                     // the whole clip, when it is short
    std::optional<EncodedClip> encoded;  // else its file, read and decoded by each play as it goes
    std::string path;                    // to name a long clip whose decoding fails halfway
    double durationMs = 0.0;
};

class ClipCache {
  public:
    // Uploads into the mixer's context, counting the bytes of its buffers into `tally`; both must outlive the
    // cache.
    ClipCache(const MixerDevice& mixer, std::size_t* tally) : mixer_(mixer), tally_(tally) {}

    // Makes the OpenAL buffer of a decoded clip, or keeps an encoded one, under the given handle number (0: a
    // new one). A failure logs one line naming the path and gives an empty handle; with no mixer open every
    // handle is empty.
    ClipHandle upload(const std::string& path, ClipDecode decoded, std::uint32_t handle = 0);
    // Gives a new handle at once and decodes the file on a worker thread; settle() uploads it under that
    // handle.
    ClipHandle decodeInBackground(const std::string& path, std::size_t streamAboveBytes);
    // Waits for a clip still decoding (when `wait`, else only if it is done) and uploads it.
    void settle(std::uint32_t handle, bool wait);
    // Uploads every clip whose background decode is done, without waiting for the others.
    void settleReady();

    // The clip under a handle number; null when it is empty, freed or still decoding. Valid until the clip
    // is erased.
    const Clip* find(std::uint32_t handle) const;
    // Frees the clip under a handle number; only once no source plays it. Safe on unknown numbers.
    void erase(std::uint32_t handle) { clips_.erase(handle); }
    // Frees every clip; only once no source plays any of them.
    void clear() { clips_.clear(); }

  private:
    // A clip still decoding on a worker, by the handle already given out for it.
    struct Decoding {
        std::string path;
        std::future<ClipDecode> decode;
    };

    const MixerDevice& mixer_;
    std::size_t* tally_;
    std::unordered_map<std::uint32_t, Clip> clips_;
    std::unordered_map<std::uint32_t, Decoding> decoding_;
    std::uint32_t nextClipId_ = 1;
};

}  // namespace engine::detail
