// The fields a board piece carries: the display group that shows the piece of a cell holds its travelling
// record (kind, special, obstacle and creature markers) beside its resting place and its timers' state. The
// record goes with the piece through swaps and falls; the cell takes it whole from the piece that lands in
// it.
#pragma once

#include <string>
#include <string_view>

#include "app/lists.hpp"
#include "effects/pieceattachments.hpp"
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
