#include "platform/Downloader.h"

#include <QFile>

#include <curl/curl.h>

#include <memory>

namespace platform {

namespace {

struct CurlFree {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};

size_t write_to_file(char *data, size_t size, size_t count, void *file) {
    const qint64 written = static_cast<QFile *>(file)->write(data, static_cast<qint64>(size * count));
    return written < 0 ? 0 : static_cast<size_t>(written);
}

} // namespace

bool CurlDownloader::download(const QString &url, const QString &file, int timeout_seconds) {
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK)
        return false;
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    QFile out(file);
    if (!curl || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray address = url.toUtf8();
    const long timeout = timeout_seconds > 0 ? timeout_seconds : 1;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_to_file);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeout);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    const bool ok = curl_easy_perform(curl.get()) == CURLE_OK;
    out.close();
    if (!ok)
        out.remove();
    return ok;
}

} // namespace platform
