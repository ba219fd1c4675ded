#pragma once

#include "client/app/Kiosk.h"
#include "client/login/LoginScreen.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/app/KioskProbe.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

class QTimer;

// The whole client on a workstation whose waiting screen is over: the test
// database holds espace 2 "Espace Jean Jaurès" (room 3) and espace 5 "Autre
// espace"; the machine has one adapter, 00-1A-2B-3C-4D-5E, and resolves its
// host name. Database work runs on the client's real worker thread; settle()
// waits until it has all come back.
class KioskFixture : public ::testing::Test {
protected:
    static constexpr const char *adapter_mac = "00-1A-2B-3C-4D-5E";
    static constexpr int espace_id = 2;
    static constexpr int other_espace_id = 5;

    void SetUp() override;
    void TearDown() override;

    // Computer 7 in room 3, bound to mac with the given usage and flag, and
    // the MAC file naming mac.
    void bind_workstation(int usage, int configurer = 1, const QString &mac = adapter_mac,
                          const QString &name = "poste-07");
    // One row of tab_config_logiciel with page_inscription_logiciel set.
    void add_settings(int page_inscription);
    void add_message(int espace_message, const QString &text, int status = 0);
    // The database configuration points at an address where no server listens.
    void point_at_closed_port();

    // The client made again, with the fake platform's settings as they are now
    // (its database settings are read when it is made).
    void remake_client();
    // Runs the start-up sequence and waits for its answer.
    void run_start_up();
    // Waits until every piece of database work asked for has come back.
    void settle();

    // Object names of the visible screens and of the running timers.
    QStringList visible_screens() const;
    QStringList running_timers() const;
    QTimer *timer(const char *name) const;
    bool updater_file_written() const;
    // A control of the login screen by its object name; a missing one ends the test.
    template <typename T = QWidget> T *login_control(const char *name) const {
        T *control = part_of<LoginScreen>(*kiosk).findChild<T *>(name);
        if (!control)
            throw std::runtime_error(std::string("no login control ") + name);
        return control;
    }

    FakePlatform fake;
    WorkingFolder folder;
    TestDatabase &sql = TestDatabase::instance();
    std::unique_ptr<Kiosk> kiosk;
};
