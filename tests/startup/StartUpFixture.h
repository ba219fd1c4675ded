#pragma once

#include "client/shell/Tlogiciel.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A workstation after its waiting screen: the test database holds espace 2
// "Espace Jean Jaurès" (room 3) and espace 5 "Autre espace"; the machine has
// one adapter, 00-1A-2B-3C-4D-5E, and resolves its host name.
class StartUpFixture : public ::testing::Test {
protected:
    static constexpr const char *adapter_mac = "00-1A-2B-3C-4D-5E";
    static constexpr int espace_id = 2;
    static constexpr int other_espace_id = 5;

    void SetUp() override;

    // Computer 7 "poste-07" in room 3, bound to mac with the given usage and
    // flag, and the MAC file naming mac.
    void bind_workstation(int usage, int configurer = 1, const QString &mac = adapter_mac);
    // One row of tab_config_logiciel with page_inscription_logiciel set.
    void add_settings(int page_inscription);
    void add_message(int espace_message, const QString &text, int status = 0);
    // The database configuration points at an address where no server listens.
    void point_at_closed_port();

    // Runs the sequence as a timer's handler runs: through the error guard.
    void run_start_up();

    // Names of the visible panels and of the running timers.
    QStringList visible_panels() const;
    QStringList active_timers() const;
    bool updater_file_written() const;

    FakePlatform fake;
    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    std::unique_ptr<Tlogiciel> window;
};
