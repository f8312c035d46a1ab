// The WAV file a mix the engine renders itself is written to, as it is rendered: 16-bit, clipped rather than
// wrapped past full scale. Internal to the audio.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>

namespace engine::detail {

class WavCapture {
  public:
    // Starts writing a WAV file of `channels` channels at `rate`; a file that cannot be made logs one line
    // and leaves nothing open.
    void open(const std::string& path, int rate, int channels);
    // Appends `frames` interleaved float frames; a failed write logs one line and stops the writing. Nothing
    // happens while no file is open.
    void write(const float* samples, int frames);
    // Finishes the file (its header sizes) and stops writing. Safe when nothing is open.
    void close() { file_.reset(); }

  private:
    struct SndFileCloser {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };
    std::unique_ptr<SNDFILE, SndFileCloser> file_;
    std::string path_;
};

}  // namespace engine::detail
