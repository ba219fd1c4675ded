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
    void set_interval(int interval_ms) { timer_.setInterval(interval_ms); }

    // One beat of the duty; the timer calls it, tests call it directly.
    virtual void tick() = 0;

protected:
    // Beats not early by the few per cent a coarse timer allows.
    void keep_precise_time() { timer_.setTimerType(Qt::PreciseTimer); }

private:
    QTimer timer_;
};
