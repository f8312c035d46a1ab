// Owning handles for libcurl, and its one-time global set-up.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace engine {

struct CurlEasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// Runs curl_global_init once per process, from whichever thread asks first. Every handle maker calls it; the
// matching clean-up is left to process exit, since a later client could still want the library.
void ensureCurlGlobal();

}  // namespace engine
