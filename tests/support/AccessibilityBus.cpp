/*
 * Starts a private D-Bus session daemon and runs the atspi_tree.py helper against it, so a test
 * can read what a program exposes to assistive technologies. installed() checks the prerequisites.
 * The constructor starts the daemon and keeps the address it prints. tree() and focused() each run
 * the script once, with an environment from accessible() that points Qt's accessibility at that
 * bus. If the daemon prints nothing within 10 s, address_ stays empty, and so does the
 * DBUS_SESSION_BUS_ADDRESS given to programs.
 */
#include "tests/support/AccessibilityBus.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr const char *tree_script = KIOLAN_SOURCE_DIR "/tests/end_to_end/helpers/atspi_tree.py";
// Debian's own Python, which python3-pyatspi installs into, whatever else is first on the path.
constexpr const char *python = "/usr/bin/python3";

} // namespace

bool AccessibilityBus::installed() {
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        !QFileInfo::exists("/usr/libexec/at-spi-bus-launcher"))
        return false;
    QProcess check;
    // The import fails with a nonzero exit when pyatspi is missing, which is how the module's
    // absence is detected.
    check.start(python, {"-c", "import pyatspi"});
    return check.waitForFinished(10000) && check.exitStatus() == QProcess::NormalExit &&
           check.exitCode() == 0;
}

AccessibilityBus::AccessibilityBus() {
    // --print-address=1 writes the bus address to standard output, and --nofork keeps the daemon
    // as this child, so kill() in the destructor ends it.
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000))
        address_ = QString::fromLatin1(daemon_.readLine()).trimmed();
}

AccessibilityBus::~AccessibilityBus() {
    daemon_.kill();
    // Waiting reaps the killed daemon before the object goes.
    daemon_.waitForFinished();
}

QProcessEnvironment AccessibilityBus::accessible(QProcessEnvironment env) const {
    env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    env.insert("QT_ACCESSIBILITY", "1");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // insert replaces any value the caller's environment already carried for these keys.
    env.insert("NO_AT_BRIDGE", "0");
    return env;
}

AccessibilityBus::Tree AccessibilityBus::tree(const QString &program, const QProcessEnvironment &env) const {
    QProcess script;
    script.setProcessEnvironment(accessible(env));
    script.start(python, {tree_script, program});
    Tree found;
    // A script still running after 60 s leaves status at -1 and no controls.
    if (!script.waitForFinished(60000))
        return found;
    found.status = script.exitCode();
    // SkipEmptyParts drops the empty entry after the output's final newline.
    found.controls = QString::fromUtf8(script.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return found;
}

QString AccessibilityBus::focused(const QString &program, const QProcessEnvironment &env) const {
    QProcess script;
    script.setProcessEnvironment(accessible(env));
    script.start(python, {tree_script, "--focused", program});
    // A timeout or a failing script reads the same as no focused control.
    if (!script.waitForFinished(60000) || script.exitCode() != 0)
        return QString();
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}
