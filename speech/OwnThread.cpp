#include "speech/OwnThread.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>

namespace speech {

OwnThread::OwnThread(std::unique_ptr<ThreadWorker> worker, const QString &name)
    : thread_(std::make_unique<QThread>()), worker_(std::move(worker)) {
    thread_->setObjectName(name);
    worker_->moveToThread(thread_.get());
    // Emitted in the new thread: the worker begins there.
    QObject::connect(thread_.get(), &QThread::started, worker_.get(), &ThreadWorker::begin,
                     Qt::DirectConnection);
}

void OwnThread::start() {
    thread_->start();
}

OwnThread::~OwnThread() {
    if (!thread_->isRunning())
        return;
    ThreadWorker *worker = worker_.get();
    post([worker] {
        worker->end();
        QThread::currentThread()->quit();
    });
    if (thread_->wait(QDeadlineTimer(end_deadline)))
        return;
    // Destroying a running thread ends the program: both are left as they
    // are, and the thread ends with the process.
    std::fprintf(stderr, "kiolan: %s did not end: left to the end of the program\n",
                 qPrintable(thread_->objectName()));
    (void)thread_.release();
    (void)worker_.release();
}

} // namespace speech
