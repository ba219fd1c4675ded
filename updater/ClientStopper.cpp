/*
 * Ends the client's running processes once a second until a scan finds none, then emits none_left.
 * begin records the folder and starts the timer. Each tick runs stop_running_client, which
 * compares every listed process's executable path with the folder's canonical path plus the
 * client's name, and terminates each match.
 */
#include "updater/ClientStopper.h"

#include "platform/ProcessTable.h"

#include <QDir>

ClientStopper::ClientStopper(platform::ProcessTable &processes, QObject *parent)
    : QObject(parent), processes_(processes), timer_(this) {
    timer_.setObjectName("Timer1");
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ClientStopper::tick);
}

void ClientStopper::begin(const QString &app_dir) {
    app_dir_ = app_dir;
    timer_.start();
}

void ClientStopper::tick() {
    // A scan that ended any process keeps the timer running, so the next scan confirms it is gone.
    if (stop_running_client(app_dir_) > 0)
        return;
    timer_.stop();
    emit none_left();
}

int ClientStopper::stop_running_client(const QString &app_dir) {
    // The system names a process's executable by its real path.
    const QString folder = QDir(app_dir).canonicalPath();
    if (folder.isEmpty())
        return 0;
    const QString client = folder + '/' + client_executable_name;
    int stopped = 0;
    for (const platform::ProcessInfo &process : processes_.processes())
        if (process.executable_path == client && processes_.terminate(process.pid))
            ++stopped;
    return stopped;
}
