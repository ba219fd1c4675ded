/*
 * Hands closures to a parentless runner object moved onto thread_, whose event loop runs them one
 * at a time in queue order, then queues each done back to this object's thread.
 */
#include "updater/BackgroundWork.h"

BackgroundWork::BackgroundWork(QObject *parent) : QObject(parent), runner_(new QObject) {
    runner_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_.start();
}

BackgroundWork::~BackgroundWork() {
    thread_.quit();
    thread_.wait();
}

void BackgroundWork::run(std::function<void()> work, std::function<void()> done) {
    // Changed only on this object's thread, here and in the queued completion below.
    ++pending_;
    QMetaObject::invokeMethod(
        runner_,
        [this, work = std::move(work), done = std::move(done)]() mutable {
            work();
            QMetaObject::invokeMethod(
                this,
                [this, done = std::move(done)] {
                    --pending_;
                    done();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
