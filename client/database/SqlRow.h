#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct st_mysql_res;

// One row of an answer, copied out of the client library's result so that it
// outlives it. Texts are decoded from Windows-1252. A column is read by the
// name the statement gives it, so that a reader does not depend on the order
// of the select list; an answer of one unnamed expression (COUNT(*),
// DAYOFWEEK(...)) is read as the row's single value.
class SqlRow {
public:
    // The names of a result's columns, shared by its rows.
    using Names = std::shared_ptr<const std::vector<QByteArray>>;

    SqlRow() = default;
    explicit SqlRow(std::vector<std::optional<QByteArray>> columns, Names names = {})
        : columns_(std::move(columns)), names_(std::move(names)) {}

    static Names column_names(st_mysql_res *result);
    // Next row of a result, nothing after the last one.
    static std::optional<SqlRow> fetch(st_mysql_res *result, const Names &names);

    // A name the answer lacks raises std::out_of_range.
    bool is_null(const char *name) const { return is_null(column(name)); }
    // The column as text; NULL reads as empty.
    QString text(const char *name) const { return text(column(name)); }
    // The column as a 32-bit decimal integer; anything else raises ConversionError.
    std::int32_t integer(const char *name) const { return integer(column(name)); }

    // The value of a row of one column, whatever the server named it; a row
    // of any other width raises std::out_of_range.
    bool single_is_null() const { return is_null(single_column()); }
    QString single_text() const { return text(single_column()); }
    std::int32_t single_integer() const { return integer(single_column()); }

private:
    int column(const char *name) const;
    int single_column() const;
    int column_count() const { return static_cast<int>(columns_.size()); }
    bool is_null(int column) const;
    QString text(int column) const;
    std::int32_t integer(int column) const;

    std::vector<std::optional<QByteArray>> columns_;
    Names names_;
};

// Converts a decimal text to a 32-bit integer, raising ConversionError for
// anything else (empty, NULL, letters, out of range).
std::int32_t to_int32(const std::optional<QByteArray> &text);
