#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A D-Bus session bus of the test's own, on which the accessibility bus is
// started by activation, and what reads the accessible tree of a program
// through it (tests/end_to_end/helpers/atspi_tree.py).
class AccessibilityBus {
public:
    // Whether dbus-daemon, at-spi2-core and python3-pyatspi are installed.
    static bool installed();

    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    const QString &address() const { return address_; }
    // env with this bus, and Qt's accessibility on for the programs started with it.
    QProcessEnvironment accessible(QProcessEnvironment env) const;

    // The focusable controls of program's shown windows, "role<TAB>name", and
    // whether each had both (status 0), on the display of env.
    struct Tree {
        QStringList controls;
        int status = -1;
    };
    Tree tree(const QString &program, const QProcessEnvironment &env) const;
    // The control that has the keyboard focus as program tells assistive
    // technologies, "role<TAB>name"; empty when none has it.
    QString focused(const QString &program, const QProcessEnvironment &env) const;

private:
    QProcess daemon_;
    QString address_;
};
