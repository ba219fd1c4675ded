#pragma once

#include "client/database/Database.h"
#include "platform/WorkerThread.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// What a piece of database work gave back: its value, or the text of the error
// that ended it (a column that is not a number, for one).
template <typename T> class Outcome {
public:
    static Outcome of(T value) { return Outcome(std::move(value), QString()); }
    static Outcome error(const QString &text) { return Outcome(std::nullopt, text); }

    bool ok() const { return value_.has_value(); }
    const T &value() const { return *value_; }
    const T *operator->() const { return &*value_; }
    const QString &error_text() const { return error_; }

private:
    Outcome(std::optional<T> value, QString error) : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    QString error_;
};

// The thread that runs the client's database work, so that the window's thread
// never waits on the database server. Work runs in the order it is asked for,
// on a Database of the worker's own; it sees only the values copied into it and
// returns plain values. Its outcome is handed back to the window's thread.
//
// An error raised by the work is shown there by the error display given at
// construction, once, before the outcome reaches its receiver.
//
// Destroying the worker drops the work still queued and waits for the running
// piece at most as long as the database time-outs allow.
class DatabaseWorker : public platform::WorkerThread {
    Q_OBJECT

public:
    using ErrorDisplay = std::function<void(const QString &)>;

    DatabaseWorker(DatabaseSettings settings, ErrorDisplay show_error, QObject *parent = nullptr);
    ~DatabaseWorker() override;

    // Runs work(Database &) on the worker thread, then done(Outcome<R>) on the
    // window's thread, where R is what work returns (std::monostate for
    // nothing). done is not called once receiver is gone.
    template <typename Work, typename Done> void run(QObject *receiver, Work work, Done done);

private:
    ErrorDisplay show_error_;
    // Used by the worker thread only; shared with the jobs, so that it lives
    // as long as a statement still running at quitting time.
    std::shared_ptr<Database> db_;
};

template <typename Work, typename Done> void DatabaseWorker::run(QObject *receiver, Work work, Done done) {
    using Raw = std::invoke_result_t<Work &, Database &>;
    using R = std::conditional_t<std::is_void_v<Raw>, std::monostate, Raw>;
    QPointer<QObject> target(receiver);
    enqueue([this, target, db_ptr = db_, work = std::move(work),
             done = std::move(done)](const HandBack &hand_back) mutable {
        Database &db = *db_ptr;
        std::optional<Outcome<R>> outcome;
        try {
            if constexpr (std::is_void_v<Raw>) {
                work(db);
                outcome = Outcome<R>::of(std::monostate{});
            } else {
                outcome = Outcome<R>::of(work(db));
            }
        } catch (const std::exception &error) {
            outcome = Outcome<R>::error(QString::fromUtf8(error.what()));
        } catch (...) {
            outcome = Outcome<R>::error(QString());
        }
        // Runs on the window's thread, where this worker is then still alive.
        hand_back([this, target, done = std::move(done), outcome = std::move(*outcome)]() mutable {
            job_done();
            if (!outcome.ok() && show_error_)
                show_error_(outcome.error_text());
            if (target)
                done(std::move(outcome));
        });
    });
}
