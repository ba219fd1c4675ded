/*
 * Starts a program detached, with no arguments, in the given folder, through QProcess.
 */
#include "platform/ProgramStarter.h"

#include <QProcess>

namespace platform {

bool DetachedProgramStarter::start(const QString &program, const QString &working_folder) {
    return QProcess::startDetached(program, {}, working_folder);
}

} // namespace platform
