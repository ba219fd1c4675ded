#pragma once

#include <QObject>
#include <QTimer>

// A periodic duty of the client: it owns its timer, which carries the duty's
// name as its objectName, and does its work in tick().
class Duty : public QObject {
    Q_OBJECT

public:
    Duty(const char *timer_name, int interval_ms, QObject *parent = nullptr);

    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    bool is_running() const { return timer_.isActive(); }
    int interval() const { return timer_.interval(); }

    // One beat of the duty; the timer calls it, tests call it directly.
    virtual void tick() = 0;

private:
    QTimer timer_;
};
