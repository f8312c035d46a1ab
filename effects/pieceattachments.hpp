// The images a board piece can carry on top of its candy, reached by name: the board puts them on and takes
// them off, and the effects show one (the owl's face when the owl lands) without knowing the board.
#pragma once

#include <string_view>

#include "engine/core/display.hpp"

namespace wf {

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

}  // namespace wf
