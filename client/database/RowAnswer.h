#pragma once

#include "client/database/SqlRow.h"

#include <optional>

// The answer of a statement read for one row: the row, no row, or a statement
// that failed (not sent, refused, or its answer lost). The look-ups that must
// tell "no row" from "failed" do so from this type.
class RowAnswer {
public:
    RowAnswer(SqlRow row) : row_(std::move(row)) {}
    static RowAnswer no_row() { return RowAnswer(false); }
    static RowAnswer failure() { return RowAnswer(true); }

    bool has_row() const { return row_.has_value(); }
    bool failed() const { return failed_; }
    explicit operator bool() const { return has_row(); }
    // Reading a row that is not there raises std::bad_optional_access, which
    // ends the work like any other error instead of reading past the answer.
    const SqlRow &operator*() const { return row_.value(); }
    const SqlRow *operator->() const { return &row_.value(); }

private:
    explicit RowAnswer(bool failed) : failed_(failed) {}
    std::optional<SqlRow> row_;
    bool failed_ = false;
};
