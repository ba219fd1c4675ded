/*
 * Starts a private Xvfb that picks its own free display number and writes it to standard output.
 * With access control, it makes a random cookie and writes it to two xauth files: server.auth for
 * the server and client.auth for the clients. Programs run with environment() get DISPLAY, and
 * XAUTHORITY when there is a cookie, pointing at this server. windows() lists the window tree with
 * xwininfo, and wait_for_window polls that list. The destructor kills the server.
 */
#include "tests/support/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

// True only when xauth finishes within 5 s, exits normally and returns 0.
bool run_xauth(const QStringList &arguments) {
    QProcess xauth;
    xauth.start("xauth", arguments);
    return xauth.waitForFinished(5000) && xauth.exitStatus() == QProcess::NormalExit && xauth.exitCode() == 0;
}

} // namespace

VirtualDisplay::VirtualDisplay(const QStringList &screens, bool access_control) {
    QStringList arguments{"-displayfd", "1", "-nolisten", "tcp"};
    if (access_control) {
        // Two 64-bit random values, each in hex padded with leading zeros to 16 digits (0x1f
        // becomes "000000000000001f"), make a 32-digit cookie.
        cookie_ = QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0') +
                  QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
        // The server takes every cookie of its file, whatever display the entry names.
        if (!run_xauth(
                {"-f", folder_.filePath("server.auth"), "add", ":0", ".", QString::fromLatin1(cookie_)}))
            return;
        arguments << "-auth" << folder_.filePath("server.auth");
    }
    server_.start("Xvfb", arguments + screens);
    const QDeadlineTimer deadline(10000);
    // Reads until a whole line is buffered or 10 s have passed; waitForReadyRead also returns
    // false when the server exits.
    while (!server_.canReadLine() && server_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
        ;
    // No line leaves number_ empty and ready() false.
    number_ = QString::fromLatin1(server_.readLine()).trimmed();
    // The client entry needs the display's name, such as ":5", which is known only now.
    if (access_control && !number_.isEmpty() &&
        !run_xauth({"-f", folder_.filePath("client.auth"), "add", name(), ".", QString::fromLatin1(cookie_)}))
        number_.clear();
}

VirtualDisplay::~VirtualDisplay() {
    // The server is killed and then waited for, so that no Xvfb outlives the object.
    server_.kill();
    server_.waitForFinished();
}

QString VirtualDisplay::windows(int screen) const {
    QProcess xwininfo;
    QProcessEnvironment env = environment();
    // Screen 1 of display ":5" is addressed as ":5.1".
    env.insert("DISPLAY", name() + "." + QString::number(screen));
    env.insert("LC_ALL", "C.UTF-8"); // titles in UTF-8 whatever the caller's locale
    xwininfo.setProcessEnvironment(env);
    xwininfo.start("xwininfo", {"-root", "-tree"});
    xwininfo.waitForFinished(5000);
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

bool VirtualDisplay::wait_for_window(const QString &title, const QString &geometry, int milliseconds,
                                     bool present, int screen) const {
    // The title in quotes, then the geometry with whitespace on both sides; '.' does not cross a
    // line break, so both must sit on the same xwininfo line.
    const QRegularExpression line("\"" + QRegularExpression::escape(title) + "\".*\\s" +
                                  QRegularExpression::escape(geometry) + "\\s");
    const QDeadlineTimer deadline(milliseconds);
    // With present false, this returns true at the first listing that has no matching window.
    while (!deadline.hasExpired()) {
        if (line.match(windows(screen)).hasMatch() == present)
            return true;
        QThread::msleep(100);
    }
    return false;
}

QByteArray VirtualDisplay::run(const QString &program, const QStringList &arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    // Reads whatever output there is after at most 5 s.
    tool.waitForFinished(5000);
    return tool.readAllStandardOutput();
}

QProcessEnvironment VirtualDisplay::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", name());
    // QT_QPA_PLATFORM is removed so that Qt programs started here use the display rather than a
    // platform that the caller's environment names.
    env.remove("QT_QPA_PLATFORM");
    if (!cookie_.isEmpty())
        env.insert("XAUTHORITY", folder_.filePath("client.auth"));
    return env;
}
