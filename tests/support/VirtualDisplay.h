#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An Xvfb server of the test's own, on a display number it picks itself among
// the free ones and writes to its standard output; by default one 1280 x 1024 screen.
class VirtualDisplay {
public:
    // With access control, only the programs given environment() may connect.
    explicit VirtualDisplay(const QStringList &screens = {"-screen", "0", "1280x1024x24"},
                            bool access_control = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool ready() const { return !number_.isEmpty(); }
    QString name() const { return ":" + number_; }

    // Titles and geometries of the windows of an X screen, as xwininfo lists
    // them (a window manager's frames included, with the windows they hold).
    QString windows(int screen = 0) const;
    // Waits until a window titled title shows (or, with present false, is
    // gone) with the geometry "WxH+X+Y".
    bool wait_for_window(const QString &title, const QString &geometry, int milliseconds, bool present = true,
                         int screen = 0) const;
    // Runs an X tool (xdotool, xev...) on this display; its standard output.
    QByteArray run(const QString &program, const QStringList &arguments) const;
    // The caller's environment with this display, for the programs a test starts on it.
    QProcessEnvironment environment() const;

private:
    // The clients' authority file and its cookie: empty without access control.
    QTemporaryDir folder_;
    QByteArray cookie_;
    QString number_;
    QProcess server_;
};
