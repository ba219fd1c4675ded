#include "platform/WorkerThread.h"

#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

// What the thread shares with the window's thread; it outlives the worker
// object while a job is still running at quitting time.
struct WorkerThread::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool stopping = false;
    bool running = false;          // a job is being run
    int handed_back = 0;           // jobs handed back since the worker began
    WorkerThread *owner = nullptr; // null once the worker object is gone
};

WorkerThread::WorkerThread(std::chrono::seconds longest_wait_at_exit, QObject *parent)
    : QObject(parent), longest_wait_at_exit_(longest_wait_at_exit), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    std::thread([shared = shared_] { serve(shared); }).detach();
}

WorkerThread::~WorkerThread() {
    std::unique_lock lock(shared_->mutex);
    shared_->queue.clear();
    shared_->stopping = true;
    shared_->owner = nullptr;
    shared_->changed.notify_all();
    shared_->changed.wait_for(lock, longest_wait_at_exit_, [this] { return !shared_->running; });
}

void WorkerThread::enqueue(Job job) {
    ++pending_;
    const std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(job));
    shared_->changed.notify_all();
}

void WorkerThread::job_done() {
    --pending_;
    ++applied_;
}

void WorkerThread::wait_until_idle() {
    while (pending_ > 0) {
        {
            // Until a job has been handed back and not yet applied here.
            std::unique_lock lock(shared_->mutex);
            shared_->changed.wait(lock, [this] { return shared_->handed_back != applied_; });
        }
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void WorkerThread::serve(const std::shared_ptr<Shared> &shared) {
    const auto hand_back = [&shared](std::function<void()> apply) {
        const std::lock_guard lock(shared->mutex);
        if (shared->owner)
            QMetaObject::invokeMethod(shared->owner, std::move(apply), Qt::QueuedConnection);
        ++shared->handed_back;
        shared->changed.notify_all();
    };
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->changed.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
        if (shared->stopping)
            return;
        Job job = std::move(shared->queue.front());
        shared->queue.pop_front();
        shared->running = true;
        lock.unlock();
        job(hand_back);
        lock.lock();
        shared->running = false;
        shared->changed.notify_all();
    }
}

} // namespace platform
