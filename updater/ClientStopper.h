#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {
class ProcessTable;
}

// Stops the client being updated: once a second (its timer, Timer1) it ends
// every process running the client's executable, until a scan finds none.
// Only the client of the folder being updated is ended: another folder's or
// another user's program of the same name is none of the update's business.
class ClientStopper : public QObject {
    Q_OBJECT

public:
    static constexpr const char *client_executable_name = "kiolan";

    explicit ClientStopper(platform::ProcessTable &processes, QObject *parent = nullptr);

    // Scans for the client in app_dir every second from now on.
    void begin(const QString &app_dir);
    bool is_running() const { return timer_.isActive(); }
    // One scan; the timer calls it, tests call it directly. When it ended no
    // process the timer stops and none_left follows.
    void tick();
    // Ends every running process of the client in app_dir; how many it ended.
    int stop_running_client(const QString &app_dir);

signals:
    void none_left();

private:
    platform::ProcessTable &processes_;
    QTimer timer_;
    QString app_dir_;
};
