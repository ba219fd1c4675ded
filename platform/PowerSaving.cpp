/*
 * Keeps two wanted flags and, after each change, switches X11 DPMS on or off through xset as a
 * single switch that is on while either flag is set.
 */
#include "platform/PowerSaving.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {

void X11PowerSaving::set_low_power_active(bool active) {
    low_power_ = active;
    apply();
}

void X11PowerSaving::set_power_off_active(bool active) {
    power_off_ = active;
    apply();
}

void X11PowerSaving::apply() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    const QString xset = QStandardPaths::findExecutable("xset");
    if (xset.isEmpty())
        return;
    const bool on = low_power_ || power_off_;
    // QProcess::execute blocks until xset has exited.
    QProcess::execute(xset, {on ? "+dpms" : "-dpms"});
}

} // namespace platform
