/*
 * Takes a SELECT right away from the workstation role and restores it in give_back, which the
 * destructor also calls. revoked_ keeps a second call from granting twice.
 */
#include "tests/support/SelectRevoked.h"

#include "tests/support/TestDatabase.h"

#include <utility>

namespace {

// The role that holds the workstation account's rights.
constexpr const char *role = "kiolan_workstation";

} // namespace

SelectRevoked::SelectRevoked(TestDatabase &sql, const QString &table, const QString &column)
    : sql_(sql), table_(table) {
    // For table t(a, b, c) and column b, other_columns_ becomes "`a`,`c`". A table with no other
    // column gives NULL, which becomes an empty text.
    if (!column.isEmpty())
        other_columns_ = sql_.value(QString("SELECT GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`')) FROM "
                                            "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                            "TABLE_NAME = '%1' AND COLUMN_NAME <> '%2'")
                                        .arg(table, column))
                             .toString();
    sql_.exec(QString("REVOKE SELECT ON `%1` FROM %2").arg(table_, role));
    revoked_ = true;
    // The table-wide revoke took away every column, so the other columns are granted back one by
    // one.
    if (!other_columns_.isEmpty())
        sql_.exec(QString("GRANT SELECT (%1) ON `%2` TO %3").arg(other_columns_, table_, role));
}

void SelectRevoked::give_back() {
    // std::exchange clears revoked_ and returns its old value, so only the first call restores
    // anything.
    if (!std::exchange(revoked_, false))
        return;
    if (!other_columns_.isEmpty())
        sql_.exec(QString("REVOKE SELECT (%1) ON `%2` FROM %3").arg(other_columns_, table_, role));
    sql_.exec(QString("GRANT SELECT ON `%1` TO %2").arg(table_, role));
}
