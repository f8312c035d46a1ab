// The board scene's lifecycle: the module's hooks into the sound manager, the cleanup helper and the
// automation state, the board tick, the keys, pausing, and the teardown `free`.
#include "level/level.hpp"

#include <type_traits>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "app/menuhooks.hpp"
#include "app/screenframe.hpp"
#include "app/shown.hpp"
#include "audio/keysound.hpp"
#include "effects/animate.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "level/boardpiece.hpp"
#include "level/levelexits.hpp"
#include "level/levels.hpp"

namespace wf {

namespace {

std::string code(char c) {
    return c == '\0' ? std::string() : std::string(1, c);
}

}  // namespace

level::level(Game& game) : level(game, boardScene(), true) {}

level::level(Game& game, const BoardVariant& variant) : level(game, variant, false) {}

level::level(Game& game, const BoardVariant& variant, bool inuse)
    : game_(game),
      engine_(game.platform().engine()),
      config_(game.get<gameconfig>()),
      variant_(&variant),
      inuse_(inuse) {
    // Storage unlocks the next level a completion earns from the level table, which hands itself over when it
    // is made; a revision playing a table of its own still unlocks from it.
    game.get<levels>();
    touchcandy_ = [this](engine::TouchEvent& event) { return touchcandy(event); };
    pressbutton_ = [this](engine::TouchEvent& event) { return pressbutton(event); };
    if (inuse_) {
        config_.setRemoveListener([this](engine::DisplayObject& object) { removeListener(object); });
        game.get<keysound>().setMatchPitchSource(
            [this]() -> std::optional<int> { return status_.matchpitch; });
    }
    game.platform().setStateProvider(std::string(variant_->name), [this] { return state(); });
    makeGroups();
}

level::~level() {
    keys_.remove();
    ticktimer_.cancel();
    stoptimers();
    leveltimers_.cancelAll();
    lightningtimers_.cancelAll();
    // The display belongs to the platform, which outlives the game: nothing the scene drew may call back
    // into it once it is gone.
    for (const auto& group : allgroups())
        if (group) group->removeSelf();
    if (lightninglayer_) lightninglayer_->removeSelf();
    leveltransitions_.cancelAll();
    paneltransitions_.cancelAll();
    if (inuse_) {
        if (gameconfig* config = game_.find<gameconfig>()) config->setRemoveListener(nullptr);
        if (keysound* sound = game_.find<keysound>()) sound->setMatchPitchSource(nullptr);
    }
    game_.platform().setStateProvider(std::string(variant_->name), [] { return engine::Json(nullptr); });
}

void level::makeGroups() {
    engine::Group& stage = engine_.stage();
    lightninglayer_ = stage.newGroup();
    toplayer_ = stage.newGroup();
    candylayer_ = stage.newGroup();
    pulplayer_ = stage.newGroup();
    titlegroup_ = stage.newGroup();
    objectivepanel_ = stage.newGroup();
    for (auto& box : boxes_)
        box = stage.newGroup();
    parrotgroup_ = stage.newGroup();
    settingsbutton_ = stage.newGroup();
    hudlayer_ = stage.newGroup();
    boardgroup_ = stage.newGroup();
    endpanel_ = stage.newGroup();
    sparegroup_ = stage.newGroup();
}

// The scene's groups in the order `free` cleans them; the board and panel groups' own listeners first.
void level::cleanGroups() {
    for (const auto& layer :
         {lightninglayer_, toplayer_, candylayer_, pulplayer_, objectivepanel_, titlegroup_})
        config_.groupClean(layer);
    // The teardown order of the boxes: Score, Time left, Moves Left, Cat, Score Cap, then the rest as placed.
    static constexpr HudBox kCleanOrder[] = {
        HudBox::score, HudBox::timeleft, HudBox::movesleft, HudBox::cat,       HudBox::scorecap,
        HudBox::pulp,  HudBox::net,      HudBox::bat,       HudBox::boneframe, HudBox::eyeball,
        HudBox::candy, HudBox::owlskip,  HudBox::orb,       HudBox::slime};
    for (HudBox box : kCleanOrder)
        config_.groupClean(boxes_[static_cast<std::size_t>(box)]);
    if (settingsbutton_) {
        for (const auto& child : settingsbutton_->children())
            child->clearTouchListener();
        settingsbutton_->clearTouchListener();
    }
    config_.groupClean(settingsbutton_);
    config_.groupClean(hudlayer_);
    config_.groupClean(boardgroup_);
    if (endpanel_) {
        for (const auto& child : endpanel_->children()) {
            ObjectFields* f = findFields(*child);
            if (f && f->isbutton) child->clearTouchListener();
        }
    }
    config_.groupClean(endpanel_);
    config_.groupClean(sparegroup_);
}

void level::free() {
    ticktimer_.cancel();
    ticktimer_ = {};
    config_.groupClean(parrotgroup_);
    if (animate* fx = game_.find<animate>()) fx->free();
    lightningtimers_.cancelAll();
    rolltimer_.cancel();
    cancelturn();
    paneltransitions_.cancelAll();
    leveltransitions_.cancelAll();
    slimetransitions_.cancelAll();
    slimetransitions_ = TransitionList();
    timepaused_ = false;
    config_.getAppConfig().numchannels = 0;

    if (candylayer_) {
        for (const auto& child : candylayer_->children()) {
            if (ObjectFields* f = findFields(*child)) f->lightuptimer.cancel();
            removeListener(*child);
        }
    }
    for (auto& piece : pieces_)
        config_.groupClean(piece);
    pieces_.clear();
    config_.groupClean(status_.keyholeobj);
    cleanGroups();

    boardconfig_.bottom.clear();
    boardconfig_.mysteryitems = BoardConfig::kPlaceholderItems();
    status_ = LevelStatus{};
    counter_.reset();
    ++generation_;
    makeGroups();

    config_.groupClean(pestpiece_);
    pestpiece_ = {};
    crawlerpiece_ = {};
    paneltransitions_ = TransitionList();
    leveltransitions_ = TransitionList();
    lightningtimers_ = TimerList();
    stoptimers();
    cancelhint();

    cells_ = BoardCells{};
    markmap_.clear();
    swapfirst_ = swapsecond_ = {};
    pendingswap_ = nullptr;
    passtimer_ = {};
    judgedue_ = false;
    obstaclesheld_ = false;
    hintcells_.clear();
    scoreline_ = {};
    bonustick_ = 0;
    lastmove_.reset();
    boardconfig_.edges.clear();
    if (ShownScreens* shown = game_.find<ShownScreens>()) shown->remove(std::string(variant_->name));
}

void level::pausetime() {
    if (status_.hastimer && clocktimer_.running()) clocktimer_.pause();
    runobstacletimers(false);
    timepaused_ = true;
}

void level::resumetime() {
    if (status_.hastimer && clocktimer_.running()) clocktimer_.resume();
    timepaused_ = false;
    runobstacletimers(true);
}

std::vector<engine::Handle<engine::Group>> level::getlevelgroups() const {
    std::vector<engine::Handle<engine::Group>> groups = allgroups();
    // Without slime there is no Slime box, and the three groups after it move up.
    if (!variant_->creatures) groups.erase(groups.begin() + 21);
    return groups;
}

std::vector<engine::Handle<engine::Group>> level::allgroups() const {
    auto box = [this](HudBox b) { return boxes_[static_cast<std::size_t>(b)]; };
    return {hudlayer_,
            toplayer_,
            candylayer_,
            pulplayer_,
            boardgroup_,
            box(HudBox::score),
            titlegroup_,
            box(HudBox::timeleft),
            box(HudBox::movesleft),
            box(HudBox::cat),
            box(HudBox::scorecap),
            box(HudBox::pulp),
            box(HudBox::net),
            settingsbutton_,
            endpanel_,
            box(HudBox::bat),
            box(HudBox::boneframe),
            box(HudBox::eyeball),
            box(HudBox::candy),
            box(HudBox::owlskip),
            box(HudBox::orb),
            box(HudBox::slime),
            parrotgroup_,
            sparegroup_,
            objectivepanel_};
}

void level::removeListener(engine::DisplayObject& object) {
    object.clearTouchListener();
    if (ObjectFields* f = findFields(object)) f->hasbutton = false;
}

engine::Handle<engine::Group> level::pieceAt(int cell) const {
    if (cell < 1 || cell > static_cast<int>(pieces_.size())) return {};
    return pieces_[static_cast<std::size_t>(cell - 1)];
}

int level::pulpAt(int cell) const {
    if (!pulplayer_ || cell < 1 || cell > cells_.count()) return 0;
    auto pulp = pulplayer_->child(cell).as<engine::Group>();
    engine::DisplayHandle image = pulp ? pulp->child(1) : engine::DisplayHandle{};
    const PulpFields* layers = image ? image->findData<PulpFields>() : nullptr;
    return layers ? layers->set : 0;
}

// ---- Keys, the tick and the timers

bool level::presskey(const engine::KeyEvent& key) {
    if (!isBackOrMenuUp(key)) return false;
    if (status_.status == "playing") openoptions();
    // Outside a level and while a panel is up the key is still this listener's: nothing older sees it.
    return true;
}

void level::openoptions() {
    const LevelExits& exits = game_.get<LevelExits>();
    if (exits.options) {
        exits.openOptions(*this);
        return;
    }
    // Without an options panel the way out of a level leads back to the mode chooser.
    free();
    exits.toModeChooser();
}

bool level::atrest() const {
    const LevelStatus& s = status_;
    // `gotmatch` covers a pass's removals and the wait for its refill, `cascading` the refill until its last
    // settling event starts the next pass: between them no pass of the turn is left out.
    return isidle() && !s.swapping && !pendingswap_ && !passtimer_.running() && !s.gotmatch && !s.cascading;
}

void level::tickboard() {
    if (pendingswap_ && isidle()) {
        auto settle = std::move(pendingswap_);
        pendingswap_ = nullptr;
        settle();
    }
    if (status_.cascading && status_.cascadedone >= status_.cascadecount) status_.cascading = false;
    if (status_.gotmatch && status_.cancascade && isidle()) {
        status_.cascading = true;
        docascade();
        runobstacletimers(true);
        status_.gotmatch = false;
    }
    judgeifdue();
}

void level::judgeifdue() {
    if (judgedue_ && atrest()) checkgoals();
}

void level::cancelhint() {
    hinttimer_.cancel();
    if (pulsetimer_.running()) {
        pulsetimer_.cancel();
        for (int cell : hintcells_)
            if (auto piece = pieceAt(cell)) piece->xScale = piece->yScale = 1;
    }
    pulsetimer_ = {};
}

void level::cancelturn() {
    leveltransitions_.cancelAll();
    leveltransitions_ = TransitionList();
    cancelhint();
    leveltimers_.cancelAll();
    leveltimers_ = TimerList();
}

void level::stoptimers() {
    cancelhint();
    clocktimer_.cancel();
    rolltimer_.cancel();
}

void level::runpesttimer(bool on) {
    if (on && obstaclesheld_) return;
    if (pestpiece_) runpiecetimer(*pestpiece_, fields(*pestpiece_).pesttimer, on);
}

void level::runcrawlertimer(bool on) {
    if (on && obstaclesheld_) return;
    if (crawlerpiece_) runpiecetimer(*crawlerpiece_, fields(*crawlerpiece_).crawltimer, on);
}

void level::runobstacletimers(bool on) {
    // The encore holds every countdown until the level is freed, whoever asks to resume them.
    if (on && obstaclesheld_) return;
    runpesttimer(on);
    runcrawlertimer(on);
    for (const auto& piece : pieces_)
        if (piece) runpiecetimer(*piece, fields(*piece).bombtimer, on);
}

// ---- The automation state

engine::Json level::state() const {
    if (status_.status.empty()) return nullptr;
    const LevelStatus& s = status_;
    engine::Json j = engine::Json::object();
    j["levelmode"] = s.levelmode;
    j["levelmodelabel"] = s.levelmodelabel;
    j["levelid"] = s.levelid;
    j["levelcaption"] = s.levelcaption;
    j["swapping"] = s.swapping;
    j["cascading"] = s.cascading;
    j["cascadecount"] = s.cascadecount;
    j["cascadedone"] = s.cascadedone;
    j["nocurrentmove"] = s.nocurrentmove;
    j["lastdirection"] = s.lastdirection;
    j["status"] = s.status;
    j["cascaders"] = s.cascaders;
    j["moves"] = s.moves;
    j["score"] = s.score;
    j["scorebuffer"] = s.scorebuffer;
    j["elapsed"] = s.elapsed;
    j["ingdone"] = s.ingdone;
    j["jellynumber"] = s.jellynumber;
    j["jellycount"] = s.jellycount;
    // The goals' totals live in the working record, where the level start and the play put them.
    j["netnumber"] = currentlevel_.netnumber;
    j["netcount"] = s.netcount;
    j["keycount"] = s.keycount;
    j["bearnumber"] = s.bearnumber;
    j["bearcount"] = s.bearcount;
    j["eggnumber"] = currentlevel_.record ? currentlevel_.record->egg : 0;
    j["eggcount"] = s.eggcount;
    j["hasmovesleft"] = s.hasmovesleft;
    j["hastimer"] = s.hastimer;
    j["hasscorecap"] = s.hasscorecap;
    j["endwatchscore"] = s.endwatchscore;
    j["gotmatch"] = s.gotmatch;
    j["cancascade"] = s.cancascade;
    j["wrapcount"] = s.wrapcount;
    j["wrapmax"] = s.wrapmax;
    j["matchsoundmax"] = s.matchsoundmax;
    j["matchsound"] = s.matchsound;
    j["jellysoundmax"] = s.jellysoundmax;
    j["jellysound"] = s.jellysound;
    j["wormmax"] = s.wormmax;
    j["matchpitch"] = s.matchpitch;
    j["currentkeyholeidx"] = s.currentkeyholeidx;
    j["keyholecount"] = s.keyholecount;
    j["pulpalpha"] = s.pulpalpha;
    j["ghostmax"] = s.ghostmax;
    j["ghostcount"] = s.ghostcount;
    j["animationcount"] = s.animationcount;
    j["parrotcount"] = s.parrotcount;
    j["orbcount"] = s.orbcount;
    // The revisions without slime and crawlers have no record of them at all.
    const bool creatures = variant_->creatures;
    if (creatures) {
        j["frozencount"] = s.frozencount;
        j["maxfreeze"] = currentlevel_.maxfreeze;
    }
    auto cellSet = [](const CellSet& set) {
        engine::Json out = engine::Json::object();
        for (int cell : set.cells)
            out[std::to_string(cell)] = true;
        if (set.active) out["active"] = true;
        return out;
    };
    j["parrotexlude"] = cellSet(s.parrotexlude);
    j["parrotinclude"] = cellSet(s.parrotinclude);
    if (creatures) j["crawlerexlude"] = cellSet(s.crawlerexlude);
    j["swapcount"] = s.swapcount;
    j["wormnumber"] = s.wormnumber;
    j["wormcount"] = s.wormcount;

    // What the player reads in the HUD, from the working record.
    j["movesleft"] = currentlevel_.movesleft;
    j["expires"] = currentlevel_.expires;
    j["scorecap"] = currentlevel_.scorecap;
    if (lastmove_) {
        j["lastmove"] = {{"cell", lastmove_->cell},
                         {"partner", lastmove_->partner},
                         {"direction", std::string(directionName(lastmove_->direction))}};
    } else {
        j["lastmove"] = nullptr;
    }

    engine::Json cells = engine::Json::array();
    for (int n = 1; n <= static_cast<int>(cells_.cells.size()); ++n) {
        const BoardCell& c = cells_[n];
        // The cell's travelling record by part, with what stays with the cell in between.
        engine::Json cell = engine::Json::object();
        auto write = [&](TravelPart which) {
            visitTravelling(c, [&](const char* name, const auto& field, TravelPart part) {
                if (part != which) return;
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, char>) {
                    cell[name] = code(field);
                } else {
                    cell[name] = field;
                }
            });
        };
        cell["index"] = c.index;
        write(TravelPart::kind);
        cell["isBlackhole"] = c.isBlackhole;
        write(TravelPart::marker);
        cell["pulp"] = pulpAt(n);
        if (creatures) write(TravelPart::creature);
        // Where a tester's finger finds the piece: its centre in content points.
        if (auto piece = pieceAt(n)) {
            const engine::Point at = piece->localToContent();
            cell["x"] = at.x;
            cell["y"] = at.y;
        }
        cells.push_back(std::move(cell));
    }
    j["cells"] = std::move(cells);
    return j;
}

}  // namespace wf
