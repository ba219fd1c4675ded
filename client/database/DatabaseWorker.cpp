#include "client/database/DatabaseWorker.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// What the worker thread shares with the window's thread. It outlives the
// worker object when a statement is still running at quitting time.
struct DatabaseWorker::Shared {
    explicit Shared(DatabaseSettings s) : settings(s), db(s) {}

    const DatabaseSettings settings;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    bool stopping = false;
    bool running = false;  // a job is being run
    int handed_back = 0;   // jobs handed back since the worker began
    DatabaseWorker *owner; // null once the worker object is gone
    Database db;           // used by the worker thread only
};

DatabaseWorker::DatabaseWorker(DatabaseSettings settings, ErrorDisplay show_error, QObject *parent)
    : QObject(parent), show_error_(std::move(show_error)), shared_(std::make_shared<Shared>(settings)) {
    shared_->owner = this;
    std::thread([shared = shared_] { serve(shared); }).detach();
}

DatabaseWorker::~DatabaseWorker() {
    std::unique_lock lock(shared_->mutex);
    shared_->queue.clear();
    shared_->stopping = true;
    shared_->owner = nullptr;
    shared_->changed.notify_all();
    // A statement never runs longer than the client library's time-outs allow;
    // beyond that the thread is left to end with the process.
    const DatabaseSettings &t = shared_->settings;
    shared_->changed.wait_for(lock, std::chrono::seconds(t.connect + t.read + t.write),
                              [this] { return !shared_->running; });
}

void DatabaseWorker::enqueue(Job job) {
    ++pending_;
    std::lock_guard lock(shared_->mutex);
    shared_->queue.push_back(std::move(job));
    shared_->changed.notify_all();
}

void DatabaseWorker::job_done() {
    --pending_;
    ++applied_;
}

int DatabaseWorker::pending() const {
    return pending_;
}

void DatabaseWorker::wait_until_idle() {
    while (pending_ > 0) {
        {
            // Until a job has been handed back and not yet applied here.
            std::unique_lock lock(shared_->mutex);
            shared_->changed.wait(lock, [this] { return shared_->handed_back != applied_; });
        }
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void DatabaseWorker::serve(const std::shared_ptr<Shared> &shared) {
    const auto hand_back = [&shared](std::function<void()> apply) {
        std::lock_guard lock(shared->mutex);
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
        auto job = std::move(shared->queue.front());
        shared->queue.pop_front();
        shared->running = true;
        lock.unlock();
        job(shared->db, hand_back);
        lock.lock();
        shared->running = false;
        shared->changed.notify_all();
    }
}
