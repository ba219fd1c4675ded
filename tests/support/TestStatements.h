#pragma once

#include <QByteArray>
#include <QVariant>

#include <mysql.h>

// The tests' own statements on a connection of theirs: a statement the server
// refuses fails the test, with its text and the server's reason.

// Runs the statement; any answer is read and dropped. False when it was refused.
bool run_test_statement(MYSQL *handle, const QByteArray &sql);
// That column of the answer's first row as text; an invalid QVariant when there
// is no row, the column is NULL or missing, or the statement was refused.
QVariant first_row_value(MYSQL *handle, const QByteArray &sql, unsigned int column = 0);
