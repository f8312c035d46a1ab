// The level start: the record read and scaled by the game mode, the board built cell by cell with no run of
// three, its ends, and every hole, obstacle and creature placed before the objective panel opens.
#include <cstdio>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/screenframe.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "level/boardpiece.hpp"
#include "level/level.hpp"
#include "level/levelcheck.hpp"
#include "level/levels.hpp"
#include "level/modescale.hpp"
#include "level/swipeflags.hpp"

namespace wf {

const LevelRecord* level::record(int levelid) {
    if (table_.empty()) return game_.get<levels>().at(levelid);
    if (levelid < 1 || levelid > static_cast<int>(table_.size())) return nullptr;
    return &table_[static_cast<std::size_t>(levelid - 1)];
}

void level::prefetch(engine::Engine& engine, const BoardVariant& v) {
    const std::string images[] = {std::string(v.panelImage), std::string(v.plateImage),
                                  std::string(v.boxImage),   std::string(v.slimeBoxImage),
                                  std::string(v.playImage),  "skins/btnsettings.png",
                                  "movingimg/pulp.png"};
    engine.prefetchTextures(images);
}

bool level::jumpstart(const std::string& levelmode, int levelid) {
    const LevelRecord* record = this->record(levelid);
    if (!record) {
        // The choosers and the end panels offer only levels of the table; anything else leaves the running
        // level as it is rather than tearing it down for nothing.
        engine::logLine("level: no level " + std::to_string(levelid) + " in the table; not started");
        return false;
    }
    return jumpstart(levelmode, levelid, *record);
}

bool level::jumpstart(const std::string& levelmode, int levelid, const LevelRecord& given) {
    // A board built from a broken record could be left half-placed or unwinnable; it is refused whole.
    if (const std::optional<LevelFault> fault = checkLevel(given, levelid, levelmode)) {
        engine::logLine("level: " + describe(*fault) + "; not started");
        return false;
    }
    const LevelRecord* record = &given;
    free();
    keys_.remove();
    keys_ = engine_.addKeyListener([this](const engine::KeyEvent& key) { return presskey(key); });
    if (!ticktimer_.running())
        ticktimer_ = engine_.timer(variant_->tickMs, 0, [this, gen = generation_](engine::TimerEvent&) {
            if (current(gen)) tickboard();
        });
    if (variant_->debugmemory) debugline();

    keysound& sound = game_.get<keysound>();
    if (config_.getAppConfig().musicstate == "on")
        sound.ambienceOn();
    else
        sound.ambienceOff();

    readlevel(*record, levelmode, levelid);
    // The owl's sprite sheet is cut at this level's tile size.
    game_.get<animate>().preload(status_.parrotcount, boardconfig_);
    buildboard();
    buildhud();
    placeholes();
    buildedges();
    placelayers();
    placecats();
    placepies();
    placecrates();
    boardconfig_.mysteryitems = mysteryitems(*record, levelmode);
    placemystery();
    placebats();
    placebombs();
    placeeyeballs();
    placenets();
    placekeys();
    placeowl();
    placeorbs();
    placecreatures();
    setswipeflags();
    showobjectives();
    if (status_.jellynumber > 0) updatepulpbox();
    if (variant_->creatures && status_.frozencount > 0) updateslimebox();
    game_.get<ShownScreens>().add(std::string(variant_->name));
    return true;
}

void level::readlevel(const LevelRecord& record, const std::string& levelmode, int levelid) {
    const ModeRule* rule = modeRule(levelmode);
    status_.levelmode = levelmode;
    status_.levelmodelabel = std::string(
        rule ? variant_->modelabels[static_cast<std::size_t>(levelmode[0] - '1')] : variant_->defaultLabel);
    status_.levelid = levelid;
    status_.levelcaption = record.id;
    status_.status = "playing";
    status_.moves = 0;
    status_.endwatchscore = false;
    // The run patterns of the candy kinds belong to the match finder, which builds them from the kinds.

    currentlevel_ = CurrentLevel{};
    currentlevel_.record = &record;
    currentlevel_.id = record.id;
    currentlevel_.netnumber = static_cast<int>(record.lock.size());

    status_.bearnumber = static_cast<int>(record.bear.size());
    status_.wormnumber = static_cast<int>(record.worm.size());
    status_.orbcount = static_cast<int>(record.orb.orbs.size() + record.orb.orbkey.size());
    if (variant_->creatures)
        status_.frozencount = static_cast<int>(record.frozen.size()) + (record.crawler.present() ? 1 : 0);

    if (record.parrot.present()) {
        status_.parrotcount = record.parrot.skips;
        for (int cell : record.parrot.excluded)
            status_.parrotexlude.cells.insert(cell);
        for (int cell : record.parrot.included)
            status_.parrotinclude.cells.insert(cell);
        status_.parrotinclude.active = true;
    }

    boardconfig_.width = record.tilesize.first;
    boardconfig_.height = record.tilesize.second;
    boardconfig_.cwidth = boardconfig_.width - 2;
    boardconfig_.cheight = boardconfig_.height - 2;
    boardconfig_.xindent = boardconfig_.width + 1;
    boardconfig_.yindent = boardconfig_.height + 1;

    // An unknown mode scales nothing and leaves the dynamite range and the slime limit as they were.
    ModeLevel played = playedIn(record, levelmode);
    if (!variant_->pestRule && rule) {
        played.expires = scaledExpires(levelmode, record.expires);
        played.scorecap = scaledScorecap(levelmode, record.scorecap);
        played.pest = PestSetup{};
    }
    currentlevel_.movesleft = played.movesleft;
    currentlevel_.expires = played.expires;
    currentlevel_.scorecap = played.scorecap;
    currentlevel_.bomb = played.bomb;
    currentlevel_.pest = variant_->creatures ? played.pest : PestSetup{};
    if (played.bombrange) boardconfig_.bombrange = *played.bombrange;
    if (played.maxfreeze) currentlevel_.maxfreeze = *played.maxfreeze;

    if (variant_->creatures && record.crawler.present()) {
        for (int cell : record.crawler.excluded)
            status_.crawlerexlude.cells.insert(cell);
        status_.crawlerexlude.active = true;
    }
}

void level::buildboard() {
    const LevelRecord& record = *currentlevel_.record;
    cells_ = BoardCells(BoardGrid{record.boardsize.first, record.boardsize.second});
    pieces_.assign(static_cast<std::size_t>(cells_.count()), {});
    auto inJelly = [&record](int cell) {
        for (const JellyCell& j : record.jelly)
            if (j.cell == cell) return true;
        return false;
    };
    const double tile = boardconfig_.width;
    // Cell-number order is column by column from the left, each column upwards, so when a cell is drawn the
    // two cells below it and the two to its left already have their kinds.
    for (int n = 1; n <= cells_.count(); ++n) {
        const double x = cellX(n), y = cellY(n);
        auto piece = makecandy(n, x, y, 0, specials::none, false);
        pieces_[static_cast<std::size_t>(n - 1)] = piece;
        PieceFields& p = piecefields(*piece);
        p.index = n;
        p.direction.clear();
        p.special = specials::none;
        p.wasspecial.clear();
        p.origx = x;
        p.origy = y;
        cells_[n].ctypeid = p.ctypeid;
        status_.nocurrentmove = false;

        auto pulp = pulplayer_->newGroup();
        auto jelly = pulp->newImage("movingimg/jelly2.png", tile + 4, boardconfig_.height + 4);
        jelly->x = x;
        jelly->y = y;
        jelly->alpha = inJelly(n) ? 1 : status_.pulpalpha;
        jelly->data<PulpFields>().set = 0;
        auto flash = pulp->newImage("movingimg/pulp.png", tile, boardconfig_.height);
        flash->x = x - 1;
        flash->y = y - 1;
        flash->fill = {1, 1, 0, 1};
        flash->alpha = 0.01;
    }
}

void level::buildedges() {
    BoardEdges ends = wf::buildedges(cells_);
    boardconfig_.edges = std::move(ends.edges);
    boardconfig_.bottom = std::move(ends.bottom);
}

void level::placelayers() {
    const double cx = kScreenW / 2, cy = kScreenH / 2 + boardconfig_.ytopindent;
    candylayer_->x = cx;
    candylayer_->y = cy;
    pulplayer_->x = cx;
    pulplayer_->y = cy - 1;
    pulplayer_->toBack();
    toplayer_->x = cx;
    toplayer_->y = cy - 2;
    toplayer_->toBack();
}

void level::placecreatures() {
    // The older revisions know no pest, crawler or slime: the cells their records list hold plain pieces.
    if (!variant_->creatures) return;
    placepest();
    placeslimes();
    placecrawler();
}

void level::debugline() {
    auto line = hudlayer_->newText({.text = "xxxxx",
                                    .x = kScreenW / 2 - 50,
                                    .y = 490,
                                    .face = engine_.defaultFace(),
                                    .size = variant_->debugTextSize});
    char text[200];
    int n = std::snprintf(text, sizeof text, "MEMORY = %.3f KB fps:%d TEXTURE = %.3f MB",
                          static_cast<double>(engine::memoryInUseBytes()) / 1024.0, engine_.fps(),
                          static_cast<double>(engine_.textureMemoryBytes()) / 1048576.0);
    if (variant_->debugTextureSize && n > 0 && static_cast<std::size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " ts %d",
                      engine_.maxTextureSize());
    line->setText(text);
}

void level::setswipeflags() {
    status_.currentkeyholeidx = wf::setswipeflags(cells_);
}

double level::cellX(int cell) const {
    return cells_.grid.x(cell, static_cast<int>(boardconfig_.xindent));
}

double level::cellY(int cell) const {
    return cells_.grid.y(cell, static_cast<int>(boardconfig_.yindent));
}

}  // namespace wf
