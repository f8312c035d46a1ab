// JSON values as the game stores and receives them: key order is kept, and reading never throws, so a broken
// file or a bad server answer comes back as an error value that says what was wrong.
#pragma once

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

// Parses one JSON text (surrounding white space allowed, nothing else after the value). Never throws; on
// failure the error gives the position and what the parser expected.
JsonResult parseJson(std::string_view text);

// Reads and parses a whole file. The error tells a missing file from an unreadable one and from one that is
// not JSON, and names the path.
JsonResult readJsonFile(const std::filesystem::path& path);

// Serialises a value; indent < 0 gives one compact line. Never throws: text that is not valid UTF-8 (only
// possible in values built by hand) is written with replacement characters.
std::string dumpJson(const Json& value, int indent = -1);

}  // namespace engine
