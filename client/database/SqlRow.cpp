/*
 * Copies rows out of a MySQL result into SqlRow values and reads their columns by name or as a
 * single value. column_names is taken once per result and shared by every row that fetch makes
 * from it; column maps a name to its index, and text and integer then decode the copied bytes.
 */
#include "client/database/SqlRow.h"

#include "client/database/ConversionError.h"
#include "platform/Windows1252.h"

#include <mysql.h>

#include <charconv>
#include <stdexcept>
#include <string>

SqlRow::Names SqlRow::column_names(MYSQL_RES *result) {
    std::vector<QByteArray> names;
    if (result) {
        const MYSQL_FIELD *fields = mysql_fetch_fields(result);
        for (unsigned int i = 0; i < mysql_num_fields(result); ++i)
            names.emplace_back(fields[i].name, static_cast<qsizetype>(fields[i].name_length));
    }
    // An absent result still gives an empty, non-null name list.
    return std::make_shared<const std::vector<QByteArray>>(std::move(names));
}

std::optional<SqlRow> SqlRow::fetch(MYSQL_RES *result, const Names &names) {
    if (!result)
        return std::nullopt;
    MYSQL_ROW row = mysql_fetch_row(result);
    if (!row)
        return std::nullopt;
    const unsigned int count = mysql_num_fields(result);
    // The lengths give each column's byte count, so values that contain zero bytes are copied
    // whole.
    const unsigned long *lengths = mysql_fetch_lengths(result);
    std::vector<std::optional<QByteArray>> columns;
    columns.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        // A null pointer is SQL NULL, kept as an empty optional so that it differs from an empty
        // text.
        if (row[i])
            columns.emplace_back(QByteArray(row[i], static_cast<qsizetype>(lengths[i])));
        else
            columns.emplace_back(std::nullopt);
    }
    return SqlRow(std::move(columns), names);
}

int SqlRow::column(const char *name) const {
    if (names_) {
        // A linear search: when names repeat, the first matching column wins.
        for (std::size_t i = 0; i < names_->size(); ++i)
            if ((*names_)[i] == name)
                return static_cast<int>(i);
    }
    throw std::out_of_range(std::string("the answer has no column named ") + name);
}

int SqlRow::single_column() const {
    if (column_count() != 1)
        throw std::out_of_range("the answer has " + std::to_string(column_count()) + " columns, not one");
    return 0;
}

bool SqlRow::is_null(int column) const {
    // An index out of range reads as NULL, so text gives an empty string for it.
    return column < 0 || column >= column_count() || !columns_[static_cast<std::size_t>(column)];
}

QString SqlRow::text(int column) const {
    return is_null(column) ? QString() : from_windows1252(*columns_[static_cast<std::size_t>(column)]);
}

std::int32_t SqlRow::integer(int column) const {
    // Unlike text, an index out of range raises ConversionError through to_int32 instead of
    // reading as NULL.
    if (column < 0 || column >= column_count())
        return to_int32(std::nullopt);
    return to_int32(columns_[static_cast<std::size_t>(column)]);
}

std::int32_t to_int32(const std::optional<QByteArray> &text) {
    if (!text)
        throw ConversionError(QString());
    const char *first = text->constData();
    const char *last = first + text->size();
    std::int32_t value = 0;
    // from_chars takes a leading minus but no plus sign or spaces; "12a" stops early, so end
    // differs from last, and "3000000000" is out of range; both raise ConversionError carrying the
    // text.
    const auto [end, error] = std::from_chars(first, last, value);
    if (text->isEmpty() || error != std::errc() || end != last)
        throw ConversionError(QString::fromLatin1(*text));
    return value;
}
