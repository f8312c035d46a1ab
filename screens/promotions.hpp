// The module `promotions`: the cross-promotion client. It fetches one small promotion file from the maker's
// server, takes the entry meant for this game, checks it, downloads its image when the entry wants one, and
// holds the result (through `gameconfig`'s `assignPromotion`) until a later successful fetch replaces it. The
// screens show the held promotion as a tappable tile, and the main screen announces a newer version of the
// game with it. Failed fetches and taps on the tile can be reported back to the server.
//
// Everything the server sends is treated as untrusted: the promotion file counts only from a 2xx answer, an
// image name must be a bare file name with an image extension and may never name one of the game's own
// files, an image is kept only when it arrived whole with a 2xx answer and decodes to a size a tile can use,
// values put into report queries are percent-encoded, and an address from the server is opened only when its
// scheme is http, https or the store's. The pictures the client stored are recorded beside them, and those a
// newer kept promotion no longer names are deleted; nothing else in the documents folder is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/display.hpp"
#include "engine/core/input.hpp"
#include "engine/net/http.hpp"
#include "engine/net/json.hpp"

namespace wf {

class Game;

// The error codes a fetch ends with.
inline constexpr const char* kJsonNoGet = "json_no_get";   // no usable answer for the promotion file
inline constexpr const char* kCantDecode = "cant_decode";  // an answer, but not a 2xx JSON text
inline constexpr const char* kNoPromo = "no_promo";        // no entry under this game's key
inline constexpr const char* kNotTbled = "not_tbled";      // the entry lacks one of its sixteen members
inline constexpr const char* kNotImged = "not_imged";      // the image name is refused or the image failed

class promotions {
  public:
    explicit promotions(Game& game);
    // Abandons a fetch still under way (no flag changes, nothing half-written is kept).
    ~promotions();
    promotions(const promotions&) = delete;
    promotions& operator=(const promotions&) = delete;

    // Starts one fetch and returns at once: `gotpromotion` "F", `initiating` "T" until the fetch ends, in a
    // later frame, with one success or one error code. A call while this client's fetch is under way does
    // nothing (the callers test `initiating` first anyway).
    void initiate();
    // Sends the error report for `code` when `PromotionConfig` `logerror` is "T"; otherwise nothing.
    void logerror(const std::string& code);
    // Sends the view report for the held entry when its `log_view` is "T" and it has the four report values.
    void logpr();

    // The gates the host screens ask before building a tile.
    bool showInMainScreen() const;
    bool showInEndlevelChoose() const;
    // As showInEndlevelChoose, and the levels completed this run are a whole multiple of the entry's
    // `show_endlevel_every`. No screen asks it.
    bool showInEndlevel() const;

    // Builds the promotion tile into `parent`, centred at (x, y) in its coordinates, at scale 0.01 for the
    // host to pop in. Its body ("promote") and close button ("closepromote") carry `listener` and an `exec`:
    // the body opens the promoted product, the close button tears the tile down. Returns the tile, or an
    // empty handle (and `parent` unchanged) when nothing is held or an image tile's image cannot be shown.
    // The tile belongs to `parent`.
    engine::DisplayHandle parseObj(engine::Group& parent, double x, double y, engine::TouchListener listener);
    engine::DisplayHandle parseImage(engine::Group& parent, double x, double y,
                                     engine::TouchListener listener);

    // Shows the new-version alert when a promotion is held that allows it and names a higher version than
    // the game's own.
    void versionUpdate();

    // The entry under `PromotionConfig` `key` in the held promotion file, or nullptr.
    const engine::Json* heldEntry() const;

  private:
    struct Fetch;
    void onFile(const engine::HttpResult& result);
    void onImage(const engine::HttpResult& result);
    // Holds the decoded file as the kept promotion; `downloaded` names the picture this fetch stored, if any.
    void succeed(engine::Json decoded, const std::string& downloaded);
    // Once a newer promotion file is kept, deletes the pictures this game stored for earlier ones that it no
    // longer names: a server that names a new picture at each visit would otherwise leave one more behind
    // each time. Only names the game recorded as its downloads are ever deleted.
    void prunePictures(const engine::Json& decoded, const std::string& key, const std::string& downloaded);
    void fail(const char* code);
    void sendReport(const std::string& url);
    void openPromoted();
    void updateNow();

    Game& game_;
    std::unique_ptr<Fetch> fetch_;  // the fetch under way, if any
    // Tiles and alerts belong to the platform, which outlives the game: their actions hold a weak reference
    // to this and do nothing once the client is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Puts the client behind the menus' hooks (`initiate`, the gates, `parseObj`, `versionUpdate`). The start-up
// calls it once; tests call it on their own games.
void installPromotions(Game& game);

// ---- The checks on what the server sends, shared by the fetch and the tile

// A promotion image name the game will write and read: a bare file name of letters, digits, '.', '_' and '-'
// that ends in an image extension (png, jpg, jpeg, gif, bmp, any case), does not start with '.', and is not
// one of the game's own stored files.
bool isSafeImageName(std::string_view name);

// What a promotion file holds for the entry under `key`: the decoded file and, when the entry wants a
// picture, its checked name; or the error code the fetch ends in and why. The download comes after.
struct PromotionFile {
    engine::Json decoded;
    std::string image;           // empty for a text tile
    const char* code = nullptr;  // nullptr when the file is good
    std::string why;
};
PromotionFile readPromotionFile(std::string_view body, const std::string& key);

// A picture the tile can show: PNG, JPEG, GIF or BMP whose size, as the decoder will allocate it (every GIF
// frame), is at most 4096 on a side and 1024 by 1024 pixels in all, and that decodes whole to that size. The
// size the file states is checked before anything is decoded; a name or the first few bytes can lie, so the
// decoded picture is checked too.
bool pictureFitsTile(const std::string& bytes);

// True when all sixteen members of a promotion entry are present and none is null; value forms are not
// checked, so every reader copes with any of them.
bool isCompleteEntry(const engine::Json& entry);

// A JSON value as plain text: a string as it is, a number in its plain decimal form (7, 3.5), true/false,
// anything else as compact JSON.
std::string plainText(const engine::Json& value);

// Percent-encodes every byte but the unreserved letters, digits and "-._~", for a query value.
std::string percentEncode(std::string_view text);

// A version read as a decimal number: a JSON number, or a text of digits with at most one decimal point
// (an optional sign in front). Anything else reads as nothing.
std::optional<double> readDecimal(const engine::Json& value);
std::optional<double> readDecimal(std::string_view text);

}  // namespace wf
