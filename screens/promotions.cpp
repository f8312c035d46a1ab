#include "screens/promotions.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/objectfields.hpp"
#include "app/screenframe.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

namespace wf {
namespace {

using engine::Json;
using namespace std::chrono_literals;

constexpr std::array<const char*, 16> kEntryMembers = {
    "appid",      "image",         "appversion",          "ribbon",          "store", "fromid",
    "toid",       "show_endlevel", "show_endlevel_every", "show_mainscreen", "title", "pitch",
    "show_image", "log_view",      "nag_version_update",  "update_txt"};

constexpr std::array<std::string_view, 5> kImageExtensions = {".png", ".jpg", ".jpeg", ".gif", ".bmp"};
// What the game keeps in the documents folder itself; a promotion may never overwrite or show them.
constexpr std::array<std::string_view, 2> kOwnFiles = {"settings.json", "levels.json"};
constexpr std::size_t kMaxImageName = 128;

constexpr std::array<std::string_view, 4> kRibbons = {"new", "hot", "sale", "free"};
// The phone store's own scheme; server addresses may use it besides the web's two.
constexpr std::string_view kStoreScheme = "market";

constexpr const char* kStoreOffline = "Internet connectivity is required to open App Store";
constexpr const char* kUpdateOffline = "Internet connectivity is required to view App Store.";
constexpr const char* kNewVersionTitle = " - New Version Available";
constexpr const char* kNewVersionMessage =
    "There is a new version available in the app store, to maximize gameplay experience, it's advisable to "
    "update your version.";

// The promotion file is a few hundred bytes and an image a few kilobytes; the caps only stop a broken or
// hostile server from filling memory or the disk, and the time-outs keep a fetch from staying under way.
engine::HttpOptions fileOptions() {
    return {.connectTimeout = 3000ms, .totalTimeout = 10000ms, .maxBytes = 256u << 10, .maxRedirects = 3};
}
engine::HttpOptions imageOptions() {
    return {.connectTimeout = 3000ms, .totalTimeout = 20000ms, .maxBytes = 4u << 20, .maxRedirects = 3};
}
engine::HttpOptions reportOptions() {
    return {.connectTimeout = 3000ms, .totalTimeout = 10000ms, .maxBytes = 16u << 10, .maxRedirects = 3};
}

// A member of an entry, or null when it has none; the held file may come from anywhere, so no reader assumes
// the completeness check ran.
const Json& member(const Json& entry, const char* name) {
    static const Json kNone;
    const auto it = entry.find(name);
    return it == entry.end() ? kNone : *it;
}

bool isFlagOn(const Json& entry, const char* member) {
    const auto it = entry.find(member);
    return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == "T";
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

constexpr std::uint32_t kMaxSide = 4096;
// A tile is 164 by 79 points, at most four pixels a point on the largest window: a picture of a million
// pixels is more than it can use, and decoding one of sixteen million on the game's thread stalls a frame and
// costs hundreds of megabytes.
constexpr std::uint64_t kMaxPixels = 1024 * 1024;

// The size the decoder will allocate for a picture, for PNG, JPEG and BMP, as the file states it; nothing for
// anything else. Read before decoding, so a small file that claims a huge picture is never unpacked into
// memory. A GIF is not taken at all: the image library's GIF decoder writes past its own tables on broken
// code streams (a few dozen bytes from a server freed memory it never allocated), and no check of the file
// short of decoding it can tell such a stream from a sound one.
std::optional<std::pair<std::uint32_t, std::uint32_t>> statedSize(const std::string& bytes) {
    auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    auto big16 = [&](std::size_t i) { return at(i) << 8 | at(i + 1); };
    auto big32 = [&](std::size_t i) { return big16(i) << 16 | big16(i + 2); };
    auto little16 = [&](std::size_t i) { return at(i) | at(i + 1) << 8; };
    auto little32 = [&](std::size_t i) { return little16(i) | little16(i + 2) << 16; };
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
        bytes.compare(12, 4, "IHDR") == 0)
        return std::pair{big32(16), big32(20)};
    if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0) {
        // Rows stored top-down have a negative height.
        const auto height = static_cast<std::int32_t>(little32(22));
        return std::pair{little32(18), static_cast<std::uint32_t>(
                                           height < 0 ? -static_cast<std::int64_t>(height) : height)};
    }
    if (bytes.size() >= 4 && at(0) == 0xFF && at(1) == 0xD8) {
        // Walk the segments to the first frame header, which holds the size.
        std::size_t i = 2;
        while (i + 9 < bytes.size()) {
            if (at(i) != 0xFF) return std::nullopt;
            const std::uint32_t marker = at(i + 1);
            if (marker == 0xFF) {  // fill byte
                ++i;
                continue;
            }
            const bool frame =
                marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) return std::pair{big16(i + 7), big16(i + 5)};
            i += 2 + big16(i + 2);
        }
    }
    return std::nullopt;
}

bool fitsTheTile(const std::optional<std::pair<std::uint32_t, std::uint32_t>>& size) {
    return size && size->first > 0 && size->second > 0 && size->first <= kMaxSide &&
           size->second <= kMaxSide && std::uint64_t{size->first} * size->second <= kMaxPixels;
}

std::string sizeText(const std::optional<std::pair<std::uint32_t, std::uint32_t>>& size) {
    return size ? std::to_string(size->first) + "x" + std::to_string(size->second)
                : "no PNG, JPEG or BMP size";
}

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void removeQuietly(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// The pictures this game downloaded for its promotions, one bare name a line, kept beside them so that a
// picture no promotion names any more can go even in a later run. Only names in it are ever deleted; anything
// else in the documents folder is not ours to touch.
constexpr const char* kStoredPictures = "promotionpictures.txt";
constexpr std::size_t kMaxStoredPicturesBytes = 64u << 10;

std::vector<std::string> readStoredPictures(const std::filesystem::path& documents) {
    std::vector<std::string> names;
    const engine::FileText file = engine::readFileText(documents / kStoredPictures, kMaxStoredPicturesBytes);
    if (!file.text) {
        if (!file.missing)
            engine::logLine("promotions: " + std::string(kStoredPictures) + " unread (" + file.error + ")");
        return names;
    }
    std::string_view rest = *file.text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // A line that is no picture name this game could have stored is not acted on.
        if (isSafeImageName(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.emplace_back(name);
    }
    return names;
}

// Written beside the old record and renamed over it, so a crash leaves one or the other whole.
bool writeStoredPictures(const std::filesystem::path& documents, const std::vector<std::string>& names) {
    const std::filesystem::path record = documents / kStoredPictures;
    const std::filesystem::path staged = documents / ("." + std::string(kStoredPictures) + ".new");
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        for (const std::string& name : names)
            out << name << '\n';
        out.flush();
        if (!out) {
            removeQuietly(staged);
            engine::logLine("promotions: cannot write " + std::string(kStoredPictures));
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(staged, record, ec);
    if (ec) {
        removeQuietly(staged);
        engine::logLine("promotions: cannot write " + std::string(kStoredPictures) + " (" + ec.message() +
                        ")");
        return false;
    }
    return true;
}

// The picture a promotion file names for this game's entry, or empty.
std::string namedPicture(const Json& decoded, const std::string& key) {
    if (!decoded.is_object()) return {};
    const auto entry = decoded.find(key);
    if (entry == decoded.end() || !entry->is_object()) return {};
    const auto image = entry->find("image");
    if (image == entry->end() || !image->is_string()) return {};
    return image->get<std::string>();
}

engine::Color byte(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            1};
}

}  // namespace

// ---- The checks

bool isSafeImageName(std::string_view name) {
    if (name.empty() || name.size() > kMaxImageName || name.front() == '.') return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '.' || c == '_' || c == '-')) return false;
    }
    const std::string folded = lower(name);
    for (const std::string_view own : kOwnFiles)
        if (folded == own) return false;
    for (const std::string_view extension : kImageExtensions)
        if (folded.size() > extension.size() && folded.ends_with(extension)) return true;
    return false;
}

bool isCompleteEntry(const Json& entry) {
    if (!entry.is_object()) return false;
    return std::all_of(kEntryMembers.begin(), kEntryMembers.end(), [&](const char* member) {
        const auto it = entry.find(member);
        return it != entry.end() && !it->is_null();
    });
}

std::string plainText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return value.dump();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole number written as 7.0 by the server is still plainly 7.
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            return std::to_string(static_cast<long long>(number));
        return value.dump();
    }
    return engine::dumpJson(value);
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0x0F]);
        }
    }
    return out;
}

std::optional<double> readDecimal(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : digits.substr(point + 1);
    auto allDigits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!allDigits(whole) || !allDigits(fraction)) return std::nullopt;
    double value = 0;
    const std::string_view body = text.front() == '+' ? text.substr(1) : text;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

std::optional<double> readDecimal(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return readDecimal(std::string_view(value.get_ref<const std::string&>()));
    return std::nullopt;
}

PromotionFile readPromotionFile(std::string_view body, const std::string& key) {
    PromotionFile file;
    engine::JsonResult parsed = engine::parseJson(body);
    if (!parsed) {
        file.code = kCantDecode;
        file.why = "promotion file is not JSON (" + parsed.error + ")";
        return file;
    }
    const Json& decoded = *parsed.value;
    const auto entry = decoded.is_object() ? decoded.find(key) : decoded.end();
    if (!decoded.is_object() || entry == decoded.end()) {
        file.code = kNoPromo;
        file.why = "no promotion under " + key;
        return file;
    }
    if (!isCompleteEntry(*entry)) {
        file.code = kNotTbled;
        file.why = "the promotion under " + key + " is incomplete";
        return file;
    }
    if (isFlagOn(*entry, "show_image")) {
        const Json& image = (*entry)["image"];
        if (!image.is_string() || !isSafeImageName(image.get_ref<const std::string&>())) {
            file.code = kNotImged;
            file.why = "refused image name " + engine::dumpJson(image);
            return file;
        }
        file.image = image.get<std::string>();
    }
    file.decoded = std::move(*parsed.value);
    return file;
}

bool pictureFitsTile(const std::string& bytes) {
    if (!fitsTheTile(statedSize(bytes))) return false;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        source ? IMG_Load_RW(source, 1) : nullptr, &SDL_FreeSurface);
    return surface != nullptr && fitsTheTile(std::pair{static_cast<std::uint32_t>(surface->w),
                                                       static_cast<std::uint32_t>(surface->h)});
}

// ---- The client

struct promotions::Fetch {
    // Taken when the fetch starts, so settings changed meanwhile do not mix two servers' answers.
    std::string url, key, promotefile;
    bool report = false;  // the failure of this fetch sends the error report
    engine::HttpRequestId request = 0;
    Json decoded;
    std::filesystem::path staged, image;
};

promotions::promotions(Game& game) : game_(game) {}

promotions::~promotions() {
    if (fetch_ && fetch_->request != 0 && game_.hasPlatform())
        game_.platform().http().cancel(fetch_->request);
    if (fetch_ && !fetch_->staged.empty()) removeQuietly(fetch_->staged);
}

void promotions::initiate() {
    if (fetch_) return;
    PromotionConfig& config = game_.get<gameconfig>().getAppConfig().promotions;
    config.gotpromotion = "F";
    config.initiating = "T";
    fetch_ = std::make_unique<Fetch>();
    fetch_->report = config.promotionerror == "F";
    fetch_->url = config.url;
    fetch_->key = config.key;
    fetch_->promotefile = config.promotefile;
    fetch_->request =
        game_.platform().http().get(fetch_->url + fetch_->promotefile + ".txt", fileOptions(),
                                    [this](const engine::HttpResult& result) { onFile(result); });
}

void promotions::onFile(const engine::HttpResult& result) {
    fetch_->request = 0;
    // No answer at all, or the server saying it has nothing now: the file was not got.
    if (!result.transportOk() || result.status == 404 || result.status == 503 || result.status <= 0) {
        engine::logLine("promotions: no promotion file (" +
                        (result.transportOk() ? "status " + std::to_string(result.status) : result.message) +
                        ")");
        return fail(kJsonNoGet);
    }
    // Any other answer that is not a 2xx is an error page or a redirect left unfollowed, never the file,
    // however JSON-like its body looks.
    if (!result.success()) {
        engine::logLine("promotions: promotion file answered with status " + std::to_string(result.status));
        return fail(kCantDecode);
    }
    PromotionFile file = readPromotionFile(result.body, fetch_->key);
    if (file.code) {
        engine::logLine("promotions: " + file.why);
        return fail(file.code);
    }
    if (file.image.empty()) return succeed(std::move(file.decoded), {});

    const std::string name = std::move(file.image);
    const std::filesystem::path documents = game_.platform().engine().documentsDir();
    fetch_->decoded = std::move(file.decoded);
    fetch_->image = documents / name;
    // The download lands beside the image under a name no promotion can take (it starts with a dot), so the
    // image shown so far stays until the new one has proved itself.
    fetch_->staged = documents / ("." + name + ".fetched");
    removeQuietly(fetch_->staged);
    fetch_->request = game_.platform().http().download(fetch_->url + name, fetch_->staged, imageOptions(),
                                                       [this](const engine::HttpResult& r) { onImage(r); });
}

void promotions::onImage(const engine::HttpResult& result) {
    fetch_->request = 0;
    const std::filesystem::path staged = fetch_->staged;
    const std::filesystem::path image = fetch_->image;
    fetch_->staged.clear();
    if (!result.success()) {
        removeQuietly(staged);
        engine::logLine("promotions: image " + image.filename().string() + " not got (" +
                        (result.transportOk() ? "status " + std::to_string(result.status) : result.message) +
                        ")");
        return fail(kNotImged);
    }
    const std::string bytes = readAll(staged);
    if (const auto size = statedSize(bytes); !fitsTheTile(size)) {
        removeQuietly(staged);
        engine::logLine("promotions: refused image " + image.filename().string() + " (" + sizeText(size) +
                        "): not a picture of a size a tile can show");
        return fail(kNotImged);
    }
    if (!pictureFitsTile(bytes)) {
        removeQuietly(staged);
        engine::logLine("promotions: image " + image.filename().string() + " does not decode to its size");
        return fail(kNotImged);
    }
    std::error_code ec;
    std::filesystem::rename(staged, image, ec);
    if (ec || !std::filesystem::is_regular_file(image, ec)) {
        removeQuietly(staged);
        engine::logLine("promotions: cannot keep image " + image.filename().string() + " (" + ec.message() +
                        ")");
        return fail(kNotImged);
    }
    // A tile made from now on shows the new picture, not one cached from an earlier promotion of that name.
    game_.platform().engine().forgetTexture(image.filename().string(), engine::Folder::Documents);
    succeed(std::move(fetch_->decoded), image.filename().string());
}

void promotions::succeed(Json decoded, const std::string& downloaded) {
    const std::string key = fetch_->key;
    fetch_.reset();
    prunePictures(decoded, key, downloaded);
    gameconfig& config = game_.get<gameconfig>();
    config.assignPromotion(std::move(decoded));
    PromotionConfig& flags = config.getAppConfig().promotions;
    flags.gotpromotion = "T";
    flags.initiating = "F";
    flags.promotionerror = "F";
}

void promotions::prunePictures(const Json& decoded, const std::string& key, const std::string& downloaded) {
    engine::Engine& engine = game_.platform().engine();
    const std::filesystem::path documents = engine.documentsDir();
    const std::vector<std::string> before = readStoredPictures(documents);
    std::vector<std::string> stored = before;
    if (!downloaded.empty() && std::find(stored.begin(), stored.end(), downloaded) == stored.end())
        stored.push_back(downloaded);
    const std::string named = namedPicture(decoded, key);
    std::vector<std::string> kept;
    for (const std::string& name : stored) {
        if (name == named) {
            kept.push_back(name);
            continue;
        }
        const std::filesystem::path file = documents / name;
        std::error_code ec;
        // What this game stored is a plain file; a folder or a link of that name is someone else's.
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::regular) continue;
        if (!std::filesystem::remove(file, ec) || ec) {
            engine::logLine("promotions: cannot delete image " + name + " (" + ec.message() + ")");
            kept.push_back(name);
            continue;
        }
        engine.forgetTexture(name, engine::Folder::Documents);
        engine::logLine("promotions: deleted image " + name + ", which the kept promotion no longer names");
    }
    if (kept != before) writeStoredPictures(documents, kept);
}

void promotions::fail(const char* code) {
    const bool report = fetch_->report;
    fetch_.reset();
    PromotionConfig& flags = game_.get<gameconfig>().getAppConfig().promotions;
    flags.promotionerror = "T";
    flags.initiating = "F";
    if (report) logerror(code);
}

void promotions::logerror(const std::string& code) {
    const PromotionConfig& config = game_.get<gameconfig>().getAppConfig().promotions;
    if (config.logerror != "T") return;
    sendReport(config.log_error + "key1=" + percentEncode(config.promotefile) +
               "&key2=" + percentEncode(config.key) + "&msg=" + percentEncode(code));
}

void promotions::logpr() {
    const Json* entry = heldEntry();
    if (!entry || !isFlagOn(*entry, "log_view")) return;
    auto value = [&](const char* member) -> std::optional<std::string> {
        const auto it = entry->find(member);
        if (it == entry->end() || it->is_null()) return std::nullopt;
        return percentEncode(plainText(*it));
    };
    const auto store = value("store"), fromid = value("fromid"), toid = value("toid"),
               ribbon = value("ribbon");
    if (!store || !fromid || !toid || !ribbon) return;
    const PromotionConfig& config = game_.get<gameconfig>().getAppConfig().promotions;
    sendReport(config.log_pr + "storeid=" + *store + "&fromid=" + *fromid + "&toid=" + *toid +
               "&ribbon=" + *ribbon);
}

void promotions::sendReport(const std::string& url) {
    // Reports are fire and forget: their answers change nothing.
    game_.platform().http().get(url, reportOptions(), [](const engine::HttpResult&) {});
}

const Json* promotions::heldEntry() const {
    gameconfig& config = game_.get<gameconfig>();
    const Json& held = config.returnPromotion();
    if (!held.is_object()) return nullptr;
    const auto it = held.find(config.getAppConfig().promotions.key);
    return it != held.end() && it->is_object() ? &*it : nullptr;
}

// ---- The gates

bool promotions::showInMainScreen() const {
    const Json* entry = heldEntry();
    return game_.get<gameconfig>().getAppConfig().promotions.gotpromotion == "T" && entry &&
           isFlagOn(*entry, "show_mainscreen");
}

bool promotions::showInEndlevelChoose() const {
    const Json* entry = heldEntry();
    return game_.get<gameconfig>().getAppConfig().promotions.gotpromotion == "T" && entry &&
           isFlagOn(*entry, "show_endlevel");
}

bool promotions::showInEndlevel() const {
    if (!showInEndlevelChoose()) return false;
    const Json& every = member(*heldEntry(), "show_endlevel_every");
    if (!every.is_number()) return false;
    const double divisor = every.get<double>();
    // Every 0 levels is never; no division by zero.
    if (divisor == 0) return false;
    return std::fmod(static_cast<double>(game_.get<gameconfig>().getAppConfig().levelstarts), divisor) == 0;
}

// ---- The tile

engine::DisplayHandle promotions::parseObj(engine::Group& parent, double x, double y,
                                           engine::TouchListener listener) {
    return parseImage(parent, x, y, std::move(listener));
}

engine::DisplayHandle promotions::parseImage(engine::Group& parent, double x, double y,
                                             engine::TouchListener listener) {
    const Json* entry = heldEntry();
    if (!entry) return {};
    engine::Engine& engine = game_.platform().engine();
    const bool imageTile = isFlagOn(*entry, "show_image");
    std::string imageName;
    if (imageTile) {
        const auto image = entry->find("image");
        if (image == entry->end() || !image->is_string() ||
            !isSafeImageName(image->get_ref<const std::string&>()))
            return {};
        imageName = image->get<std::string>();
        std::error_code ec;
        const std::filesystem::path file = engine.documentsDir() / imageName;
        if (!std::filesystem::is_regular_file(file, ec)) return {};
        // A picture kept before its size was checked frame by frame may still claim more than a tile can
        // hold: drop it rather than decode it again for every tile.
        if (const auto size = statedSize(readAll(file)); !fitsTheTile(size)) {
            engine::logLine("promotions: dropped image " + imageName + " (" + sizeText(size) +
                            "): not a picture of a size a tile can show");
            removeQuietly(file);
            return {};
        }
        // A file that is there but is no image gives no tile rather than an empty frame.
        const auto decoded = engine.imagePixelSize(imageName, engine::Folder::Documents);
        if (!decoded) return {};
        // The decoder has the last word on the size: a file whose header undersold it goes too.
        const std::pair<std::uint32_t, std::uint32_t> real{static_cast<std::uint32_t>(decoded->first),
                                                           static_cast<std::uint32_t>(decoded->second)};
        if (!fitsTheTile(real)) {
            engine::logLine("promotions: dropped image " + imageName + " (" + sizeText(real) +
                            " decoded): not a picture of a size a tile can show");
            engine.forgetTexture(imageName, engine::Folder::Documents);
            removeQuietly(file);
            return {};
        }
    }

    gameconfig& config = game_.get<gameconfig>();
    const FontList fonts = config.getfont();
    auto tile = parent.newGroup();
    tile->x = x;
    tile->y = y;
    auto body = tile->newGroup();

    if (imageTile) {
        auto picture = body->newImage(imageName, 164, 79, engine::Folder::Documents);
        picture->x = -2;
        picture->y = -2;
    } else {
        Random& random = game_.random();
        auto background = body->newRect(0, 0, 164, 79);
        background->fill = byte(random.random(100) + 150, random.random(100) + 150, random.random(100) + 150);
        background->alpha = 0.8;
        auto bar = body->newRect(0, -30, 164, 20);
        bar->setGradient({.from = byte(150, 150, 150), .to = byte(0, 0, 0)});
        bar->alpha = 0.8;
        body->newEmbossedText({.text = plainText(member(*entry, "title")),
                               .y = -30,
                               .face = fonts[2],
                               .size = 15,
                               .align = engine::TextAlign::Center,
                               .color = byte(254, 254, 254)});
        body->newText({.text = plainText(member(*entry, "pitch")),
                       .x = 6,
                       .y = 10,
                       .face = fonts[2],
                       .size = 14,
                       .width = 130,
                       .height = 59,
                       .color = byte(1, 1, 1)});
    }
    body->newImage("promoteframe.png", 176, 91);
    const Json& ribbon = member(*entry, "ribbon");
    if (ribbon.is_string() &&
        std::find(kRibbons.begin(), kRibbons.end(), ribbon.get_ref<const std::string&>()) != kRibbons.end()) {
        auto corner = body->newImage("promote_" + ribbon.get<std::string>() + ".png", 58, 58);
        corner->x = -60;
        corner->y = 18;
    }

    auto close = tile->newImage("skins/exit.png", 25, 25);
    close->x = 83;
    close->y = -41;

    const std::weak_ptr<bool> alive = alive_;
    ObjectFields& bodyFields = fields(*body);
    bodyFields.id = "promote";
    bodyFields.exec = ActionObject([this, alive] {
        if (!alive.expired()) openPromoted();
    });
    body->setTouchListener(listener);
    ObjectFields& closeFields = fields(*close);
    closeFields.id = "closepromote";
    closeFields.exec = ActionObject([this, alive, tileHandle = engine::DisplayHandle(tile)] {
        if (!alive.expired()) game_.get<gameconfig>().groupClean(tileHandle);
    });
    close->setTouchListener(std::move(listener));

    tile->xScale = tile->yScale = 0.01;
    return tile;
}

void promotions::openPromoted() {
    gameconfig& config = game_.get<gameconfig>();
    engine::Platform& platform = game_.platform();
    if (!config.testNetworkConnection()) {
        platform.alerts().show(
            {.title = kOfflineTitle, .message = kStoreOffline, .buttons = {kOfflineButton}});
        return;
    }
    logpr();
    // The entry as it is now: a fetch since the tile was built may have changed what it leads to.
    const Json* entry = heldEntry();
    if (!entry) return;
    if (config.getAppConfig().runningasNook == "T") {
        if (!platform.links().showStorePopup())
            engine::logLine("promotions: no store pop-up on this platform");
        return;
    }
    const Json& appid = member(*entry, "appid");
    const std::string address = appid.is_string() ? appid.get<std::string>() : std::string();
    const std::string scheme = engine::Links::schemeOf(address);
    if (scheme != "http" && scheme != "https" && scheme != kStoreScheme) {
        engine::logLine("promotions: refused to open the promoted address " + engine::dumpJson(appid));
        return;
    }
    platform.links().openURL(address);
}

// ---- The new-version alert

void promotions::versionUpdate() {
    const AppConfig& app = game_.get<gameconfig>().getAppConfig();
    const Json* entry = heldEntry();
    if (app.promotions.gotpromotion != "T" || !entry || !isFlagOn(*entry, "nag_version_update")) return;
    const std::optional<double> ours = readDecimal(std::string_view(app.appversion));
    const auto theirs = entry->find("appversion");
    if (!ours || theirs == entry->end()) return;
    const std::optional<double> newest = readDecimal(*theirs);
    if (!newest || !(*ours < *newest)) return;

    const Json& extra = member(*entry, "update_txt");
    const std::string tail = extra.is_null() ? std::string() : plainText(extra);
    const std::weak_ptr<bool> alive = alive_;
    game_.platform().alerts().show({.title = app.title + kNewVersionTitle,
                                    .message = kNewVersionMessage + tail,
                                    .buttons = {"Update now", "Update later"},
                                    .onAnswer = [this, alive](int button) {
                                        if (button == 1 && !alive.expired()) updateNow();
                                    }});
}

void promotions::updateNow() {
    gameconfig& config = game_.get<gameconfig>();
    engine::Platform& platform = game_.platform();
    if (!config.testNetworkConnection()) {
        platform.alerts().show(
            {.title = kOfflineTitle, .message = kUpdateOffline, .buttons = {kOfflineButton}});
        return;
    }
    const AppConfig& app = config.getAppConfig();
    if (app.runningasNook == "T") {
        if (!platform.links().showStorePopup())
            engine::logLine("promotions: no store pop-up on this platform");
        return;
    }
    std::string address = app.rateurl;
    constexpr std::string_view kReview = "zune:reviewapp", kNavigate = "zune:navigate";
    for (std::size_t at = address.find(kReview); at != std::string::npos;
         at = address.find(kReview, at + kNavigate.size()))
        address.replace(at, kReview.size(), kNavigate);
    platform.links().openURL(address);
}

// ---- Behind the menus' hooks

void installPromotions(Game& game) {
    MenuHooks& hooks = game.get<MenuHooks>();
    hooks.initiate = [&game] { game.get<promotions>().initiate(); };
    hooks.showInMainScreen = [&game] { return game.get<promotions>().showInMainScreen(); };
    hooks.showInEndlevelChoose = [&game] { return game.get<promotions>().showInEndlevelChoose(); };
    hooks.parseObj = [&game](engine::Group& parent, double x, double y, engine::TouchListener listener) {
        return game.get<promotions>().parseObj(parent, x, y, std::move(listener));
    };
    hooks.versionUpdate = [&game] { game.get<promotions>().versionUpdate(); };
}

}  // namespace wf
