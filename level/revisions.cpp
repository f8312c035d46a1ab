/*
 * Runs the automation command that starts an earlier board revision: it checks the arguments,
 * picks the scene, hands it a level table and jumps to the level, answering with JSON in every
 * case.
 */
#include "level/revisions.hpp"

#include <charconv>
#include <optional>

#include "app/game.hpp"
#include "legacy/oldlevels.hpp"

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

}  // namespace

engine::Json startrevision(Game& game, const std::vector<std::string>& args) {
    constexpr const char* kUsage = "usage: revision copy2|copy MODE LEVEL [copy2|copy|orig]";
    if (args.size() != 3 && args.size() != 4) return refused(kUsage);
    // Stays null for an unknown scene name, which is refused together with a bad number below.
    level* scene = nullptr;
    if (args[0] == "copy2") scene = &game.get<levelCopy2Scene>();
    if (args[0] == "copy") scene = &game.get<levelCopyScene>();
    int levelid = 0;
    const std::string& number = args[2];
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), levelid);
    // The whole text must be a number: "12" passes, while "12a" and an empty text are refused.
    if (!scene || ec != std::errc() || end != number.data() + number.size()) return refused(kUsage);
    std::vector<LevelRecord> table;
    if (args.size() == 4) {
        const std::optional<TableRevision> revision = tablenamed(args[3]);
        if (!revision) return refused(kUsage);
        for (const OldLevelRecord& record : oldLevelTable(*revision))
            table.push_back(record.asLevelRecord());
    }
    // Without a fourth argument the table handed over is empty. It has to be set before
    // `jumpstart`, which looks the level up.
    scene->settable(std::move(table));
    if (!scene->jumpstart(args[1], levelid)) return refused("no level " + number + " in the table");
    return {{"ok", true}};
}

}  // namespace wf
