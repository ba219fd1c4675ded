#pragma once

#include "client/database/SqlRow.h"

#include <QString>

#include <optional>
#include <utility>

// The answer of a statement read for one row: the row, no row, or a statement
// that failed (not sent, refused, or its answer lost), with the database's
// reason. The look-ups that must tell "no row" from "failed" do so from this type.
class RowAnswer {
public:
    RowAnswer(SqlRow row) : row_(std::move(row)) {}
    static RowAnswer no_row() { return RowAnswer(false); }
    static RowAnswer failure(QString reason = {}) { return RowAnswer(true, std::move(reason)); }

    bool has_row() const { return row_.has_value(); }
    bool failed() const { return failed_; }
    // Why the statement failed, as the database said; empty otherwise.
    const QString &reason() const { return reason_; }
    explicit operator bool() const { return has_row(); }
    // Reading a row that is not there raises std::bad_optional_access, which
    // ends the work like any other error instead of reading past the answer.
    const SqlRow &operator*() const { return row_.value(); }
    const SqlRow *operator->() const { return &row_.value(); }

private:
    explicit RowAnswer(bool failed, QString reason = {}) : failed_(failed), reason_(std::move(reason)) {}
    std::optional<SqlRow> row_;
    bool failed_ = false;
    QString reason_;
};
