#pragma once

#include "client/database/RowAnswer.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// What a look-up gives back: the value it found, none (the database holds no
// such row), or failed (a statement was not sent, refused, or its answer
// lost), with the database's reason when the look-up kept it for the window.
// Callers that treat "none" and "failed" alike still see which it was.
template <typename T> class LookUp {
public:
    static LookUp found(T value) { return LookUp(std::move(value), false); }
    static LookUp none() { return LookUp(std::nullopt, false); }
    static LookUp failed(QString reason = {}) { return LookUp(std::nullopt, true, std::move(reason)); }

    bool is_found() const { return value_.has_value(); }
    bool is_none() const { return !value_ && !failed_; }
    bool is_failed() const { return failed_; }
    // Reading a value that is not there raises std::bad_optional_access.
    const T &value() const { return value_.value(); }
    T value_or(T other) const { return value_.value_or(std::move(other)); }
    // Why a failed look-up failed; empty otherwise, or when it was not kept.
    const QString &failure() const { return failure_; }

private:
    LookUp(std::optional<T> value, bool failed, QString failure = {})
        : value_(std::move(value)), failed_(failed), failure_(std::move(failure)) {}

    std::optional<T> value_;
    bool failed_;
    QString failure_;
};

// The look-up of one row's answer: read gives the value of the row found; a
// failed statement gives failed with the database's reason.
template <typename Read>
auto look_up_row(const RowAnswer &answer, Read read) -> LookUp<std::invoke_result_t<Read, const SqlRow &>> {
    using Value = std::invoke_result_t<Read, const SqlRow &>;
    if (answer)
        return LookUp<Value>::found(read(*answer));
    return answer.failed() ? LookUp<Value>::failed(answer.reason()) : LookUp<Value>::none();
}
