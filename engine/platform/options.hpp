// The platform's own command-line settings, as a phone simulator would have them: the game itself has no
// options, and without flags it runs exactly as on the phone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/display.hpp"

namespace engine {

struct PlatformOptions {
    bool headless = false;            // no window, no sound card, virtual time
    bool automate = false;            // read automation commands from standard input
    std::filesystem::path resources;  // empty: found beside the binary or in the install prefix
    std::filesystem::path documents;  // empty: the user's data folder
    std::string deviceModel;          // empty: the desktop's own
    std::filesystem::path audioOut;   // headless: write what was mixed to this WAV file
    std::string probeHost;            // connectivity test host; empty: the default for the mode
    int probePort = 0;                // 0: the default for the mode
    std::string serverUrl;            // the maker's web server; empty: the default for the mode
    int windowScale = 0;              // windowed: the window is 320x480 times this; 0: as large as fits
    int headlessScale = 1;            // headless: the off-screen output is 320x480 times this
    unsigned seed = 0;                // 0: seeded from the clock (headless: a fixed seed)
    // Shipped images the game loads first: decoded on worker threads from as soon as the engine is open,
    // while the sound system opens, for the game's preload of them to find ready.
    std::vector<std::string> decodeAhead;
    // Of those, the ones it shows at first only as one small copy: made as each is decoded, which then gives
    // its pixels back.
    ImageCopies decodeAheadAsCopies;
};

// Parses argv; on a malformed or unknown flag returns nothing and writes the reason to `error`.
std::optional<PlatformOptions> parsePlatformOptions(const std::vector<std::string>& args, std::string* error);

// The usage text printed for --help and for a bad flag.
const char* platformUsage();

}  // namespace engine
