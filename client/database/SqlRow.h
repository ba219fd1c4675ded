#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct st_mysql_res;

// One row of an answer, copied out of the client library's result so that it
// outlives it. Texts are decoded from Windows-1252.
class SqlRow {
public:
    SqlRow() = default;
    explicit SqlRow(std::vector<std::optional<QByteArray>> columns) : columns_(std::move(columns)) {}

    // Next row of a result, nothing after the last one.
    static std::optional<SqlRow> fetch(st_mysql_res *result);

    int column_count() const { return static_cast<int>(columns_.size()); }
    bool is_null(int column) const;
    // The column as text; NULL or a column past the end reads as empty.
    QString text(int column) const;
    // The column as a 32-bit decimal integer; anything else raises ConversionError.
    std::int32_t integer(int column) const;

private:
    std::vector<std::optional<QByteArray>> columns_;
};

// Converts a decimal text to a 32-bit integer, raising ConversionError for
// anything else (empty, NULL, letters, out of range).
std::int32_t to_int32(const std::optional<QByteArray> &text);
