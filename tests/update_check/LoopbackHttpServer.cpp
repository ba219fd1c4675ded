#include "tests/update_check/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>

namespace {

// Bounds of the wait for the server to come up: 100 tries of at most 100 ms.
constexpr int tries = 100;
constexpr int try_ms = 100;

} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    const QString python = QStandardPaths::findExecutable("python3");
    // Without python3, port_ stays 0 and running() is false.
    if (python.isEmpty())
        return;
    // Only standard output is read, for the port announcement; "-u" keeps it unbuffered, so that
    // line reaches the pipe as soon as it is printed.
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Port 0: the system picks a free port, which the server prints once it listens.
    process_.start(python,
                   {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", root_.path(), "0"});
    // Any failure resets port_ to 0 even when a port had been read, so running() means a server
    // that actually answered.
    if (!process_.waitForStarted() || !wait_for_port())
        port_ = 0;
}

LoopbackHttpServer::~LoopbackHttpServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString LoopbackHttpServer::host() const {
    return QString("127.0.0.1:%1").arg(port_);
}

void LoopbackHttpServer::publish(const QString &path, const QByteArray &content) {
    const QString file = root_.filePath(path);
    // Parent folders of a nested path such as "kiolan/update.txt" are created first; Truncate
    // makes a second publish replace the content whole. A file that cannot be opened is simply not
    // published.
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
}

void LoopbackHttpServer::withdraw(const QString &path) {
    // Removing an absent file does nothing, which lets a caller withdraw before every test.
    QFile::remove(root_.filePath(path));
}

bool LoopbackHttpServer::wait_for_port() {
    // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    static const QRegularExpression serving("port (\\d+)");
    QByteArray output;
    // Output is accumulated because the announcement may arrive over several reads; the loop ends
    // once a port is parsed, or after 100 waits of up to 100 ms.
    for (int i = 0; i < tries && port_ == 0; ++i) {
        if (process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(try_ms);
        output += process_.readAllStandardOutput();
        const auto match = serving.match(QString::fromUtf8(output));
        if (match.hasMatch())
            port_ = match.captured(1).toUShort();
    }
    // Announcing the port can come before connections are accepted, so up to 100 connection
    // attempts follow the parse.
    for (int i = 0; i < tries && port_ != 0; ++i)
        if (answers())
            return true;
    return false;
}

bool LoopbackHttpServer::answers() const {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", port_);
    return socket.waitForConnected(try_ms);
}
