#include "engine/net/json.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

// Listens to a second, failing parse only for its error message: the non-throwing parse says that the text
// was bad but not why, and the reason is what a maintainer needs in the log.
struct ErrorCatcher : nlohmann::json_sax<Json> {
    std::string message;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

}  // namespace

JsonResult parseJson(std::string_view text) {
    Json value = Json::parse(text, nullptr, false);
    if (!value.is_discarded()) return {std::move(value), {}};
    ErrorCatcher catcher;
    Json::sax_parse(text, &catcher, nlohmann::detail::input_format_t::json, true);
    if (catcher.message.empty()) catcher.message = "not valid JSON";
    return {std::nullopt, std::move(catcher.message)};
}

JsonResult readJsonFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {std::nullopt, path.string() + ": no such file"};
    }
    if (ec) return {std::nullopt, path.string() + ": " + ec.message()};
    if (std::filesystem::is_directory(status)) return {std::nullopt, path.string() + ": is a directory"};

    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path.string() + ": cannot open: " + std::strerror(errno)};
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return {std::nullopt, path.string() + ": read failed"};

    JsonResult result = parseJson(text);
    if (!result) result.error = path.string() + ": " + result.error;
    return result;
}

std::string dumpJson(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
