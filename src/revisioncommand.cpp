#include "src/revisioncommand.hpp"

#include <charconv>
#include <optional>

#include "app/game.hpp"
#include "app/gameconfig.hpp"
#include "effects/scanim.hpp"
#include "legacy/oldlevels.hpp"
#include "level/levelcheck.hpp"
#include "level/levels.hpp"
#include "level/revisions.hpp"
#include "screens/about.hpp"
#include "screens/choosemain.hpp"
#include "screens/exitdialog.hpp"
#include "screens/howto.hpp"
#include "screens/levelchoose.hpp"
#include "screens/leveloptions.hpp"
#include "screens/mainscreen.hpp"
#include "src/startup.hpp"

namespace wf {

namespace {

engine::Json refused(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

std::optional<TableRevision> tablenamed(const std::string& name) {
    if (name == "copy2") return TableRevision::copy2;
    if (name == "copy") return TableRevision::copy;
    if (name == "orig") return TableRevision::orig;
    return std::nullopt;
}

// Frees a module only when it exists: asking for one that was never made would build it.
template <class M>
void freeIfMade(Game& game) {
    if (M* module = game.find<M>()) module->free();
}

// The player's road to a level leaves no menu behind it: the level chooser frees itself before `jumpstart`,
// and the mode chooser before it paused the title scene. The command does the same for whatever is up when
// it comes (a screen, an overlay over it, the options panel, another board scene's level), so nothing under
// the revision's board answers a touch or a key, and no way out still on its way opens a screen over it.
void freescreens(Game& game) {
    freeIfMade<leveloptions>(game);
    freeIfMade<exitdialog>(game);
    freeIfMade<about>(game);
    freeIfMade<howto>(game);
    freeIfMade<mainscreen>(game);
    freeIfMade<choosemain>(game);
    freeIfMade<levelchoose>(game);
    freeIfMade<level>(game);
    freeIfMade<levelCopy2Scene>(game);
    freeIfMade<levelCopyScene>(game);
    AppConfig& app = game.get<gameconfig>().getAppConfig();
    app.modaled = false;
    app.modaledwindow.clear();
    if (scanim* title = game.find<scanim>()) title->pause();
}

}  // namespace

engine::Json startrevision(Game& game, const std::vector<std::string>& args) {
    constexpr const char* kUsage = "usage: revision copy2|copy MODE LEVEL [copy2|copy|orig]";
    if (args.size() != 3 && args.size() != 4) return refused(kUsage);
    const bool copy2 = args[0] == "copy2";
    int levelid = 0;
    const std::string& number = args[2];
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), levelid);
    if ((!copy2 && args[0] != "copy") || ec != std::errc() || end != number.data() + number.size())
        return refused(kUsage);
    std::vector<LevelRecord> table;
    if (args.size() == 4) {
        const std::optional<TableRevision> revision = tablenamed(args[3]);
        if (!revision) return refused(kUsage);
        for (const OldLevelRecord& record : oldLevelTable(*revision))
            table.push_back(record.asLevelRecord());
    }
    // Until the splash hands over, the start-up still opens the main screen, which would come up over the
    // revision.
    if (const main* start = game.find<main>(); start && start->splashing())
        return refused("the game is still starting");
    // Everything is judged before anything changes: a refused call leaves the running revision, its table
    // and the screen shown as they were.
    const LevelRecord* record = nullptr;
    if (table.empty())
        record = game.get<levels>().at(levelid);
    else if (levelid >= 1 && levelid <= static_cast<int>(table.size()))
        record = &table[static_cast<std::size_t>(levelid - 1)];
    if (!record) return refused("no level " + number + " in the table");
    if (const std::optional<LevelFault> fault = checkLevel(*record, levelid, args[1]))
        return refused(describe(*fault));
    freescreens(game);
    level* scene = copy2 ? static_cast<level*>(&game.get<levelCopy2Scene>()) : &game.get<levelCopyScene>();
    scene->settable(std::move(table));
    if (!scene->jumpstart(args[1], levelid)) return refused("level " + number + " did not start");
    return {{"ok", true}};
}

}  // namespace wf
