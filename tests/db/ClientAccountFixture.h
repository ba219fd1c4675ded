#pragma once

#include "client/database/Database.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>

// The client's access object with the test server's workstation account, which
// holds exactly the rights of db/workstation-grants.sql on this program's
// database (nothing widens them here), over empty tables.
class ClientAccountFixture : public ::testing::Test {
protected:
    void SetUp() override {
        server.clear_tables();
        folder.bind_test_database();
    }

    TestDatabase &server = TestDatabase::instance();
    WorkingFolder folder;
    Database db{test_database_settings()};
};
