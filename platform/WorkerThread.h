#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

// A thread of its own that runs jobs in the order they are asked for, each
// handing its result back to the window's thread, where it is applied unless
// the worker is gone. The base of the client's workers (database, commands).
//
// Destroying the worker drops the jobs still queued and waits for the running
// one at most as long as given; beyond that the thread is left to end with the
// process, with what it shares.
class WorkerThread : public QObject {
    Q_OBJECT

public:
    // Jobs asked for and not yet handed back.
    int pending() const { return pending_; }
    // Blocks until everything asked for has run and been handed back; for
    // tests, benchmarks and quitting.
    void wait_until_idle();

protected:
    // Hands a function to the window's thread, where it runs unless the worker is gone.
    using HandBack = std::function<void(std::function<void()>)>;
    using Job = std::function<void(const HandBack &)>;

    WorkerThread(std::chrono::seconds longest_wait_at_exit, QObject *parent);
    ~WorkerThread() override;

    void enqueue(Job job);
    // The end of one job, on the window's thread: called by what a job hands back.
    void job_done();

private:
    struct Shared;
    static void serve(const std::shared_ptr<Shared> &shared);

    std::chrono::seconds longest_wait_at_exit_;
    std::shared_ptr<Shared> shared_;
    int pending_ = 0;
    int applied_ = 0; // jobs handed back and applied here
};

} // namespace platform
