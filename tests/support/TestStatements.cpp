/*
 * Runs tests' own statements on a MySQL connection supplied by the caller. A statement the server
 * refuses adds a non-fatal gtest failure carrying its text and the server's message, and the
 * caller then gets false or an invalid QVariant. Every result is stored and handed to a unique_ptr
 * that frees it, so the connection is ready for the next statement.
 */
#include "tests/support/TestStatements.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool query(MYSQL *handle, const QByteArray &sql) {
    if (mysql_real_query(handle, sql.constData(), static_cast<unsigned long>(sql.size())) == 0)
        return true;
    ADD_FAILURE() << "statement failed: " << sql.constData() << ": " << mysql_error(handle);
    return false;
}

using Result = std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)>;

} // namespace

bool run_test_statement(MYSQL *handle, const QByteArray &sql) {
    if (!query(handle, sql))
        return false;
    // The result is read only to be freed; an unread result would leave the connection out of sync
    // for the next query.
    const Result result(mysql_store_result(handle), mysql_free_result);
    return true;
}

QVariant first_row_value(MYSQL *handle, const QByteArray &sql, unsigned int column) {
    if (!query(handle, sql))
        return {};
    const Result result(mysql_store_result(handle), mysql_free_result);
    // A statement that returns no rows gives a null result; asking for column 2 of a one-column
    // answer also gives an invalid QVariant.
    if (!result || column >= mysql_num_fields(result.get()))
        return {};
    const MYSQL_ROW row = mysql_fetch_row(result.get());
    if (!row || !row[column])
        return {};
    // Every value comes back as text; SELECT COUNT(*) gives "3", for example, not 3.
    return QString::fromUtf8(row[column]);
}
