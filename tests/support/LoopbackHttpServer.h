#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A real HTTP server on 127.0.0.1, for as long as the object lives: Python's
// http.server serving the files of a temporary folder, or a server whose every
// answer is endless (a body that never ends, with no length announced), which
// says how much it sent once the client hung up.
class LoopbackHttpServer {
public:
    enum class Answers { files, endless };

    // Starts the server and waits, a bounded while, until it answers.
    explicit LoopbackHttpServer(Answers answers = Answers::files);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    bool running() const { return port_ != 0; }
    // "127.0.0.1:<port>", the host part of the server's URLs.
    QString host() const;
    QString url(const QString &path) const { return "http://" + host() + "/" + path; }
    // Serves content under path (e.g. "kiolan/update.txt"); nothing removes it.
    void publish(const QString &path, const QByteArray &content);
    void withdraw(const QString &path);
    // The folder served (files mode).
    QString root() const { return root_.path(); }
    // How many times path was asked for so far (files mode), as the server logs it.
    int requests_for(const QString &path) const;

    // Endless mode: the bytes of body the server sent on its last connection,
    // once the client has hung up; nothing when it did not say within a bounded wait.
    std::optional<qint64> bytes_sent_before_hang_up();

private:
    bool wait_for_port();
    bool answers() const;

    QTemporaryDir root_;
    // The server's log of requests, outside the folder it serves.
    QTemporaryDir log_folder_;
    QProcess process_;
    QByteArray output_;
    quint16 port_ = 0;
};
