#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QThread;

namespace speech {

// What works in a thread of its own (OwnThread): made on the caller's
// thread, then begun, used and ended in its own.
class ThreadWorker : public QObject {
    Q_OBJECT

public:
    // First and last in the worker's thread: what it owns is made and
    // destroyed there, as Qt wants of an object that lives in a thread.
    virtual void begin() {}
    virtual void end() {}
};

// A worker in a thread of its own, reached only through queued calls, so
// that whatever it waits for (a service that never answers) never holds up
// the caller's thread. The end waits for the thread a bounded while; a thread
// still held by a call that never returns is left to the end of the process,
// as no thread can be taken back from such a call.
class OwnThread {
public:
    static constexpr std::chrono::milliseconds end_deadline{2000};

    OwnThread(std::unique_ptr<ThreadWorker> worker, const QString &name);
    ~OwnThread();
    OwnThread(const OwnThread &) = delete;
    OwnThread &operator=(const OwnThread &) = delete;

    // Starts the thread, which begins the worker: connect to its signals first.
    void start();
    ThreadWorker &worker() const { return *worker_; }

    // Runs call in the worker's thread, after what was posted before it.
    template <class Call> void post(Call &&call) const {
        QMetaObject::invokeMethod(worker_.get(), std::forward<Call>(call), Qt::QueuedConnection);
    }

private:
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<ThreadWorker> worker_;
};

} // namespace speech
