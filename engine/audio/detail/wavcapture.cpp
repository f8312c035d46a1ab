/*
 * Opens a 16-bit WAV file through libsndfile and appends float frames to it until a write falls
 * short, after which later writes do nothing.
 */
#include "engine/audio/detail/wavcapture.hpp"

#include "engine/core/log.hpp"

namespace engine::detail {

void WavCapture::open(const std::string& path, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) {
        // There is no handle to ask after a failed open, so libsndfile is asked with null.
        logLine("audio: cannot write '" + path + "': " + sf_strerror(nullptr));
        return;
    }
    // Without clipping, a float past full scale wraps around to the opposite sign.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    file_ = std::move(file);
    path_ = path;
}

void WavCapture::write(const float* samples, int frames) {
    if (file_ && sf_writef_float(file_.get(), samples, frames) != frames) {
        // The error text is read from the handle, so this comes before the reset that closes it.
        logLine("audio: writing '" + path_ + "' failed: " + sf_strerror(file_.get()));
        file_.reset();
    }
}

}  // namespace engine::detail
