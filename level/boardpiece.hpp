// The fields a board piece carries: the display group that shows the piece of a cell holds its travelling
// record (kind, special, obstacle and creature markers) beside its resting place and its timers' state. The
// record goes with the piece through swaps and falls; the cell takes it whole from the piece that lands in
// it.
#pragma once

#include <string>
#include <string_view>

#include "app/lists.hpp"
#include "engine/core/display.hpp"
#include "level/boardmodel.hpp"

namespace wf {

struct PieceFields : TravellingFields {
    std::string wasspecial;
    bool procdel = false;
    char wastypeid = kinds::none;  // the kind the piece was made with
    int index = 0;                 // the cell it stands in
    std::string direction;         // a linecandy's axis: "horizontal" or "vertical"
    double addrotation = 0;
    double origx = 0, origy = 0;  // resting place: the target of falls and shakes
    std::string theitem;          // a mystery flask's content
    std::string outtype;          // how the piece leaves when removed
    int bombvalue = 0;            // countdown of a dynamite, pest or crawler in seconds
    bool ispaused = false;        // its dynamite, pest or crawler timer is paused
};

// The piece fields of a board piece, made fresh on first use.
inline PieceFields& piecefields(engine::DisplayObject& piece) {
    return piece.data<PieceFields>();
}
inline const PieceFields* findpiecefields(const engine::DisplayObject& piece) {
    return piece.findData<PieceFields>();
}

// The attachments a candy's piece can carry (a net, a key, the owl's face, dynamite, slime, the pest's and
// the crawler's frames) are images named after what they are. They are always reached by name: freeing one
// never takes another down with it, and none is left behind, whatever order they were put on in.
namespace attachments {
inline constexpr std::string_view net = "net";
inline constexpr std::string_view key = "key";
inline constexpr std::string_view owl = "owl";
inline constexpr std::string_view dynamite = "dynamite";
inline constexpr std::string_view slime = "slime";
inline constexpr std::string_view pest = "pest";
inline constexpr std::string_view crawler = "crawler";
}  // namespace attachments

// The piece's attachment of that name, or an empty handle when it carries none.
inline engine::DisplayHandle attachment(const engine::DisplayObject& piece, std::string_view name) {
    const auto* group = dynamic_cast<const engine::Group*>(&piece);
    if (!group) return {};
    for (const auto& child : group->children())
        if (child->name == name) return child->handle();
    return {};
}

// What the keyhole piece keeps beside its candy image: the bone frame (hidden until the keyhole opens), the
// keyhole, the key that shows while it turns, whether a turn runs, and the transitions of that turn.
struct KeyholeFields {
    engine::DisplayHandle frame, keyhole, key;
    bool turning = false;
    TransitionList steps;
};

// The layer count of a cell's dark-pulp image.
struct PulpFields {
    int set = 0;  // 0 none, 1 to 3 layers, 4 under a crate that has been hit
};

}  // namespace wf
