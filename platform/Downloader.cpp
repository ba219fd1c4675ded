/*
 * Downloads one http or https URL into a file through libcurl, counting the bytes written against
 * a limit. download and the write callback share a Target. The callback sets too_large and stops
 * the transfer when a chunk would pass max_bytes. Afterwards download reads that flag to tell a
 * size refusal from any other failure, and removes the partial file in both cases.
 */
#include "platform/Downloader.h"

#include <QFile>

#include <curl/curl.h>

#include <memory>

namespace platform {

namespace {

struct CurlFree {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

struct Target {
    QFile &file;
    qint64 max_bytes;
    qint64 written = 0;
    bool too_large = false;
};

// Returning less than was given makes curl abort the transfer.
size_t write_to_file(char *data, size_t size, size_t count, void *context) {
    auto &target = *static_cast<Target *>(context);
    const auto length = static_cast<qint64>(size * count);
    // Compared against the room left rather than summing, so nothing overflows; with a limit of 0
    // every non-empty chunk is refused.
    if (length > target.max_bytes - target.written) {
        target.too_large = true;
        return 0;
    }
    const qint64 written = target.file.write(data, length);
    // A short write returns less than curl gave, which curl also treats as an error.
    if (written < 0)
        return 0;
    target.written += written;
    return static_cast<size_t>(written);
}

} // namespace

DownloadResult CurlDownloader::download(const QString &url, const QString &file, int timeout_seconds,
                                        qint64 max_bytes) {
    // Set up once per process, on the first call; a failed setup fails every later call too.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK)
        return DownloadResult::failed;
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    QFile out(file);
    if (!curl || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return DownloadResult::failed;
    // A limit of 0 or less becomes 0, so any body at all ends as too_large.
    Target target{out, max_bytes > 0 ? max_bytes : 0};
    const QByteArray address = url.toUtf8();
    // Zero or negative seconds becomes one second; the same value bounds both connecting and the
    // whole transfer.
    const long timeout = timeout_seconds > 0 ? timeout_seconds : 1;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_to_file);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &target);
    // An announced length over the limit is refused before the body comes.
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(target.max_bytes));
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout);
    // Without this, libcurl may use signals for its timeouts, which a threaded program cannot rely
    // on.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // Redirects are followed, but only to http or https, as for the first request.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const CURLcode code = curl_easy_perform(curl.get());
    out.close();
    if (code == CURLE_OK)
        return DownloadResult::saved;
    // Every failure, including a body cut at the limit, leaves no file behind.
    out.remove();
    return target.too_large || code == CURLE_FILESIZE_EXCEEDED ? DownloadResult::too_large
                                                               : DownloadResult::failed;
}

} // namespace platform
