#pragma once

#include "client/database/Acces_bdd.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <string>

// Names a value-parameterised case after its parameter's `name` member.
struct CaseName {
    template <typename P> std::string operator()(const ::testing::TestParamInfo<P> &info) const {
        return info.param.name;
    }
};

// An access object bound to the test database through a configuration file in
// a fresh working folder, over empty tables.
class AccesBddFixture : public ::testing::Test {
protected:
    // A table of the test database only, with a 64-bit id and a long text, for
    // what the shared tables cannot hold.
    static constexpr const char *probe_table = "acces_bdd_probe";

    static void SetUpTestSuite();
    void SetUp() override;

    // A binary literal (X'...') of the bytes, so that the test writes exactly them.
    static QString literal(const QByteArray &bytes);
    // The stored bytes of a text column, in hexadecimal, as the server reads them.
    QByteArray stored_hex(const QString &table, const QString &column, const QString &where);

    FakePlatform fake;
    WorkingFolder folder;
    Acces_bdd db{fake.platform()};
    TestDatabase &server = TestDatabase::instance();
};
