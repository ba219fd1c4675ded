#pragma once

#include <QString>

class TestDatabase;

// A real fault of the workstation's account for one test: its right to read a
// table of the test database, or one column of it, taken back through the
// all-rights account while the server answers all along. The right is given
// back by give_back(), or at the end of the scope whatever the test's outcome.
class SelectRevoked {
public:
    // column empty: the whole table; else every other column stays readable.
    SelectRevoked(TestDatabase &sql, const QString &table, const QString &column = {});
    ~SelectRevoked() { give_back(); }
    SelectRevoked(const SelectRevoked &) = delete;
    SelectRevoked &operator=(const SelectRevoked &) = delete;

    void give_back();

private:
    TestDatabase &sql_;
    QString table_;
    QString other_columns_; // granted one by one while the column is revoked
    bool revoked_ = false;
};
