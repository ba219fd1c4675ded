#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real HTTP server on 127.0.0.1 (Python's http.server) serving the files of
// a temporary folder, for as long as the object lives.
class LoopbackHttpServer {
public:
    // Starts the server and waits, a bounded while, until it answers.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    bool running() const { return port_ != 0; }
    // "127.0.0.1:<port>", the host part of the server's URLs.
    QString host() const;
    // Serves content under path (e.g. "kiolan/update.txt"); nothing removes it.
    void publish(const QString &path, const QByteArray &content);
    void withdraw(const QString &path);

private:
    bool wait_for_port();
    bool answers() const;

    QTemporaryDir root_;
    QProcess process_;
    quint16 port_ = 0;
};
