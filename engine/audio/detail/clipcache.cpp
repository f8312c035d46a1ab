/*
 * Stores clips by handle number, either as a filled OpenAL buffer or as a file to stream. Both
 * ways of loading end in upload(); a background decode takes its number first and waits in
 * decoding_ until settle() hands its result over. One counter numbers both, and find() sees a clip
 * only once it is uploaded.
 */
#include "engine/audio/detail/clipcache.hpp"

#include <chrono>
#include <vector>

#include "engine/core/log.hpp"

namespace engine::detail {

ClipHandle ClipCache::upload(const std::string& path, ClipDecode decoded, std::uint32_t handle) {
    if (!decoded.clip && !decoded.encoded) {
        logLine("audio: cannot load '" + path + "': " + decoded.error);
        return {};
    }
    if (!mixer_.isOpen()) return {};
    if (decoded.encoded) {
        const EncodedClip& encoded = *decoded.encoded;
        // For example, 44100 frames at 22050 Hz give 2000 ms.
        const double durationMs = double(encoded.frames) * 1000.0 / encoded.sampleRate;
        if (handle == 0) handle = nextClipId_++;
        clips_.emplace(handle, Clip{AlBuffer(), std::move(decoded.encoded), path, durationMs});
        return ClipHandle{handle};
    }
    const DecodedClip& clip = *decoded.clip;
    mixer_.makeCurrent();
    std::optional<AlBuffer> buffer = AlBuffer::make(tally_);
    if (!buffer) {
        logLine("audio: cannot load '" + path + "': no OpenAL buffer left");
        return {};
    }
    if (!buffer->fill(pcm16Format(clip.channels), clip.samples.data(),
                      clip.samples.size() * sizeof(std::int16_t), clip.sampleRate)) {
        logLine("audio: cannot load '" + path + "': OpenAL refused its samples");
        return {};
    }
    if (handle == 0) handle = nextClipId_++;
    clips_.emplace(
        handle, Clip{std::move(*buffer), std::nullopt, {}, double(clip.frames()) * 1000.0 / clip.sampleRate});
    return ClipHandle{handle};
}

ClipHandle ClipCache::decodeInBackground(const std::string& path, std::size_t streamAboveBytes) {
    const std::uint32_t handle = nextClipId_++;
    // The future of a std::async task blocks when destroyed, so destroying the cache waits for
    // decodes still running.
    decoding_.emplace(handle, Decoding{path, std::async(std::launch::async, [path, streamAboveBytes] {
                                           return decodeClip(path, streamAboveBytes);
                                       })});
    return ClipHandle{handle};
}

void ClipCache::settle(std::uint32_t handle, bool wait) {
    auto found = decoding_.find(handle);
    if (found == decoding_.end()) return;
    if (!wait && found->second.decode.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // The entry leaves the map whether or not the upload succeeds, so a failure is logged once and
    // find() then gives null for that handle.
    Decoding done = std::move(found->second);
    decoding_.erase(found);
    upload(done.path, done.decode.get(), handle);
}

void ClipCache::settleReady() {
    // The numbers are copied first because settle() erases from decoding_, which would invalidate
    // the iterator of a loop over the map.
    std::vector<std::uint32_t> decoding;
    for (const auto& [handle, d] : decoding_)
        decoding.push_back(handle);
    for (const std::uint32_t handle : decoding)
        settle(handle, false);
}

const Clip* ClipCache::find(std::uint32_t handle) const {
    auto found = clips_.find(handle);
    return found == clips_.end() ? nullptr : &found->second;
}

}  // namespace engine::detail
