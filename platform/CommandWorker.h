#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// The thread that runs the client's commands (power, the visitor's desktop and
// its helpers) and downloads, so that neither the window's thread nor the
// database's queue ever waits for one. Work runs in the order it is asked for;
// it sees only the values copied into it and its result is handed back to the
// window's thread.
//
// Destroying the worker drops the work still queued and waits a few seconds
// for the running piece; beyond that the thread is left to end with the process.
class CommandWorker : public QObject {
    Q_OBJECT

public:
    explicit CommandWorker(QObject *parent = nullptr);
    ~CommandWorker() override;

    // Runs work() on the worker thread, then done(R) on the window's thread,
    // where R is what work returns (std::monostate for nothing). done is not
    // called once receiver is gone.
    template <typename Work, typename Done> void run(QObject *receiver, Work work, Done done);

    // Work asked for and not yet handed back.
    int pending() const { return pending_; }
    // Blocks until everything asked for has run and been handed back; for
    // tests and quitting.
    void wait_until_idle();

private:
    struct Shared;
    using HandBack = std::function<void(std::function<void()>)>;
    using Job = std::function<void(const HandBack &)>;
    static void serve(const std::shared_ptr<Shared> &shared);
    void enqueue(Job job);
    void job_done();

    std::shared_ptr<Shared> shared_;
    int pending_ = 0;
    int applied_ = 0;
};

template <typename Work, typename Done> void CommandWorker::run(QObject *receiver, Work work, Done done) {
    using Raw = std::invoke_result_t<Work &>;
    using R = std::conditional_t<std::is_void_v<Raw>, std::monostate, Raw>;
    QPointer<QObject> target(receiver);
    enqueue(
        [this, target, work = std::move(work), done = std::move(done)](const HandBack &hand_back) mutable {
            R result{};
            if constexpr (std::is_void_v<Raw>)
                work();
            else
                result = work();
            hand_back([this, target, done = std::move(done), result = std::move(result)]() mutable {
                job_done();
                if (target)
                    done(std::move(result));
            });
        });
}

} // namespace platform
