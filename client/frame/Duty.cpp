/*
 * Builds a duty's timer, named for the duty and set to its interval, each timeout calling the
 * subclass's tick().
 */
#include "client/frame/Duty.h"

Duty::Duty(const char *timer_name, int interval_ms, QObject *parent) : QObject(parent), timer_(this) {
    timer_.setObjectName(timer_name);
    timer_.setInterval(interval_ms);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}
