/*
 * Collects a file's bytes through one descriptor under a size cap, then feeds them to the
 * library's event parser. That parser drives a builder which counts nesting and passes events on
 * to the library's own tree builder. Each step hands back either its value or one reason, and the
 * file reader puts the path in front of that reason.
 */
#include "engine/net/json.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// Builds the value as the library's own parser would, but stops at the first array or object that would nest
// past the limit, and keeps the parser's reason for a failure, which is what a maintainer needs in the log.
class DepthLimitedBuilder {
  public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // The false turns off exceptions in the library's builder, so bad text ends in a false return
    // instead of a throw.
    explicit DepthLimitedBuilder(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) { return dom_.number_float(value, text); }
    bool string(string_t& value) { return dom_.string(value); }
    bool binary(binary_t& value) { return dom_.binary(value); }
    bool key(string_t& value) { return dom_.key(value); }
    bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
        message = ex.what();
        return dom_.parse_error(position, token, ex);
    }

    std::string message;

  private:
    // Runs before the library's builder opens a container, so the one past the limit is never
    // created: level 64 passes, level 65 returns false and the parser stops. The end functions
    // lower the count, so siblings do not add up.
    bool enter() {
        if (++depth_ <= kMaxJsonDepth) return true;
        message = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }

    DomBuilder dom_;
    std::size_t depth_ = 0;
};

}  // namespace

JsonResult parseJson(std::string_view text) {
    Json value;
    DepthLimitedBuilder builder(value);
    // The final true demands that the text end after the value, so `{} x` fails. A refusal for
    // depth makes no parse_error call, so enter() sets the message itself.
    const bool parsed = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, true);
    if (parsed && builder.message.empty()) return {std::move(value), {}};
    if (builder.message.empty()) builder.message = "not valid JSON";
    return {std::nullopt, std::move(builder.message)};
}

FileText readFileText(const std::filesystem::path& path, std::size_t maxBytes) {
    FileText result;
    // Non-blocking, so a FIFO put where a file should be is refused at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved first, since later calls may change errno. ENOENT also comes back for a link whose
        // target is gone; symlink_status looks at the link itself, so that case is not called
        // missing.
        const int error = errno;
        std::error_code ec;
        result.missing = error == ENOENT && std::filesystem::symlink_status(path, ec).type() ==
                                                std::filesystem::file_type::not_found;
        result.error = result.missing ? "no such file" : std::string("cannot open: ") + std::strerror(error);
        return result;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so what is checked is what is read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        result.error = std::string("cannot read: ") + std::strerror(errno);
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.error = "is a directory";
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "is not a regular file";
        return result;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = std::string("read failed: ") + std::strerror(errno);
            return result;
        }
        if (n == 0) break;
        // Counts bytes really read, so a file that grows meanwhile is still capped. Exactly
        // maxBytes passes; one more fails.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            result.error = "is larger than " + std::to_string(maxBytes) + " bytes";
            return result;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    result.text = std::move(text);
    return result;
}

JsonResult readJsonFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileText file = readFileText(path, maxBytes);
    if (!file.text) return {std::nullopt, path.string() + ": " + file.error};
    JsonResult result = parseJson(*file.text);
    if (!result) result.error = path.string() + ": " + result.error;
    return result;
}

std::string dumpJson(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace engine
