// The game's one app-configuration record: title and version, the addresses of the maker's pages and server,
// the four switch states, the overlays' modal flags, the device model, the sound channel budget, the hint
// delay, the store pop-up options and the cross-promotion settings. `gameconfig` owns the single instance for
// the run; every module reads and writes it in place through `getAppConfig()`, so nobody keeps a copy.
#pragma once

#include <string>
#include <vector>

namespace wf {

// The maker's web presence. The maker has no real server: its pages sit under a reserved domain, and the
// platform points the server at loopback in headless runs so no test ever leaves the machine.
inline constexpr const char* kMakerDomain = "quendrix.example";
inline constexpr const char* kMakerServer = "http://www.quendrix.example";

// The cross-promotion settings and the state flags of the promotion client. Flags are "T"/"F".
struct PromotionConfig {
    std::string url = std::string(kMakerServer) + "/promote/";
    std::string key = "com.quendrix.wraithfall_google";
    std::string gotpromotion = "F";
    std::string initiating = "F";
    std::string promotefile = "prwraithfall_google";
    std::string promotionerror = "F";
    std::string logerror = "F";
    std::string log_pr = std::string(kMakerServer) + "/asp/logpr.asp?";
    std::string log_error = std::string(kMakerServer) + "/asp/logerr.asp?";
};

// Handed unchanged to the engine's rating and store pop-ups.
struct StoreOptions {
    std::string appStoreId = "1000000001";       // the game's id in the iOS app store
    std::string ereaderEan = "2940000000017";    // its 13-digit product number in the e-reader store
    std::vector<std::string> stores = {"nook"};  // the stores the pop-up may use
};

// Where the connectivity test knocks. A public web server on the phone; headless runs use a loopback port.
struct ProbeSettings {
    std::string host = "example.com";
    int port = 80;
};

struct AppConfig {
    std::string appversion = "3.0";
    std::string title = "Wraithfall";
    std::string url = "http://www.quendrix.example";
    std::string email = "support@quendrix.example";
    std::string company = "Quendrix";
    std::string fbpagebrowser = "https://social.quendrix.example/quendrix";
    std::string fbpage = "fb://page/100000000000001";
    std::string tpage = "https://short.quendrix.example/quendrix";
    std::string ipage = "instagram://user?username=QUENDRIX";
    std::string ipagebrowser = "https://photos.quendrix.example/quendrix";
    std::string rateurl = "market://details?id=com.quendrix.wraithfall";
    std::string otherappurl = "market://search?q=pub:QUENDRIX";
    std::string showratelink = "T";
    std::string showotherapp = "T";
    int nagevery = 3;
    std::string soundstate = "on";
    std::string musicstate = "on";
    std::string bannerstate = "on";
    std::string hintstate = "on";
    bool modaled = false;
    std::string modaledwindow;
    int levelstarts = 0;
    std::string runningasNook = "F";
    int maxchannels = 20;
    // Effects sounding now. It may fall below 0: the board resets it while effects still sound, and their
    // completions go on lowering it.
    int numchannels = 0;
    std::string limitedanim = "BNRV200";
    std::string device;
    StoreOptions options;
    int hintdelay = 5000;
    PromotionConfig promotions;
    ProbeSettings probe;
};

// The five faces by position; the fourth is the face of nearly every text.
using FontList = std::vector<std::string>;

// The main screen's position offsets. They stay 0 on every platform.
struct ScreenOffsets {
    double menu_x = 0;
    double dot_x = 0;
    double menu_y = 0;
};

}  // namespace wf
