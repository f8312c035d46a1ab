// JSON values as the game stores and receives them: key order is kept, and reading never throws, so a broken
// file or a bad server answer comes back as an error value that says what was wrong.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

// Either a value or the reason there is none.
struct JsonResult {
    std::optional<Json> value;
    std::string error;  // empty when `value` holds something

    explicit operator bool() const { return value.has_value(); }
};

// How deeply arrays and objects may nest in a text the game reads. Real files nest three or four levels; the
// limit only keeps a hostile text from building a value whose copy or dump would run out of stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses one JSON text (surrounding white space allowed, nothing else after the value). Never throws; on
// failure the error gives the position and what the parser expected, or says the text nests deeper than
// kMaxJsonDepth. Every value it returns can be copied and dumped safely.
JsonResult parseJson(std::string_view text);

// Files the game reads as JSON are a few kilobytes; past this size a file is taken for broken, not read.
inline constexpr std::size_t kMaxJsonFileBytes = 1u << 20;

// The whole text of a file, or why there is none. Only a regular file (or a link to one) of at most
// `maxBytes` is read; a folder, a FIFO or a device is refused without waiting on it.
struct FileText {
    std::optional<std::string> text;
    std::string error;     // empty when `text` holds something; does not name the path
    bool missing = false;  // nothing at all is at the path (not even a broken link)
};
FileText readFileText(const std::filesystem::path& path, std::size_t maxBytes = kMaxJsonFileBytes);

// Reads and parses a whole file (as readFileText does). The error tells a missing file from an unreadable one
// and from one that is not JSON, and names the path.
JsonResult readJsonFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxJsonFileBytes);

// Serialises a value; indent < 0 gives one compact line. Never throws: text that is not valid UTF-8 (only
// possible in values built by hand) is written with replacement characters.
std::string dumpJson(const Json& value, int indent = -1);

}  // namespace engine
