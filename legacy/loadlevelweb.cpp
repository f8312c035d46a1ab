/*
 * Fetches a level table with one blocking request and folds every outcome into a
 * `DataTableResult`. Transport failure, a refusing status and the reader's own errors all end in
 * the same `error` text, which `load` logs in one place.
 */
#include "legacy/loadlevelweb.hpp"

#include "app/game.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http.hpp"
#include "engine/platform/platform.hpp"

namespace wf {

namespace {

std::string transportCause(const engine::HttpResult& result) {
    // The grouped cases have no wording of their own and fall through to the general sentence
    // below.
    switch (result.error) {
        case engine::HttpError::timedOut:
            return "the request timed out";
        case engine::HttpError::tooLarge:
            return "the answer is larger than allowed";
        case engine::HttpError::badScheme:
            return "the address is not http or https";
        case engine::HttpError::cannotConnect:
            return "the server cannot be reached";
        case engine::HttpError::file:
        case engine::HttpError::other:
        case engine::HttpError::none:
            break;
    }
    return "the request failed";
}

}  // namespace

loadlevelweb::loadlevelweb(Game& game) : game_(game) {}

std::string loadlevelweb::url() const {
    // The slash is added here, so the server address is expected without one at its end.
    return game_.platform().serverUrl() + "/" + kFile;
}

DataTableResult loadlevelweb::load() {
    const std::string address = url();
    // The size cap goes to the transfer itself, so an endless answer is cut off while it arrives.
    const engine::HttpResult answer = engine::getBlocking(address, timeout_, limits_.maxBytes);
    DataTableResult result;
    // Transport comes first, since the status means something only once an answer has arrived.
    if (!answer.transportOk()) {
        result.error = transportCause(answer);
        if (!answer.message.empty()) result.error += " (" + answer.message + ")";
    } else if (!answer.success()) {
        result.error = "the server answered " + std::to_string(answer.status);
    } else {
        // The reader's result replaces the empty one whole, bringing either the table or its own
        // error.
        result = readDataTable(answer.body, limits_);
    }
    if (!result) engine::logLine("loadlevelweb: no level table from " + address + ": " + result.error);
    return result;
}

}  // namespace wf
