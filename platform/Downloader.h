#pragma once

#include <QString>

namespace platform {

// Downloads a URL into a local file, blocking until it is done.
class Downloader {
public:
    virtual ~Downloader() = default;
    // true when the whole body was saved. An HTTP status of 400 or more, a
    // server that does not answer within timeout_seconds, or a file that cannot
    // be written is a failed download, and leaves no file behind.
    virtual bool download(const QString &url, const QString &file, int timeout_seconds) = 0;
};

class CurlDownloader : public Downloader {
public:
    bool download(const QString &url, const QString &file, int timeout_seconds) override;
};

} // namespace platform
