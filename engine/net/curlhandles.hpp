// libcurl, opened at the first request rather than linked: a session that never reaches the network keeps the
// memory and the start-up time of curl and the TLS and compression libraries it pulls in. curl's header still
// gives the types and constants; its functions are called only through CurlApi.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace engine {

// The libcurl functions the game calls, taken from the opened library. The types come from curl's own
// declarations, so a prototype that changes with the header breaks the build rather than a call.
struct CurlApi {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_strerror) multi_strerror;
};

// Opens libcurl and runs curl_global_init, once per process, on whichever thread asks first; every other
// thread that asks meanwhile waits for that, so none uses curl before its global set-up has finished. Returns
// null when the library cannot be opened or set up (said once in the log): every request then fails with
// curlUnavailable()'s message. The library stays open until the process ends, as a later request could still
// want it.
const CurlApi* curlApi();

// Why curlApi() returned null; ask after curlApi() has returned (it is empty before and on success).
const std::string& curlUnavailable();

// For tests: the file curlApi() opens instead of the one found at build time. Returns false, and changes
// nothing, when curlApi() has already been asked.
bool openCurlFromForTests(std::string library);

// Handles exist only once curlApi() gave the functions, so their deleters can take them from it.
struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curlApi()->easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curlApi()->multi_cleanup(multi); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

}  // namespace engine
