#pragma once

#include <QString>

namespace platform {

enum class DownloadResult {
    saved,
    failed,
    // The answer announced or sent more than the limit: the transfer stopped there.
    too_large,
};

// Downloads a URL into a local file, blocking until it is done.
class Downloader {
public:
    virtual ~Downloader() = default;
    // saved when the whole body was saved. An HTTP status of 400 or more, a
    // server that does not answer within timeout_seconds, a body of more than
    // max_bytes, or a file that cannot be written is a failed download, and
    // leaves no file behind. An endless answer stops at max_bytes.
    virtual DownloadResult download(const QString &url, const QString &file, int timeout_seconds,
                                    qint64 max_bytes) = 0;
};

class CurlDownloader : public Downloader {
public:
    DownloadResult download(const QString &url, const QString &file, int timeout_seconds,
                            qint64 max_bytes) override;
};

} // namespace platform
