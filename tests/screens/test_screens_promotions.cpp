// The cross-promotion client against a scripted server on loopback: good promotions with and without an
// image, every failure code from the server's answers, refused image names, images that do not decode, the
// state flags and the error report; then the tile built from a held promotion, its two actions, the gates,
// and the new-version alert.
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "app/menuhooks.hpp"
#include "engine/core/log.hpp"
#include "engine/net/loopback_server.hpp"
#include "screens/mainscreen.hpp"
#include "screens/promotions.hpp"
#include "screens_fixture.hpp"

namespace wf::testing {
namespace {

using engine::Json;
using wftest::LoopbackServer;
using wftest::Reply;
using namespace std::chrono_literals;

constexpr const char* kKey = "com.quendrix.wraithfall_google";
constexpr const char* kFileTarget = "/promote/prwraithfall_google.txt";
// Where the game records the pictures it downloaded, beside them.
constexpr const char* kStoredPictures = "promotionpictures.txt";
constexpr const char* kFixedUpdateText =
    "There is a new version available in the app store, to maximize gameplay experience, it's advisable to "
    "update your version.";

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A real picture to serve: one of the game's own images.
const std::string& pngBytes() {
    static const std::string bytes = readBytes(std::filesystem::path(WF_ASSETS_DIR) / "promote_new.png");
    return bytes;
}

// A picture of the given size in "png", "jpg" or "bmp", made here so its size can be anything.
std::string picture(int w, int h, const std::string& format, const std::filesystem::path& scratch) {
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    if (!surface) return {};
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 200, 90, 20, 255));
    const std::filesystem::path file = scratch / ("picture." + format);
    const int saved = format == "png"   ? IMG_SavePNG(surface.get(), file.c_str())
                      : format == "jpg" ? IMG_SaveJPG(surface.get(), file.c_str(), 90)
                                        : SDL_SaveBMP(surface.get(), file.c_str());
    if (saved != 0) return {};
    std::string bytes = readBytes(file);
    std::filesystem::remove(file);
    return bytes;
}

// A one-pixel GIF with a two-colour table, written out byte by byte; `frame` replaces the size its one frame
// descriptor states (the header always says 10 by 10), `extra` adds frames before the trailer.
std::string gif(std::uint16_t frameWidth = 1, std::uint16_t frameHeight = 1, const std::string& extra = "") {
    auto le = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    const std::string frame = std::string("\x2C\0\0\0\0", 5) + le(frameWidth) + le(frameHeight) +
                              std::string("\x00\x02\x02\x44\x01\x00", 6);
    return "GIF89a" + le(10) + le(10) + std::string("\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00", 9) + frame +
           extra + "\x3B";
}
std::string gifFrame(std::uint16_t w, std::uint16_t h) {
    const std::string one = gif(w, h);
    return one.substr(19, one.size() - 20);  // the frame descriptor and its data, without header or trailer
}
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// A complete entry for a text tile; tests change the members they are about.
Json goodEntry() {
    return Json{{"appid", "market://details?id=com.quendrix.cauldron"},
                {"image", "cauldron.png"},
                {"appversion", "3.0"},
                {"ribbon", "new"},
                {"store", 7},
                {"fromid", "wraithfall"},
                {"toid", "cauldron"},
                {"show_endlevel", "T"},
                {"show_endlevel_every", 2},
                {"show_mainscreen", "T"},
                {"title", "Cauldron Crush"},
                {"pitch", "Brew potions, match bats."},
                {"show_image", "F"},
                {"log_view", "T"},
                {"nag_version_update", "T"},
                {"update_txt", " Now with owls."}};
}
Json withMember(Json entry, const char* name, Json value) {
    entry[name] = std::move(value);
    return entry;
}
Json fileOf(const Json& entry) {
    return Json{{"com.quendrix.other_google", Json{{"title", "someone else's"}}}, {kKey, entry}};
}
// The promotion file with raw JSON text as one member's value, for values too deep to build as a Json.
std::string fileWithRaw(const char* member, const std::string& raw) {
    std::string text = fileOf(withMember(goodEntry(), member, "@raw@")).dump();
    return text.replace(text.find("\"@raw@\""), 7, raw);
}
std::string errorReport(const std::string& code) {
    return "/asp/logerr.asp?key1=prwraithfall_google&key2=com.quendrix.wraithfall_google&msg=" + code;
}

class PromotionsTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        restart(true);
    }
    void TearDown() override {
        ScreensTest::TearDown();
        server_.reset();
    }

    // A fresh server and a fresh game whose maker's server is that loopback server; `online` decides whether
    // the connectivity test passes.
    void restart(bool online) {
        game_.reset();
        platform_.reset();
        server_ = std::make_unique<LoopbackServer>();
        engine::PlatformOptions options;
        options.headless = true;
        options.resources = WF_ASSETS_DIR;
        options.documents = root_ / "docs";
        options.serverUrl = server_->url("");
        if (online) {
            options.probeHost = "127.0.0.1";
            options.probePort = probe_.port();
        }
        platform_ = engine::Platform::create(options);
        ASSERT_TRUE(platform_);
        game_ = std::make_unique<Game>(*platform_);
        installPromotions(*game_);
    }

    LoopbackServer& server() { return *server_; }
    promotions& client() { return game().get<promotions>(); }
    PromotionConfig& flags() { return app().promotions; }
    gameconfig& config() { return game().get<gameconfig>(); }
    std::filesystem::path docs() const { return root_ / "docs"; }

    void serve(const Json& file) { server().on(kFileTarget, Reply(200, file.dump())); }
    void serveImage(const std::string& name, Reply reply) {
        server().on("/promote/" + name, std::move(reply));
    }

    // Frames until the fetch under way ends, waiting on the real socket meanwhile; false if it never ends.
    bool settle() {
        for (int i = 0; i < 400 && flags().initiating == "T"; ++i) {
            platform().http().waitForActivity(20ms);
            engine().runFrame();
        }
        return flags().initiating == "F";
    }
    // Frames until every request (reports too) has been answered.
    bool drain() {
        for (int i = 0; i < 400 && platform().http().pending() > 0; ++i) {
            platform().http().waitForActivity(20ms);
            engine().runFrame();
        }
        return platform().http().pending() == 0;
    }
    void fetch() {
        client().initiate();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(drain());
    }
    std::size_t received(const std::string& target) {
        const auto all = server().requests();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), target));
    }
    // File names in the documents folder.
    std::set<std::string> documents() const {
        std::set<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(docs()))
            names.insert(item.path().filename().string());
        return names;
    }
    // Holds a promotion as a successful fetch would.
    void hold(const Json& entry) {
        config().assignPromotion(fileOf(entry));
        flags().gotpromotion = "T";
    }

    // The image paths and texts of a group, bottom first.
    static std::vector<std::string> contents(const engine::Group& group) {
        std::vector<std::string> out;
        for (const auto& child : group.children()) {
            if (auto* image = dynamic_cast<const engine::Image*>(child.get())) out.push_back(image->path());
            if (auto* text = dynamic_cast<const engine::Text*>(child.get()))
                out.push_back("text:" + text->text());
            if (dynamic_cast<const engine::Rect*>(child.get())) out.push_back("rect");
        }
        return out;
    }

    wf::testing::LoopbackListener probe_;
    std::unique_ptr<LoopbackServer> server_;
};

// ---- The fetch

TEST_F(PromotionsTest, GoodPromotionIsHeldWithItsImageOnlyWhenItAsksForOne) {
    struct Case {
        const char* name;
        bool image;
    };
    for (const Case c : {Case{"text tile", false}, Case{"image tile", true}}) {
        SCOPED_TRACE(c.name);
        restart(true);
        const Json entry = withMember(goodEntry(), "show_image", c.image ? "T" : "F");
        serve(fileOf(entry));
        serveImage("cauldron.png", Reply(200, pngBytes()));
        // An earlier failure and an earlier offer: the new fetch withdraws the offer and a success clears the
        // failure.
        flags().promotionerror = "T";
        flags().gotpromotion = "T";

        client().initiate();
        EXPECT_EQ(flags().initiating, "T");
        EXPECT_EQ(flags().gotpromotion, "F");
        ASSERT_TRUE(settle());
        EXPECT_EQ(flags().gotpromotion, "T");
        EXPECT_EQ(flags().initiating, "F");
        EXPECT_EQ(flags().promotionerror, "F");
        EXPECT_EQ(config().returnPromotion(), fileOf(entry));

        std::vector<std::string> expected = {kFileTarget};
        if (c.image) expected.push_back("/promote/cauldron.png");
        EXPECT_EQ(server().requests(), expected);
        // The picture is kept under its own name and recorded as the game's own download, and nothing of the
        // download is left beside it.
        const std::set<std::string> kept =
            c.image ? std::set<std::string>{"cauldron.png", kStoredPictures} : std::set<std::string>{};
        EXPECT_EQ(documents(), kept);
        if (c.image) {
            EXPECT_EQ(readBytes(docs() / "cauldron.png"), pngBytes());
            EXPECT_EQ(readBytes(docs() / kStoredPictures), "cauldron.png\n");
        }
        std::filesystem::remove_all(docs());
        std::filesystem::create_directories(docs());
    }
}

TEST_F(PromotionsTest, EachBadAnswerForThePromotionFileEndsInItsCode) {
    const std::string good = fileOf(goodEntry()).dump();
    Json noUpdateText = goodEntry();
    noUpdateText.erase("update_txt");
    struct Case {
        const char* name;
        std::optional<Reply> reply;  // none: nothing listens at the server's address
        const char* code;
    };
    const Case cases[] = {
        {"no server", std::nullopt, kJsonNoGet},
        {"404", Reply(404, good), kJsonNoGet},
        {"503", Reply(503, good), kJsonNoGet},
        {"500 page", Reply(500, "<html><body>Internal Server Error</body></html>"), kCantDecode},
        // Only a 2xx answer is the file, however good the body looks.
        {"418 with the file", Reply(418, good), kCantDecode},
        {"301 to ftp", Reply(301).header("Location", "ftp://127.0.0.1/prwraithfall_google.txt"), kJsonNoGet},
        {"not JSON", Reply(200, "promo: yes"), kCantDecode},
        {"JSON cut short", Reply(200, good.substr(0, good.size() / 2)), kCantDecode},
        {"a list", Reply(200, "[1, 2]"), kNoPromo},
        {"a string", Reply(200, "\"com.quendrix.wraithfall_google\""), kNoPromo},
        {"other keys only", Reply(200, Json{{"com.quendrix.other_google", goodEntry()}}.dump()), kNoPromo},
        {"entry without update_txt", Reply(200, fileOf(noUpdateText).dump()), kNotTbled},
        {"update_txt null", Reply(200, fileOf(withMember(goodEntry(), "update_txt", nullptr)).dump()),
         kNotTbled},
        {"entry is text", Reply(200, Json{{kKey, "T"}}.dump()), kNotTbled},
        // Deep enough to crash a recursive copy or dump, yet under the size cap.
        {"a file nested 120000 deep", Reply(200, nested(120000)), kCantDecode},
        {"a title nested 120000 deep", Reply(200, fileWithRaw("title", nested(120000))), kCantDecode},
        {"a pitch nested 65 deep", Reply(200, fileWithRaw("pitch", nested(65))), kCantDecode},
        {"an update_txt nested 120000 deep", Reply(200, fileWithRaw("update_txt", nested(120000))),
         kCantDecode},
        {"image tile with a number as image",
         Reply(200, fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "image", 5)).dump()),
         kNotImged},
    };
    const Json earlier = fileOf(withMember(goodEntry(), "title", "the earlier one"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(true);
        if (c.reply)
            server().on(kFileTarget, *c.reply);
        else
            flags().url = "http://127.0.0.1:" + std::to_string(wftest::ClosedPort().port()) + "/promote/";
        flags().logerror = "T";
        config().assignPromotion(earlier);

        fetch();
        EXPECT_EQ(flags().promotionerror, "T");
        EXPECT_EQ(flags().initiating, "F");
        EXPECT_EQ(flags().gotpromotion, "F");
        EXPECT_EQ(config().returnPromotion(), earlier);  // still held, no longer offered
        EXPECT_EQ(received(errorReport(c.code)), 1u);
        EXPECT_TRUE(documents().empty());
    }
}

TEST_F(PromotionsTest, ImageIsKeptOnlyFromAWholeTwoHundredAnswerThatDecodes) {
    struct Case {
        const char* name;
        Reply reply;
    };
    const Case cases[] = {
        {"404", Reply(404, pngBytes())},
        {"503", Reply(503, pngBytes())},
        {"500", Reply(500, pngBytes())},
        {"301 to ftp", Reply(301).header("Location", "ftp://127.0.0.1/cauldron.png")},
        {"not an image", Reply(200, "GIF89a but really just text")},
        {"picture cut in half", Reply(200, pngBytes().substr(0, pngBytes().size() / 2))},
        {"empty", Reply(200, "")},
        {"picture too large", Reply(200, picture(4097, 1, "png", root_))},
        // 35 bytes whose header says 10 by 10 while the frame says 16000 by 16000.
        {"GIF whose frame is larger than its header", Reply(200, gif(16000, 16000))},
        {"GIF whose second frame is too large", Reply(200, gif(1, 1, gifFrame(4097, 2)))},
        {"GIF cut inside its frame", Reply(200, gif().substr(0, 30))},
        // No GIF is taken, a sound one neither: the image library's GIF decoder frees memory it never
        // allocated on broken code streams that nothing short of decoding tells from sound ones.
        {"a sound one-pixel GIF", Reply(200, gif())},
        {"a sound GIF of two frames", Reply(200, gif(1, 1, gifFrame(16, 1)))},
        {"GIF whose frame states a code size of 1",
         Reply(200, gif().substr(0, 29) + "\x01" + gif().substr(30))},
    };
    const std::string older = readBytes(std::filesystem::path(WF_ASSETS_DIR) / "promote_hot.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(true);
        // The picture of an earlier promotion of that name stays until a good one replaces it.
        std::ofstream(docs() / "cauldron.png", std::ios::binary) << older;
        serve(fileOf(withMember(goodEntry(), "show_image", "T")));
        serveImage("cauldron.png", c.reply);
        flags().logerror = "T";

        fetch();
        EXPECT_EQ(flags().gotpromotion, "F");
        EXPECT_EQ(flags().promotionerror, "T");
        EXPECT_EQ(received(errorReport(kNotImged)), 1u);
        EXPECT_EQ(documents(), std::set<std::string>{"cauldron.png"});
        EXPECT_EQ(readBytes(docs() / "cauldron.png"), older);
    }
}

TEST_F(PromotionsTest, ImageNamesThatCouldReachOtherFilesAreRefusedBeforeAnyDownload) {
    const char* refused[] = {"../x.png",    "/etc/passwd", "a/b.png", "a\\b.png", "settings.json",
                             "levels.json", "LEVELS.JSON", "x.exe",   "",         ".png",
                             ".hidden.png", "x.png.exe",   "x y.png", "x.png\n",  "%2e%2e.png"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        restart(true);
        std::ofstream(docs() / "settings.json") << R"({"soundstate": "on"})";
        serve(fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "image", name)));
        server().on(std::string("/promote/") + name, Reply(200, pngBytes()));
        flags().logerror = "T";

        fetch();
        EXPECT_EQ(flags().gotpromotion, "F");
        EXPECT_EQ(received(errorReport(kNotImged)), 1u);
        EXPECT_EQ(server().requests(), (std::vector<std::string>{kFileTarget, errorReport(kNotImged)}));
        EXPECT_EQ(documents(), std::set<std::string>{"settings.json"});
        EXPECT_EQ(readBytes(docs() / "settings.json"), R"({"soundstate": "on"})");
    }
}

TEST_F(PromotionsTest, PlainNamesOfEachPictureFormatAreFetchedAndKept) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"Cauldron_2-big.PNG", pngBytes()},
        {"wide.png", picture(4096, 2, "png", root_)},
        {"photo.jpeg", picture(164, 79, "jpg", root_)},
        {"photo.JPG", picture(40, 30, "jpg", root_)},
        {"old.bmp", picture(16, 16, "bmp", root_)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        restart(true);
        serve(fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "image", c.name)));
        serveImage(c.name, Reply(200, c.bytes));
        fetch();
        EXPECT_EQ(flags().gotpromotion, "T");
        EXPECT_EQ(documents(), (std::set<std::string>{c.name, kStoredPictures}));
        std::filesystem::remove(docs() / c.name);
    }
}

// A tile is 164 by 79 points: a picture past a million pixels is refused, with a line saying why, before it
// is ever decoded for a tile; one a tile can use at the largest window is kept.
TEST_F(PromotionsTest, PicturesPastAMillionPixelsAreRefusedWithALogLine) {
    std::vector<std::string> lines;
    const engine::LogSink previous =
        engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    struct Case {
        int w, h;
        bool kept;
    };
    const Case cases[] = {{2048, 2048, false}, {1025, 1024, false}, {4096, 257, false},
                          {1024, 1024, true},  {4096, 256, true},   {656, 316, true}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(size);
        restart(true);
        lines.clear();
        const std::string bytes = picture(c.w, c.h, "png", root_);
        ASSERT_FALSE(bytes.empty());
        serve(fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "image", "big.png")));
        serveImage("big.png", Reply(200, bytes));
        fetch();
        EXPECT_EQ(flags().gotpromotion, c.kept ? "T" : "F");
        EXPECT_EQ(std::filesystem::exists(docs() / "big.png"), c.kept);
        const auto refusal = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("refused image big.png (" + size + ")") != std::string::npos;
        });
        EXPECT_EQ(refusal != lines.end(), !c.kept);
        std::filesystem::remove_all(docs());
        std::filesystem::create_directories(docs());
    }

    // A picture kept by an earlier version, whose limit was 4096 on a side, is dropped when a tile would show
    // it, never decoded for it.
    restart(true);
    lines.clear();
    std::ofstream(docs() / "old.png", std::ios::binary) << picture(2048, 2048, "png", root_);
    config().assignPromotion(
        fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "image", "old.png")));
    flags().gotpromotion = "T";
    auto parent = engine().stage().newGroup();
    EXPECT_FALSE(client().parseObj(*parent, 160, 240, [](engine::TouchEvent&) { return true; }));
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_FALSE(std::filesystem::exists(docs() / "old.png"));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find("dropped image old.png (2048x2048)") != std::string::npos;
                           }),
              lines.end());
    engine::setLogSink(previous);
}

// A GIF whose one-pixel frame states a code size past what the decoder takes: the decoder gives that frame up
// and reads on through its data, where these bytes hold a frame of 25460 by 8808 (224 MB decoded). The
// picture is refused before anything decodes it (as every GIF is), and the log says so.
TEST_F(PromotionsTest, AGifFrameTheDecoderWouldGiveUpIsRefusedBeforeDecoding) {
    std::vector<std::string> lines;
    const engine::LogSink previous =
        engine::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    const std::string hidden = std::string("\x2C\0\0\0\0\x74\x63\x68\x22\x00\x02\x02\x44\x01\x00", 15);
    const std::string trap =
        gif().substr(0, 29) + "\x0D" + static_cast<char>(hidden.size()) + hidden + std::string("\x00\x3B", 2);
    serve(fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "image", "trap.gif")));
    serveImage("trap.gif", Reply(200, trap));
    fetch();
    EXPECT_EQ(flags().gotpromotion, "F");
    EXPECT_FALSE(std::filesystem::exists(docs() / "trap.gif"));
    auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(logged("refused image trap.gif"));
    EXPECT_FALSE(logged("does not decode"));
    engine::setLogSink(previous);
}

// Each newer promotion file kept deletes the pictures the game downloaded for earlier ones that it no longer
// names, and nothing else: not a file it did not download, not a name it recorded that now leads elsewhere.
TEST_F(PromotionsTest, PicturesNoKeptPromotionNamesAreDeletedAndOnlyThose) {
    std::ofstream(docs() / "settings.json") << R"({"soundstate": "on"})";
    std::ofstream(docs() / "mine.png", std::ios::binary) << pngBytes();  // never downloaded by the game
    std::filesystem::create_directories(root_ / "outside");
    std::ofstream(root_ / "outside" / "far.png", std::ios::binary) << pngBytes();
    auto visit = [&](const Json& entry) {
        serve(fileOf(entry));
        fetch();
    };
    auto imageEntry = [](const std::string& name) {
        return withMember(withMember(goodEntry(), "show_image", "T"), "image", name);
    };

    // A server that names a new picture at each visit leaves only the last one behind.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const std::string name = "visit" + std::to_string(i) + ".png";
        serveImage(name, Reply(200, pngBytes()));
        visit(imageEntry(name));
        ASSERT_EQ(flags().gotpromotion, "T");
        EXPECT_EQ(documents(), (std::set<std::string>{"settings.json", "mine.png", name, kStoredPictures}));
        EXPECT_EQ(readBytes(docs() / kStoredPictures), name + "\n");
    }

    // A later run still knows what it stored; a failed fetch keeps no newer file and deletes nothing.
    restart(true);
    server().on(kFileTarget, Reply(503, ""));
    fetch();
    EXPECT_EQ(flags().promotionerror, "T");
    EXPECT_TRUE(std::filesystem::exists(docs() / "visit5.png"));

    // A text promotion that still names the picture in its "image" keeps it; one that names another lets it
    // go.
    serve(fileOf(withMember(goodEntry(), "image", "visit5.png")));
    fetch();
    EXPECT_TRUE(std::filesystem::exists(docs() / "visit5.png"));
    visit(withMember(goodEntry(), "image", "other.png"));
    EXPECT_EQ(documents(), (std::set<std::string>{"settings.json", "mine.png", kStoredPictures}));
    EXPECT_EQ(readBytes(docs() / kStoredPictures), "");

    // A record edited by hand: names that are no bare picture names, the game's own files, and recorded
    // names that are now a folder or a link are never deleted (nor followed).
    std::filesystem::create_directories(docs() / "folder.png");
    std::filesystem::create_symlink(root_ / "outside" / "far.png", docs() / "link.png");
    std::ofstream(docs() / kStoredPictures)
        << "../outside/far.png\nsettings.json\nmine.png/\n mine.png\nmine.png\r\nfolder.png\nlink.png\n"
        << (root_ / "outside" / "far.png").string() << "\n";
    visit(withMember(goodEntry(), "image", "nothing.png"));
    EXPECT_EQ(documents(), (std::set<std::string>{"settings.json", "mine.png", "folder.png", "link.png",
                                                  kStoredPictures}));
    EXPECT_TRUE(std::filesystem::exists(root_ / "outside" / "far.png"));
    EXPECT_EQ(readBytes(docs() / "settings.json"), R"({"soundstate": "on"})");
    EXPECT_EQ(readBytes(docs() / kStoredPictures), "");
}

TEST_F(PromotionsTest, ErrorReportGoesOutForTheFirstOfARunOfFailuresOnlyAndOnlyWhenEnabled) {
    // Off by default: a failure sends nothing.
    fetch();
    EXPECT_EQ(flags().promotionerror, "T");
    EXPECT_EQ(server().requests(), std::vector<std::string>{kFileTarget});

    restart(true);
    flags().logerror = "T";
    for (int i = 0; i < 3; ++i)
        fetch();
    EXPECT_EQ(received(errorReport(kJsonNoGet)), 1u);

    serve(fileOf(goodEntry()));
    fetch();
    EXPECT_EQ(flags().promotionerror, "F");
    server().on(kFileTarget, Reply(404));
    fetch();
    EXPECT_EQ(received(errorReport(kJsonNoGet)), 2u);
    EXPECT_EQ(received(kFileTarget), 5u);
}

TEST_F(PromotionsTest, SecondInitiateWhileOneIsUnderWayStartsNothing) {
    server().on(kFileTarget, Reply(200, fileOf(goodEntry()).dump()).after(100ms));
    client().initiate();
    client().initiate();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(drain());
    EXPECT_EQ(received(kFileTarget), 1u);
    EXPECT_EQ(flags().gotpromotion, "T");
}

TEST_F(PromotionsTest, MembersOfUnexpectedFormsAreAcceptedAndNothingFailsOnThem) {
    Json odd = goodEntry();
    odd["title"] = Json::array({"Cauldron", 2});
    odd["pitch"] = 12.5;
    odd["ribbon"] = 5;
    odd["store"] = Json{{"id", 7}};
    odd["fromid"] = true;
    odd["toid"] = 7.0;
    odd["appversion"] = Json::array({4});
    odd["show_endlevel_every"] = "every";
    odd["update_txt"] = false;
    serve(fileOf(odd));
    fetch();
    ASSERT_EQ(flags().gotpromotion, "T");

    EXPECT_TRUE(client().showInEndlevelChoose());
    EXPECT_FALSE(client().showInEndlevel());
    auto parent = engine().stage().newGroup();
    EXPECT_TRUE(client().parseObj(*parent, 160, 240, [](engine::TouchEvent&) { return true; }));
    client().versionUpdate();
    engine().runFrame();
    EXPECT_EQ(platform().alerts().current(), nullptr);
    client().logpr();
    ASSERT_TRUE(drain());
    EXPECT_EQ(received("/asp/logpr.asp?storeid=%7B%22id%22%3A7%7D&fromid=true&toid=7&ribbon=5"), 1u);
}

// ---- The tile

class TileTest : public PromotionsTest {
  protected:
    void SetUp() override {
        PromotionsTest::SetUp();
        makeHost();
    }
    // A host group whose listener runs the touched part's action on "ended", as the screens do.
    void makeHost() {
        host_ = engine().stage().newGroup();
        host_->newRect(20, 20, 10, 10);  // something of the host's own that the tile must leave alone
        listener_ = [](engine::TouchEvent& event) {
            if (event.phase == engine::TouchPhase::Ended) fields(*event.target).exec.run();
            return true;
        };
    }
    engine::DisplayHandle build(double x = 160, double y = 240) {
        return client().parseObj(*host_, x, y, listener_);
    }
    engine::DisplayHandle buildShown() {
        engine::DisplayHandle tile = build();
        if (tile) tile->xScale = tile->yScale = 1;
        return tile;
    }
    void restartWithHost(bool online) {
        restart(online);
        makeHost();
    }
    Json lastAlert() { return state()["alert"]; }

    engine::Handle<engine::Group> host_;
    engine::TouchListener listener_;
};

TEST_F(TileTest, TextTileHasItsPartsAndOnlyTheFourRibbonWordsAddARibbon) {
    struct Case {
        Json ribbon;
        const char* image;  // nullptr: no ribbon
    };
    const Case cases[] = {{"sale", "promote_sale.png"},
                          {"new", "promote_new.png"},
                          {"hot", "promote_hot.png"},
                          {"free", "promote_free.png"},
                          {"SALE", nullptr},
                          {"gift", nullptr},
                          {"", nullptr},
                          {5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ribbon.dump());
        hold(withMember(goodEntry(), "ribbon", c.ribbon));
        engine::DisplayHandle tile = build(100, 300);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->parent(), host_.get());
        EXPECT_DOUBLE_EQ(tile->xScale, 0.01);
        EXPECT_DOUBLE_EQ(tile->yScale, 0.01);
        EXPECT_DOUBLE_EQ(tile->x, 100);
        EXPECT_DOUBLE_EQ(tile->y, 300);

        const auto& parts = static_cast<engine::Group&>(*tile).children();
        ASSERT_EQ(parts.size(), 2u);
        auto* body = dynamic_cast<engine::Group*>(parts[0].get());
        auto* close = dynamic_cast<engine::Image*>(parts[1].get());
        ASSERT_TRUE(body && close);
        EXPECT_EQ(fields(*body).id, "promote");
        EXPECT_EQ(fields(*close).id, "closepromote");
        EXPECT_TRUE(body->hasTouchListener() && close->hasTouchListener());
        EXPECT_EQ(close->path(), "skins/exit.png");

        std::vector<std::string> expected = {"rect", "rect", "text:Cauldron Crush",
                                             "text:Brew potions, match bats.", "promoteframe.png"};
        if (c.image) expected.push_back(c.image);
        EXPECT_EQ(contents(*body), expected);

        // The background's light colour is drawn anew within 151..250 of 255 for each of its parts.
        const engine::Color fill = body->children()[0]->fill;
        for (float part : {fill.r, fill.g, fill.b}) {
            EXPECT_GE(part * 255, 150.5f);
            EXPECT_LE(part * 255, 250.5f);
        }
        EXPECT_TRUE(static_cast<engine::Rect&>(*body->children()[1]).hasGradient());
        EXPECT_EQ(body->children()[2]->kind(), engine::DisplayKind::EmbossedText);
        config().groupClean(tile);
    }
}

TEST_F(TileTest, ImageTileShowsTheDownloadedPictureAndNoTileWhenItIsGoneOrBroken) {
    serve(fileOf(withMember(goodEntry(), "show_image", "T")));
    serveImage("cauldron.png", Reply(200, pngBytes()));
    fetch();
    ASSERT_EQ(flags().gotpromotion, "T");

    engine::DisplayHandle tile = build();
    ASSERT_TRUE(tile);
    auto& body = static_cast<engine::Group&>(*static_cast<engine::Group&>(*tile).child(1));
    EXPECT_EQ(contents(body),
              (std::vector<std::string>{"cauldron.png", "promoteframe.png", "promote_new.png"}));
    auto& picture = static_cast<engine::Image&>(*body.child(1));
    EXPECT_EQ(picture.folder(), engine::Folder::Documents);
    EXPECT_TRUE(picture.loaded());
    config().groupClean(tile);

    const int before = host_->numChildren();
    std::filesystem::remove(docs() / "cauldron.png");
    EXPECT_FALSE(build());
    EXPECT_EQ(host_->numChildren(), before);

    // A picture reached through a folder is never read, even when the held file names one that is there.
    restartWithHost(true);
    std::filesystem::create_directories(docs() / "sub");
    std::filesystem::copy_file(std::filesystem::path(WF_ASSETS_DIR) / "promote_new.png",
                               docs() / "sub" / "x.png");
    hold(withMember(withMember(goodEntry(), "show_image", "T"), "image", "sub/x.png"));
    EXPECT_FALSE(build());
    std::filesystem::remove_all(docs() / "sub");

    // A picture kept earlier whose frame claims far more than its header is dropped, never decoded.
    restartWithHost(true);
    hold(withMember(withMember(goodEntry(), "show_image", "T"), "image", "liar.gif"));
    std::ofstream(docs() / "liar.gif", std::ios::binary) << gif(16000, 16000);
    EXPECT_FALSE(build());
    EXPECT_FALSE(std::filesystem::exists(docs() / "liar.gif"));
    EXPECT_EQ(host_->numChildren(), 1);

    // A file of that name that is no picture (never cached, so the engine reads it afresh).
    restartWithHost(true);
    hold(withMember(withMember(goodEntry(), "show_image", "T"), "image", "broken.png"));
    std::ofstream(docs() / "broken.png") << "not a picture";
    EXPECT_FALSE(build());
    EXPECT_EQ(host_->numChildren(), 1);
}

TEST_F(TileTest, NothingHeldBuildsNothing) {
    EXPECT_FALSE(build());
    config().assignPromotion(Json{{kKey, "T"}});
    EXPECT_FALSE(build());
    EXPECT_EQ(host_->numChildren(), 1);
}

TEST_F(TileTest, BodyTapOnlineSendsThePercentEncodedViewReportAndOpensTheStore) {
    struct Case {
        const char* name;
        Json store, fromid, toid, ribbon;
        std::string query;
    };
    const Case cases[] = {
        {"plain", 7, "x", "y", "hot", "storeid=7&fromid=x&toid=y&ribbon=hot"},
        {"unsafe characters", "7 & 8", "x/y?z=1", "\xC3\xBC#", "hot",
         "storeid=7%20%26%208&fromid=x%2Fy%3Fz%3D1&toid=%C3%BC%23&ribbon=hot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithHost(true);
        Json entry = goodEntry();
        entry["store"] = c.store;
        entry["fromid"] = c.fromid;
        entry["toid"] = c.toid;
        entry["ribbon"] = c.ribbon;
        hold(entry);
        buildShown();
        tap(control("promote"));
        ASSERT_TRUE(drain());
        EXPECT_EQ(server().requests(), std::vector<std::string>{"/asp/logpr.asp?" + c.query});
        EXPECT_EQ(platform().links().opened(),
                  std::vector<std::string>{"market://details?id=com.quendrix.cauldron"});
    }
}

TEST_F(TileTest, BodyOpensOnlyWebAndStoreAddressesAndReportsOnlyWhenAsked) {
    struct Case {
        Json appid;
        const char* logView;
        bool opens;
    };
    const Case cases[] = {
        {"https://cauldron.quendrix.example/", "T", true},
        {"http://cauldron.quendrix.example/", "F", true},
        {"market://details?id=com.quendrix.cauldron", "F", true},
        {"javascript:alert(1)", "T", false},
        {"file:///etc/passwd", "T", false},
        {"fb://page/1", "T", false},
        {"cauldron", "T", false},
        {12, "T", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appid.dump());
        restartWithHost(true);
        hold(withMember(withMember(goodEntry(), "appid", c.appid), "log_view", c.logView));
        buildShown();
        tap(control("promote"));
        ASSERT_TRUE(drain());
        EXPECT_EQ(server().requests().size(), std::string(c.logView) == "T" ? 1u : 0u);
        EXPECT_EQ(platform().links().opened(), c.opens ? std::vector<std::string>{c.appid.get<std::string>()}
                                                       : std::vector<std::string>{});
    }
}

TEST_F(TileTest, BodyTapOfflineAlertsAndChangesNothingAndTheStorePopUpOpensNoAddress) {
    restartWithHost(false);
    hold(goodEntry());
    buildShown();
    tap(control("promote"));
    engine().runFrame();
    const Json alert = lastAlert();
    ASSERT_FALSE(alert.is_null());
    EXPECT_EQ(alert["title"], "Notification");
    EXPECT_EQ(alert["message"], "Internet connectivity is required to open App Store");
    EXPECT_EQ(alert["buttons"], Json::array({"OK"}));
    ASSERT_TRUE(platform().alerts().press(1));
    engine().runFrame();
    EXPECT_TRUE(lastAlert().is_null());
    ASSERT_TRUE(drain());
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(platform().links().opened().empty());
    EXPECT_EQ(controls("promote").size(), 1u);

    restartWithHost(true);
    app().runningasNook = "T";
    hold(goodEntry());
    buildShown();
    tap(control("promote"));
    ASSERT_TRUE(drain());
    EXPECT_EQ(server().requests().size(), 1u);
    EXPECT_TRUE(platform().links().opened().empty());
}

TEST_F(TileTest, CloseButtonSitsOnTheBodyAndRemovesOnlyTheTile) {
    hold(goodEntry());
    buildShown();
    ASSERT_EQ(host_->numChildren(), 2);
    // A tap on the frame's top-right corner reaches the close button, not the body beneath it.
    tap(control("closepromote"));
    EXPECT_TRUE(controls("promote").empty());
    EXPECT_TRUE(controls("closepromote").empty());
    EXPECT_EQ(host_->numChildren(), 1);
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(platform().links().opened().empty());
}

// ---- Gates

TEST_F(TileTest, GatesFollowTheFlagsOfTheHeldEntry) {
    struct Case {
        const char* got;
        const char* mainscreen;
        const char* endlevel;
        Json every;
        int levelstarts;
        bool inMain, inChoose, inEndlevel;
    };
    const Case cases[] = {
        {"T", "T", "T", 2, 4, true, true, true},      {"T", "T", "T", 2, 3, true, true, false},
        {"T", "F", "T", 3, 0, false, true, true},     {"T", "T", "F", 2, 4, true, false, false},
        {"T", "t", "yes", 2, 4, false, false, false}, {"T", "T", "T", 0, 4, true, true, false},
        {"F", "T", "T", 2, 4, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.got) + c.mainscreen + c.endlevel + c.every.dump() +
                     std::to_string(c.levelstarts));
        Json entry = goodEntry();
        entry["show_mainscreen"] = c.mainscreen;
        entry["show_endlevel"] = c.endlevel;
        entry["show_endlevel_every"] = c.every;
        hold(entry);
        flags().gotpromotion = c.got;
        app().levelstarts = c.levelstarts;
        EXPECT_EQ(client().showInMainScreen(), c.inMain);
        EXPECT_EQ(client().showInEndlevelChoose(), c.inChoose);
        EXPECT_EQ(client().showInEndlevel(), c.inEndlevel);
        MenuHooks& hooks = game().get<MenuHooks>();
        EXPECT_EQ(hooks.askShowInMainScreen(), c.inMain);
        EXPECT_EQ(hooks.askShowInEndlevelChoose(), c.inChoose);
    }
}

// ---- The new-version alert

TEST_F(TileTest, NewVersionAlertOnlyForAHigherDecimalVersion) {
    struct Case {
        Json version;
        const char* nag;
        const char* got;
        bool shows;
    };
    const Case cases[] = {
        {3.1, "T", "T", true},      {"3.1", "T", "T", true},  {4, "T", "T", true},   {"10", "T", "T", true},
        {3.0, "T", "T", false},     {"3.0", "T", "T", false}, {3, "T", "T", false},  {"2.9", "T", "T", false},
        {"3.1.2", "T", "T", false}, {"abc", "T", "T", false}, {"", "T", "T", false}, {"4a", "T", "T", false},
        {true, "T", "T", false},    {4, "F", "T", false},     {4, "T", "F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.dump() + c.nag + c.got);
        restartWithHost(true);
        hold(withMember(withMember(goodEntry(), "appversion", c.version), "nag_version_update", c.nag));
        flags().gotpromotion = c.got;
        game().get<MenuHooks>().callVersionUpdate();
        engine().runFrame();
        EXPECT_EQ(!lastAlert().is_null(), c.shows);
    }
}

TEST_F(TileTest, NewVersionAlertTextAndItsTwoButtons) {
    struct Case {
        const char* updateText;
        std::string message;
    };
    const Case texts[] = {{" Now with owls.", std::string(kFixedUpdateText) + " Now with owls."},
                          {"New levels!", std::string(kFixedUpdateText) + "New levels!"},
                          {"", kFixedUpdateText}};
    for (const Case& c : texts) {
        SCOPED_TRACE(c.updateText);
        restartWithHost(true);
        hold(withMember(withMember(goodEntry(), "appversion", 3.1), "update_txt", c.updateText));
        client().versionUpdate();
        engine().runFrame();
        const Json alert = lastAlert();
        ASSERT_FALSE(alert.is_null());
        EXPECT_EQ(alert["title"], "Wraithfall - New Version Available");
        EXPECT_EQ(alert["message"], c.message);
        EXPECT_EQ(alert["buttons"], Json::array({"Update now", "Update later"}));
    }

    // "Update later" only closes it.
    ASSERT_TRUE(platform().alerts().press(2));
    engine().runFrame();
    EXPECT_TRUE(lastAlert().is_null());
    EXPECT_TRUE(platform().links().opened().empty());

    // "Update now" online opens the game's store page, with the old review verb turned into navigation.
    app().rateurl = "zune:reviewapp?appid=1&back=zune:reviewapp";
    client().versionUpdate();
    engine().runFrame();
    ASSERT_TRUE(platform().alerts().press(1));
    engine().runFrame();
    EXPECT_EQ(platform().links().opened(),
              std::vector<std::string>{"zune:navigate?appid=1&back=zune:navigate"});

    // Offline it tells why instead.
    restartWithHost(false);
    hold(withMember(goodEntry(), "appversion", 3.1));
    client().versionUpdate();
    engine().runFrame();
    ASSERT_TRUE(platform().alerts().press(1));
    engine().runFrame();
    const Json offline = lastAlert();
    ASSERT_FALSE(offline.is_null());
    EXPECT_EQ(offline["title"], "Notification");
    EXPECT_EQ(offline["message"], "Internet connectivity is required to view App Store.");
    EXPECT_EQ(offline["buttons"], Json::array({"OK"}));
    EXPECT_TRUE(platform().links().opened().empty());
}

// ---- Through the main screen

TEST_F(PromotionsTest, MainScreenFetchesAndFiveSecondsLaterShowsTheTileAndTheNewVersionAlert) {
    serve(fileOf(withMember(withMember(goodEntry(), "show_image", "T"), "appversion", "3.5")));
    serveImage("cauldron.png", Reply(200, pngBytes()));
    game().get<mainscreen>().show();
    EXPECT_EQ(flags().initiating, "T");
    ASSERT_TRUE(settle());
    ASSERT_EQ(flags().gotpromotion, "T");
    ASSERT_LT(engine().nowMs(), 4000);

    advance(5600 - engine().nowMs());
    engine::DisplayObject& body = control("promote");
    // In the main screen's own group, beside Play.
    EXPECT_EQ(body.parent()->parent(), game().get<mainscreen>().playButton()->parent());
    EXPECT_DOUBLE_EQ(body.parent()->xScale, 1);
    EXPECT_EQ(contents(static_cast<engine::Group&>(body)).front(), "cauldron.png");
    const Json alert = state()["alert"];
    ASSERT_FALSE(alert.is_null());
    EXPECT_EQ(alert["title"], "Wraithfall - New Version Available");
}

}  // namespace
}  // namespace wf::testing
