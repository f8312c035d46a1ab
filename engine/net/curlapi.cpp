#include <dlfcn.h>

#include <mutex>
#include <string>

#include "engine/core/log.hpp"
#include "engine/net/curlhandles.hpp"

#ifndef WF_CURL_LIBRARY
#error "WF_CURL_LIBRARY names the libcurl to open (engine/net/CMakeLists.txt sets it)"
#endif

namespace engine {

namespace {

struct Loader {
    std::once_flag once;
    std::mutex lock;  // the name and whether it was taken; the rest is published by `once`
    bool asked = false;
    std::string library = WF_CURL_LIBRARY;
    CurlApi api{};
    const CurlApi* loaded = nullptr;
    std::string unavailable;
};

Loader& loader() {
    static Loader instance;
    return instance;
}

template <typename Function>
void bind(void* library, const char* name, Function& slot, std::string& missing) {
    // dlsym hands a function back as a data pointer; POSIX guarantees the two convert.
    slot = reinterpret_cast<Function>(::dlsym(library, name));
    if (slot == nullptr && missing.empty()) missing = name;
}

// Returns why curl cannot be used, empty when `api` is ready.
std::string load(const std::string& name, CurlApi& api) {
    // Local: curl's symbols must not stand in for anyone else's. Never closed: curl and OpenSSL keep
    // process-wide state and exit handlers that must find their code still mapped.
    void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        return "cannot open " + name + (why != nullptr ? std::string(": ") + why : std::string());
    }
    std::string missing;
    bind(library, "curl_global_init", api.global_init, missing);
    bind(library, "curl_easy_init", api.easy_init, missing);
    bind(library, "curl_easy_cleanup", api.easy_cleanup, missing);
    bind(library, "curl_easy_setopt", api.easy_setopt, missing);
    bind(library, "curl_easy_getinfo", api.easy_getinfo, missing);
    bind(library, "curl_easy_perform", api.easy_perform, missing);
    bind(library, "curl_easy_strerror", api.easy_strerror, missing);
    bind(library, "curl_multi_init", api.multi_init, missing);
    bind(library, "curl_multi_cleanup", api.multi_cleanup, missing);
    bind(library, "curl_multi_add_handle", api.multi_add_handle, missing);
    bind(library, "curl_multi_remove_handle", api.multi_remove_handle, missing);
    bind(library, "curl_multi_perform", api.multi_perform, missing);
    bind(library, "curl_multi_info_read", api.multi_info_read, missing);
    bind(library, "curl_multi_poll", api.multi_poll, missing);
    bind(library, "curl_multi_strerror", api.multi_strerror, missing);
    if (!missing.empty()) return name + " has no " + missing;
    // curl_global_init is not thread-safe: it runs here, inside the one-time set-up, before any handle
    // exists.
    if (const CURLcode rc = api.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        return "cannot set up " + name + ": " + api.easy_strerror(rc);
    return {};
}

}  // namespace

const CurlApi* curlApi() {
    Loader& l = loader();
    std::call_once(l.once, [&l] {
        std::string name;
        {
            std::lock_guard<std::mutex> guard(l.lock);
            l.asked = true;
            name = l.library;
        }
        l.unavailable = load(name, l.api);
        if (l.unavailable.empty())
            l.loaded = &l.api;
        else
            logLine("http: " + l.unavailable + "; every request fails");
    });
    return l.loaded;
}

const std::string& curlUnavailable() {
    return loader().unavailable;
}

bool openCurlFromForTests(std::string library) {
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.lock);
    if (l.asked) return false;
    l.library = std::move(library);
    return true;
}

}  // namespace engine
