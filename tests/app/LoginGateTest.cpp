// Every way back to a login goes through the visitor's clean-up, run again
// for it: the login is put up only when the visitor's display has ended, the
// stop and the reset have succeeded (real commands run by the system's
// shell) and the charge journal was read with nothing left in it; otherwise
// the workstation says it is unavailable, and the login comes back once the
// fault is over.
#include "client/frame/ModeKeeper.h"
#include "client/frame/WaitingScreen.h"
#include "client/login/PowerActions.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationPoll.h"
#include "client/sessions/WorkshopWatch.h"
#include "client/setup/Setup.h"
#include "client/startup/DatabaseRetry.h"
#include "client/workstation/DesktopLock.h"
#include "client/workstation/TrayIcon.h"
#include "client/workstation/VisitorCleanup.h"
#include "platform/CommandInterpreter.h"
#include "tests/support/WarningLog.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

constexpr int visitor = 11;
constexpr int staff = 12;

QString read_file(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The visitor's display, whose end fails while asked to.
class FailingNestedDisplay : public RecordingNestedDisplay {
public:
    bool end() override {
        RecordingNestedDisplay::end();
        return !fails;
    }
    bool fails = false;
};

// A visitor workstation whose visitor account's stop and reset commands write
// each step into steps and fail while their flag file exists.
class LoginGateFixture : public SessionFixture {
protected:
    void SetUp() override {
        platform::LocalSettings &settings = fake.platform().settings;
        settings.desktop_visitor_account = "kiosk-visiteur";
        settings.desktop_visitor_start_command = "echo start >>steps";
        settings.desktop_visitor_stop_command = "echo stop >>steps; [ ! -e stop-fails ]";
        settings.desktop_reset_visitor_home_command = "echo reset >>steps; [ ! -e reset-fails ]";
        fake.platform().commands = &shell;
        fake.platform().nested_display = &display;
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        add_user(staff, "animateur", "secret", 3, "Durand", "Paul");
        set_settings(false, false, true);
        fake.clock.set(2026, 3, 2, 10, 5, 40);
    }

    QStringList steps() const { return read_file(folder.file("steps")).split('\n', Qt::SkipEmptyParts); }
    void forget_steps() const { QFile::remove(folder.file("steps")); }
    void flag(const char *name, bool on) const {
        if (on) {
            QFile file(folder.file(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(folder.file(name));
        }
    }
    // A journal that exists but cannot be read: a folder in its place.
    void journal_unreadable(bool unreadable) const {
        const QString path = folder.file(ChargeJournal::file_name);
        if (unreadable) {
            QFile::remove(path);
            ASSERT_TRUE(QDir().mkdir(path));
        } else {
            QDir().rmdir(path);
        }
    }

    Mode mode() const { return part_of<ModeKeeper>(*kiosk).mode(); }
    bool on_visitor_login() const {
        return visible_screens() == QStringList{"Identification"} && mode() == Mode::visitor_login;
    }
    bool unavailable() const {
        return visible_screens() == QStringList{"Fenetre_patiente"} &&
               part_of<WaitingScreen>(*kiosk).unavailable() && mode() == Mode::unavailable;
    }
    void retry() {
        part_of<VisitorCleanup>(*kiosk).tick();
        settle();
    }
    void log_out_of_session() {
        log_out_at_strip(*kiosk);
        settle();
    }
    void retry_database() {
        part_of<DatabaseRetry>(*kiosk).tick();
        settle();
    }
    void poll() {
        part_of<ReservationPoll>(*kiosk).tick();
        settle();
    }

    platform::ShellCommandInterpreter shell{500ms, 300ms};
    FailingNestedDisplay display;
    WarningLog warnings;
};

class LoginGateTest;

// One way to a login: what brings the workstation to the point before it,
// then the step that leads back to a login.
struct Way {
    const char *label;
    std::function<void(LoginGateTest &)> prepare;
    std::function<void(LoginGateTest &)> go;
};

// What the clean-up meets on the way.
enum class Fault { none, stop_fails, reset_fails, display_stays, journal_unreadable };

struct Outcome {
    const char *label;
    Fault fault;
};

class LoginGateTest : public LoginGateFixture,
                      public ::testing::WithParamInterface<std::tuple<Way, Outcome>> {
protected:
    void set_fault(Fault fault, bool on) {
        switch (fault) {
        case Fault::none:
            break;
        case Fault::stop_fails:
            flag("stop-fails", on);
            break;
        case Fault::reset_fails:
            flag("reset-fails", on);
            break;
        case Fault::display_stays:
            display.fails = on;
            break;
        case Fault::journal_unreadable:
            journal_unreadable(on);
            break;
        }
    }

public:
    // Helpers the ways use.
    void start() { run_start_up(); }
    void log_in_as(const char *login) {
        log_in(login, "secret");
        settle();
    }
    void log_out_visitor() { log_out_of_session(); }
    void pick_up_row() {
        sql.exec("INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
                 "status_resa) VALUES (7, 11, '2026-03-02', 600, 90, 0)");
        poll();
    }
    void start_workshop() {
        sql.exec("INSERT INTO tab_atelier (id_atelier, sujet_atelier, date_atelier, heure_atelier, "
                 "duree_atelier, cloturer_atelier, status_atelier) VALUES (4, 'Atelier mail', '2026-03-02', "
                 "600, 90, 0, 1)");
        sql.exec("INSERT INTO rel_atelier_computer (id_atelier_rel, id_computer_rel) VALUES (4, 7)");
        poll();
    }
    void end_workshop() {
        sql.exec("UPDATE tab_atelier SET status_atelier = 2");
        part_of<WorkshopWatch>(*kiosk).tick();
        settle();
    }
    void remake_and_start() {
        remake_client();
        run_start_up();
    }
    Mode current_mode() const { return mode(); }
    Kiosk &kiosk_of() { return *kiosk; }
    void settle_all() { settle(); }
};

const Way ways[] = {
    {"client started again", [](LoginGateTest &) {}, [](LoginGateTest &t) { t.remake_and_start(); }},
    {"database retry", [](LoginGateTest &t) { t.start(); },
     [](LoginGateTest &t) { emit part_of<DatabaseRetry>(t.kiosk_of()).database_answers(); }},
    {"set-up Valider", [](LoginGateTest &t) { t.start(); },
     [](LoginGateTest &t) { emit part_of<Setup>(t.kiosk_of()).start_up_requested(); }},
    // "Paramètres" in a staff session started at the visitor login, which ran
    // the desktop under the visitor's account.
    {"staff Parametres then Valider",
     [](LoginGateTest &t) {
         t.start();
         t.log_in_as("animateur");
         ASSERT_EQ(t.current_mode(), Mode::staff_session);
         emit part_of<TrayIcon>(t.kiosk_of()).settings_requested();
         t.settle_all();
         ASSERT_EQ(t.current_mode(), Mode::setup);
     },
     [](LoginGateTest &t) { emit part_of<Setup>(t.kiosk_of()).start_up_requested(); }},
    {"staff session end",
     [](LoginGateTest &t) {
         t.start();
         t.log_in_as("animateur");
         ASSERT_EQ(t.current_mode(), Mode::staff_session);
     },
     [](LoginGateTest &t) { emit part_of<TrayIcon>(t.kiosk_of()).log_out_requested(); }},
    {"session end",
     [](LoginGateTest &t) {
         t.start();
         t.log_in_as("cmartin");
         ASSERT_EQ(t.current_mode(), Mode::session);
     },
     [](LoginGateTest &t) { t.log_out_visitor(); }},
    {"pick-up end",
     [](LoginGateTest &t) {
         t.start();
         t.pick_up_row();
         ASSERT_EQ(t.current_mode(), Mode::session);
     },
     [](LoginGateTest &t) { t.log_out_visitor(); }},
    {"workshop end",
     [](LoginGateTest &t) {
         t.start();
         t.start_workshop();
         ASSERT_EQ(t.current_mode(), Mode::workshop);
     },
     [](LoginGateTest &t) { t.end_workshop(); }},
};

const Outcome outcomes[] = {
    {"clean", Fault::none},
    {"stop failed", Fault::stop_fails},
    {"reset failed", Fault::reset_fails},
    {"display did not end", Fault::display_stays},
    {"journal not readable", Fault::journal_unreadable},
};

TEST_P(LoginGateTest, TheLoginComesBackOnlyOverACleanWorkstation) {
    const auto &[way, outcome] = GetParam();
    way.prepare(*this);
    if (HasFatalFailure())
        return;
    forget_steps();
    set_fault(outcome.fault, true);
    way.go(*this);
    settle();

    if (outcome.fault == Fault::none) {
        EXPECT_TRUE(on_visitor_login()) << visible_screens().join(',').toStdString();
        // A clean-up of its own ran for this login, whatever ran before.
        EXPECT_TRUE(steps().contains("stop"));
        EXPECT_TRUE(steps().contains("reset"));
        return;
    }
    if (outcome.fault == Fault::journal_unreadable) {
        // A journal that cannot be read may hold a close not yet written: the
        // start-up keeps the login away as for any close left, on the set-up
        // screen with the database retry, until the journal reads again.
        EXPECT_FALSE(on_visitor_login()) << visible_screens().join(',').toStdString();
        EXPECT_TRUE(running_timers().contains("Timer6"));
        retry_database();
        EXPECT_FALSE(on_visitor_login());
        set_fault(outcome.fault, false);
        retry_database();
        EXPECT_TRUE(on_visitor_login()) << visible_screens().join(',').toStdString();
        return;
    }
    EXPECT_TRUE(unavailable()) << visible_screens().join(',').toStdString();
    EXPECT_TRUE(running_timers().contains("visitor_cleanup_retry"));
    // Not over a retry either, while the fault lasts.
    retry();
    EXPECT_TRUE(unavailable());

    set_fault(outcome.fault, false);
    retry();
    EXPECT_TRUE(on_visitor_login());
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Way, Outcome>> &info) {
    std::string name = std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LoginGateTest,
                         ::testing::Combine(::testing::ValuesIn(ways), ::testing::ValuesIn(outcomes)),
                         case_name);

} // namespace

namespace {

using LoginGuardTest = LoginGateFixture;

// The once-a-second stop at the login fails: the login does not stay up over
// programs that may still run; it comes back once the stop works again.
TEST_F(LoginGuardTest, AStopFailingAtTheLoginTakesItDown) {
    run_start_up();
    ASSERT_TRUE(on_visitor_login());
    flag("stop-fails", true);
    part_of<DesktopLock>(*kiosk).tick();
    settle();
    EXPECT_TRUE(unavailable());
    EXPECT_FALSE(running_timers().contains("Timer_premier_plan_application"));
    // A login typed meanwhile finds no login screen to answer.
    EXPECT_FALSE(part_of<ModeKeeper>(*kiosk).login_offered());

    flag("stop-fails", false);
    retry();
    EXPECT_TRUE(on_visitor_login());
}

// Nothing shows a login without a hand-over: not the mode keeper asked
// directly, nor the screens reached from a login once it is gone.
TEST_F(LoginGuardTest, NoLoginWithoutAHandOver) {
    run_start_up();
    ASSERT_TRUE(on_visitor_login());
    ModeKeeper &modes = part_of<ModeKeeper>(*kiosk);
    for (const Mode login : {Mode::visitor_login, Mode::staff_login, Mode::setup_login})
        EXPECT_FALSE(modes.enter(login));
    EXPECT_TRUE(modes.enter(Mode::registration));
    EXPECT_TRUE(modes.return_to_login());

    log_in("cmartin", "secret");
    ASSERT_EQ(mode(), Mode::session);
    EXPECT_FALSE(modes.return_to_login());
    EXPECT_FALSE(modes.enter(Mode::survey));
    EXPECT_FALSE(modes.enter(Mode::registration));
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
}

// "Arrêter le logiciel" starts no visitor's desktop, nor a display for it.
TEST_F(LoginGuardTest, QuittingStartsNoVisitorDesktop) {
    run_start_up();
    ASSERT_TRUE(on_visitor_login());
    forget_steps();
    const int starts = display.starts;
    part_of<PowerActions>(*kiosk).quit_client();
    settle();
    EXPECT_EQ(display.starts, starts);
    EXPECT_FALSE(steps().contains("start"));
    EXPECT_EQ(mode(), Mode::closing);
}

// A row of this workstation found open while the journal cannot be read may
// be one whose close the journal holds: it is not picked up.
TEST_F(LoginGuardTest, AJournalThatCannotBeReadLetsNoRowBePickedUp) {
    run_start_up();
    ASSERT_TRUE(on_visitor_login());
    journal_unreadable(true);
    sql.exec("INSERT INTO tab_resa (id_computer_resa, id_user_resa, date_resa, debut_resa, duree_resa, "
             "status_resa) VALUES (7, 11, '2026-03-02', 600, 90, 0)");
    poll();
    EXPECT_NE(mode(), Mode::session);
    journal_unreadable(false);
}

} // namespace
