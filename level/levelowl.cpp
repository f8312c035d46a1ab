// The owl: it sits on a candy and takes off each time that candy leaves the board; once the board has settled
// with no match it lands on another candy chosen by the level's landing rule, until its skips are done and it
// flies away for good. The flights themselves are the animation library's.
#include "app/game.hpp"
#include "effects/animate.hpp"
#include "level/boardpiece.hpp"
#include "level/level.hpp"
#include "level/owlrules.hpp"

namespace wf {

void level::placeowl() {
    const ParrotSetup& owl = currentlevel_.record->parrot;
    if (status_.parrotcount <= 0 || !owl.present()) return;
    markowl(owl.start);
    if (auto piece = pieceAt(owl.start))
        if (engine::DisplayHandle face = attachment(*piece, attachments::owl)) face->isVisible = true;
}

void level::markowl(int cell) {
    auto piece = pieceAt(cell);
    if (!piece) return;
    cells_[cell].isparrot = '1';
    piecefields(*piece).isparrot = '1';
    auto face = attach(cell, attachments::owl, "movingimg/parrotface4.png", boardconfig_.cwidth,
                       boardconfig_.cheight);
    // The older revisions' owl face turns, hidden or shown, for as long as its piece lasts.
    if (variant_->owlFaceTurnMs > 0) game_.get<animate>().spin(face, face, 10, variant_->owlFaceTurnMs);
    face->isVisible = false;
}

void level::moveowl() {
    // Only an owl in the air lands: one that was not hit this turn stays where it sits.
    if (!parrotgroup_ || status_.parrotcount <= 0 || parrotgroup_->numChildren() == 0) return;
    OwlGroupFields& owl = parrotgroup_->data<OwlGroupFields>();
    if (owl.animating) return;
    owl.animating = true;
    landowl();
}

bool level::openforowl(int cell) const {
    const BoardCell& c = cells_[cell];
    if (c.isBlackhole || c.eng != '\0') return false;
    auto piece = pieceAt(cell);
    if (!piece) return false;
    const PieceFields& p = piecefields(*piece);
    if (!kinds::isCandy(p.ctypeid) || p.special != specials::none) return false;
    if (p.carriesMarker()) return false;
    const ObjectFields* f = findFields(*piece);
    return !(f && f->bombtimer.running()) && !attachment(*piece, attachments::dynamite);
}

void level::landowl() {
    if (status_.parrotcount <= 0) return;
    std::vector<int> open;
    for (int cell = 1; cell <= cells_.count(); ++cell)
        if (openforowl(cell)) open.push_back(cell);
    const std::vector<int> choice = owllandingcells(open, status_.parrotexlude, status_.parrotinclude);
    if (choice.empty()) {
        // Nowhere to land: the owl keeps hovering and tries again when the next turn settles. The board is
        // never held for it, so the level goes on.
        parrotgroup_->data<OwlGroupFields>().animating = false;
        return;
    }
    const int cell =
        choice[static_cast<std::size_t>(game_.random().random(static_cast<int>(choice.size())) - 1)];
    markowl(cell);
    auto piece = pieceAt(cell);
    game_.get<animate>().parrotin(holds_, parrotgroup_, piece, piece);
}

}  // namespace wf
