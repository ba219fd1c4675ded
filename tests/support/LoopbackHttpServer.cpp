#include "tests/support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>

namespace {

// Bounds of the wait for the server to come up: 100 tries of at most 100 ms.
constexpr int tries = 100;
// Also the connect timeout of each answers() try.
constexpr int try_ms = 100;

// Answers every request with "200 OK" and a body of "x" that goes on until the
// client hangs up, then prints how much of it was sent.
const char *const endless_server = R"(
import socket
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(8)
print("Serving HTTP on 127.0.0.1 port %d" % server.getsockname()[1], flush=True)
block = b"x" * 65536
while True:
    connection, _ = server.accept()
    connection.recv(65536)
    sent = 0
    try:
        connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n[update]\r\n")
        while True:
            connection.sendall(block)
            sent += len(block)
    except OSError:
        pass
    connection.close()
    print("sent %d" % sent, flush=True)
)";

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Answers answers) {
    const QString python = QStandardPaths::findExecutable("python3");
    // Without python3, nothing is started.
    if (python.isEmpty())
        return;
    // -u keeps Python's output unbuffered, so the port line arrives as soon as it is printed.
    process_.setStandardErrorFile(log_folder_.filePath("requests.log"));
    // Port 0: the system picks a free port, which the server prints once it listens.
    if (answers == Answers::files)
        process_.start(python,
                       {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", root_.path(), "0"});
    else
        process_.start(python, {"-u", "-c", endless_server});
    // port_ 0 tells the caller the server is not usable.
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

// path is relative to the served root; missing folders are created and an existing file is
// overwritten.
void LoopbackHttpServer::publish(const QString &path, const QByteArray &content) {
    const QString file = root_.filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
}

void LoopbackHttpServer::withdraw(const QString &path) {
    QFile::remove(root_.filePath(path));
}

int LoopbackHttpServer::requests_for(const QString &path) const {
    // '127.0.0.1 - - [02/Mar/2026 10:00:00] "GET /kiolan/update.txt HTTP/1.1" 200 -'
    QFile log(log_folder_.filePath("requests.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // Counts occurrences of the request line, so any status, 404 included, counts. Only GET
    // requests are counted, and the path is matched exactly as written after the slash.
    return int(log.readAll().count(("\"GET /" + path + " HTTP/").toUtf8()));
}

std::optional<qint64> LoopbackHttpServer::bytes_sent_before_hang_up() {
    static const QRegularExpression sent("sent (\\d+)\n");
    // At most 100 waits of 100 ms, about 10 s, for the report to come.
    for (int i = 0; i < tries; ++i) {
        output_ += process_.readAllStandardOutput();
        QRegularExpressionMatch match;
        // The last report is the last connection's.
        for (auto it = sent.globalMatch(QString::fromUtf8(output_)); it.hasNext();)
            match = it.next();
        if (match.hasMatch()) {
            // Cleared so a later call waits for a new report instead of finding this one again.
            output_.clear();
            return match.captured(1).toLongLong();
        }
        process_.waitForReadyRead(try_ms);
    }
    return std::nullopt;
}

bool LoopbackHttpServer::wait_for_port() {
    // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    static const QRegularExpression serving("port (\\d+)");
    // Stops once the port is found, when the process has exited, or after the tries.
    for (int i = 0; i < tries && port_ == 0; ++i) {
        if (process_.state() == QProcess::NotRunning)
            return false;
        process_.waitForReadyRead(try_ms);
        output_ += process_.readAllStandardOutput();
        // Matched against everything read so far, since the line may arrive in pieces.
        const auto match = serving.match(QString::fromUtf8(output_));
        if (match.hasMatch())
            port_ = match.captured(1).toUShort();
    }
    // Cleared so the banner does not mix with the later sent reports.
    output_.clear();
    // A connection actually accepted proves the socket listens; each failed try costs up to 100
    // ms.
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
