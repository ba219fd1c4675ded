#pragma once

#include "platform/WorkerThread.h"

#include <QPointer>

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
// Destroying the worker waits a few seconds for a running command.
class CommandWorker : public WorkerThread {
    Q_OBJECT

public:
    explicit CommandWorker(QObject *parent = nullptr);

    // Runs work() on the worker thread, then done(R) on the window's thread,
    // where R is what work returns (std::monostate for nothing). done is not
    // called once receiver is gone.
    template <typename Work, typename Done> void run(QObject *receiver, Work work, Done done);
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
