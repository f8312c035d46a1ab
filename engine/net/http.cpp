#include "engine/net/http.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A download's file while it is being written: removed on destruction unless it was put in place.
class TempFile {
  public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { discard(); }

    // Creates an empty, uniquely named file in the destination's folder, so the final rename stays on one
    // file system and is atomic. Returns an error message, empty on success.
    std::string create(const std::filesystem::path& destination) {
        const std::filesystem::path folder = destination.has_parent_path() ? destination.parent_path() : ".";
        std::string pattern = (folder / ("." + destination.filename().string() + ".part-XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
        file_.reset(::fdopen(fd, "wb"));
        if (!file_) {
            const int error = errno;
            ::close(fd);
            std::filesystem::remove(pattern);
            return std::string("cannot open the download file: ") + std::strerror(error);
        }
        path_ = pattern;
        return {};
    }

    bool write(const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file_.get()) == size) return true;
        error_ = errno;
        return false;
    }

    // Closes the file and renames it over `destination`. Returns an error message, empty on success; on
    // failure the file is removed. No fsync: an image lost to a crash is fetched again, and a frame should
    // not wait on the disk.
    std::string commit(const std::filesystem::path& destination) {
        const bool closed = std::fclose(file_.release()) == 0;
        if (!closed) {
            const int error = errno;
            discard();
            return "cannot write " + destination.string() + ": " + std::strerror(error);
        }
        std::error_code ec;
        std::filesystem::rename(path_, destination, ec);
        if (ec) {
            discard();
            return "cannot put " + destination.string() + " in place: " + ec.message();
        }
        path_.clear();
        return {};
    }

    void discard() {
        file_.reset();
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        path_.clear();
    }

    int error() const { return error_; }

  private:
    FilePtr file_;
    std::filesystem::path path_;
    int error_ = 0;
};

}  // namespace

namespace detail {

struct HttpTransfer {
    HttpRequestId id = 0;
    CurlEasy easy;
    HttpCallback callback;
    std::size_t maxBytes = 0;
    std::size_t bytes = 0;
    std::string body;
    bool tooLarge = false;
    bool isDownload = false;
    std::filesystem::path destination;
    TempFile file;
    bool fileFailed = false;
    CURLcode code = CURLE_OK;
    std::string startError;  // set when the request never reached curl
    HttpError startErrorKind = HttpError::other;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace detail

namespace {

using detail::HttpTransfer;

// Only for code that holds a handle: handles exist once curlApi() gave the library, and asking any earlier
// would open it.
const CurlApi& curl() {
    return *curlApi();
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<HttpTransfer*>(user);
    const std::size_t length = size * count;
    // curl drops MAXFILESIZE when the length is not announced (chunked, or read until close), so the cap is
    // also kept here, byte by byte.
    if (length > t.maxBytes - t.bytes) {
        t.tooLarge = true;
        return 0;
    }
    if (t.isDownload) {
        if (!t.file.write(data, length)) {
            t.fileFailed = true;
            return 0;
        }
    } else {
        t.body.append(data, length);
    }
    t.bytes += length;
    return length;
}

long clampMs(std::chrono::milliseconds value) {
    return value.count() > 0 ? static_cast<long>(value.count()) : 1L;
}

// Sets up one transfer; returns an error message when curl refuses an option.
std::string configure(HttpTransfer& t, const std::string& url, const HttpOptions& options) {
    CURL* easy = t.easy.get();
    t.maxBytes = options.maxBytes;
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl().easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects > 0 ? options.maxRedirects : 0));
    set(CURLOPT_CONNECTTIMEOUT_MS, clampMs(options.connectTimeout));
    set(CURLOPT_TIMEOUT_MS, clampMs(options.totalTimeout));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    set(CURLOPT_WRITEFUNCTION, &onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.errorBuffer);
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    // Signals cannot reach a game's threads safely; time-outs are kept by curl's own resolver thread instead.
    set(CURLOPT_NOSIGNAL, 1L);
    // A proxy could not reach this machine's own servers anyway.
    set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    set(CURLOPT_USERAGENT, "Wraithfall");
    if (rc != CURLE_OK) return curl().easy_strerror(rc);
    return {};
}

HttpError classify(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpError::none;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::timedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpError::tooLarge;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpError::badScheme;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpError::cannotConnect;
        default:
            return HttpError::other;
    }
}

// Turns an ended transfer into its result and, for a download, puts the file in place or removes it.
HttpResult finish(HttpTransfer& t) {
    HttpResult r;
    r.bytes = t.bytes;
    if (!t.startError.empty()) {
        r.error = t.startErrorKind;
        r.message = t.startError;
        return r;
    }
    long status = 0;
    curl().easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);

    if (t.tooLarge) {
        r.error = HttpError::tooLarge;
        r.message = "answer larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (t.fileFailed) {
        r.error = HttpError::file;
        r.message = "cannot write " + t.destination.string() + ": " + std::strerror(t.file.error());
    } else if (t.code != CURLE_OK) {
        r.error = classify(t.code);
        r.message = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl().easy_strerror(t.code);
    }

    if (t.isDownload) {
        if (r.success()) {
            if (std::string error = t.file.commit(t.destination); !error.empty()) {
                r.error = HttpError::file;
                r.message = std::move(error);
            }
        } else {
            t.file.discard();
        }
    } else if (r.transportOk()) {
        r.body = std::move(t.body);
    }
    return r;
}

std::unique_ptr<HttpTransfer> makeTransfer(const std::string& url, const HttpOptions& options) {
    auto t = std::make_unique<HttpTransfer>();
    if (curlApi() == nullptr) {
        t->startError = curlUnavailable();
        return t;
    }
    t->easy.reset(curl().easy_init());
    if (!t->easy) {
        t->startError = "cannot create a transfer";
        return t;
    }
    if (url.empty()) {
        t->startError = "empty address";
        return t;
    }
    t->startError = configure(*t, url, options);
    return t;
}

}  // namespace

// libcurl, and the TLS library under it, are opened with the first request: a session that never asks for
// anything (no network) saves the memory and the start-up time they take.
HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    for (auto& [id, transfer] : active_)
        curl().multi_remove_handle(multi_.get(), transfer->easy.get());
}

HttpRequestId HttpClient::get(const std::string& url, const HttpOptions& options, HttpCallback callback) {
    auto t = makeTransfer(url, options);
    t->callback = std::move(callback);
    return start(std::move(t));
}

HttpRequestId HttpClient::download(const std::string& url, const std::filesystem::path& destination,
                                   const HttpOptions& options, HttpCallback callback) {
    auto t = makeTransfer(url, options);
    t->callback = std::move(callback);
    t->isDownload = true;
    t->destination = destination;
    if (t->startError.empty()) {
        t->startError = t->file.create(destination);
        if (!t->startError.empty()) t->startErrorKind = HttpError::file;
    }
    return start(std::move(t));
}

HttpRequestId HttpClient::start(std::unique_ptr<Transfer> t) {
    t->id = nextId_++;
    const HttpRequestId id = t->id;
    if (t->startError.empty() && !multi_) {
        multi_.reset(curl().multi_init());
        if (!multi_) t->startError = "cannot start transfers";
    }
    if (t->startError.empty()) {
        const CURLMcode rc = curl().multi_add_handle(multi_.get(), t->easy.get());
        if (rc == CURLM_OK) {
            active_.emplace(id, std::move(t));
            return id;
        }
        t->startError = curl().multi_strerror(rc);
    }
    ready_.push_back(std::move(t));
    return id;
}

bool HttpClient::cancel(HttpRequestId id) {
    if (auto it = active_.find(id); it != active_.end()) {
        curl().multi_remove_handle(multi_.get(), it->second->easy.get());
        active_.erase(it);
        return true;
    }
    for (auto* queue : {&ready_, &delivering_}) {
        for (auto it = queue->begin(); it != queue->end(); ++it) {
            if ((*it)->id == id) {
                queue->erase(it);
                return true;
            }
        }
    }
    return false;
}

std::size_t HttpClient::pending() const {
    return active_.size() + ready_.size() + delivering_.size();
}

void HttpClient::poll() {
    if (polling_) return;
    struct PollingFlag {
        bool& flag;
        explicit PollingFlag(bool& f) : flag(f) { flag = true; }
        ~PollingFlag() { flag = false; }
    } polling(polling_);

    int running = 0, left = 0;
    if (multi_) curl().multi_perform(multi_.get(), &running);
    while (CURLMsg* message = multi_ ? curl().multi_info_read(multi_.get(), &left) : nullptr) {
        if (message->msg != CURLMSG_DONE) continue;
        void* raw = nullptr;
        curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        auto* t = static_cast<Transfer*>(raw);
        t->code = message->data.result;
        curl().multi_remove_handle(multi_.get(), message->easy_handle);
        auto it = active_.find(t->id);
        ready_.push_back(std::move(it->second));
        active_.erase(it);
    }

    // Only what had ended before this poll is reported now: a callback that keeps starting requests that fail
    // at once must not keep this frame from ending.
    for (auto& t : ready_)
        delivering_.push_back(std::move(t));
    ready_.clear();
    while (!delivering_.empty()) {
        std::unique_ptr<Transfer> t = std::move(delivering_.front());
        delivering_.pop_front();
        deliver(std::move(t));
    }
}

void HttpClient::deliver(std::unique_ptr<Transfer> t) {
    const HttpResult result = finish(*t);
    HttpCallback callback = std::move(t->callback);
    t.reset();
    if (callback) callback(result);
}

void HttpClient::waitForActivity(std::chrono::milliseconds maxWait) {
    if (!ready_.empty() || active_.empty()) return;
    curl().multi_poll(multi_.get(), nullptr, 0, static_cast<int>(clampMs(maxWait)), nullptr);
}

HttpResult getBlocking(const std::string& url, std::chrono::milliseconds timeout, std::size_t maxBytes) {
    HttpOptions options;
    options.connectTimeout = timeout;
    options.totalTimeout = timeout;
    options.maxBytes = maxBytes;
    auto t = makeTransfer(url, options);
    if (t->startError.empty()) t->code = curl().easy_perform(t->easy.get());
    return finish(*t);
}

}  // namespace engine
