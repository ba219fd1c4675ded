#include "platform/CommandWorker.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// A helper that has not ended by then is left to end with the process.
constexpr std::chrono::seconds longest_wait_at_exit(10);

} // namespace

// What the worker thread shares with the window's thread; it outlives the
// worker object while a command is still running at quitting time.
struct CommandWorker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool stopping = false;
    bool running = false;
    int handed_back = 0;
    CommandWorker *owner = nullptr; // null once the worker object is gone
};

CommandWorker::CommandWorker(QObject *parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    std::thread([shared = shared_] { serve(shared); }).detach();
}

CommandWorker::~CommandWorker() {
    std::unique_lock lock(shared_->mutex);
    shared_->queue.clear();
    shared_->stopping = true;
    shared_->owner = nullptr;
    shared_->changed.notify_all();
    shared_->changed.wait_for(lock, longest_wait_at_exit, [this] { return !shared_->running; });
}

void CommandWorker::enqueue(Job job) {
    ++pending_;
    const std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(job));
    shared_->changed.notify_all();
}

void CommandWorker::job_done() {
    --pending_;
    ++applied_;
}

void CommandWorker::wait_until_idle() {
    while (pending_ > 0) {
        {
            std::unique_lock lock(shared_->mutex);
            shared_->changed.wait(lock, [this] { return shared_->handed_back != applied_; });
        }
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void CommandWorker::serve(const std::shared_ptr<Shared> &shared) {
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
