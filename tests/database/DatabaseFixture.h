#pragma once

#include "client/database/Database.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <optional>

// An access object bound to the test database through a configuration file in
// a fresh working folder, over empty tables.
class DatabaseFixture : public ::testing::Test {
protected:
    // A table of the test database only, with a 64-bit id and a long text, for
    // what the shared tables cannot hold. Templates name it literally, as they
    // are checked when the tests are compiled.
    static constexpr const char *probe_table = "database_probe";
    static constexpr StatementTemplate<QString> insert_probe_label{
        "INSERT INTO `database_probe` (`label`) VALUES ('%s')"};

    static void SetUpTestSuite();
    void SetUp() override;

    // A binary literal (X'...') of the bytes, so that the test writes exactly them.
    static QString literal(const QByteArray &bytes);
    // The stored bytes of a text column, in hexadecimal, as the server reads them.
    QByteArray stored_hex(const QString &table, const QString &column, const QString &where);

    WorkingFolder folder;
    Database db{test_database_settings()};
    TestDatabase &server = TestDatabase::instance();
};

// The same, connected for the length of each test.
class ConnectedDatabaseFixture : public DatabaseFixture {
protected:
    void SetUp() override;
    void TearDown() override { connection.reset(); }

    std::optional<ScopedConnection> connection;
};
