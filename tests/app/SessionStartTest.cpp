// The visitor's desktop under an account of its own, as the kiosk's kiolan.ini
// sets it: started for a session, stopped by the lock, and its home put back
// to the template at the end of each session, by real commands on real
// folders, while the client goes on with its login screen.
#include "client/configuration/ConfigFiles.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/ReservationPoll.h"
#include "client/sessions/Session.h"
#include "client/startup/StartUp.h"
#include "client/workstation/DesktopLock.h"
#include "client/workstation/TrayIcon.h"
#include "platform/CommandInterpreter.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/ServerAdministrator.h"
#include "tests/support/SilentHost.h"
#include "tests/support/TcpRelay.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <QThread>

#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int visitor = 11;
constexpr int staff = 12;

// How a session is ended, by whom.
struct SessionEndCase {
    const char *label;
    const char *login;
    const char *password;
    std::function<void(Kiosk &)> end;
};

QString quoted(const QString &path) {
    return '\'' + path + '\'';
}

void write_file(const QString &path, const QByteArray &content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList entries(const QString &path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString read_file(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class VisitorDesktopTest : public SessionFixture, public ::testing::WithParamInterface<SessionEndCase> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        add_user(staff, "animateur", "staffpass", 3, "Durand", "Paul");
        ASSERT_TRUE(QDir().mkpath(template_dir()));
        ASSERT_TRUE(QDir().mkpath(home()));
        write_file(template_dir() + "/Bienvenue.txt", "Bienvenue");
        write_file(template_dir() + "/.bashrc", "PS1='$ '");

        fake.platform().commands = &shell;
        platform::LocalSettings &settings = fake.platform().settings;
        // The shell under the client's own account is not the visitor's desktop.
        settings.desktop_shell_processes = {"xfce4-panel"};
        settings.desktop_visitor_account = "kiosk-visiteur";
        settings.desktop_visitor_start_command = logged("start");
        settings.desktop_visitor_stop_command = logged("stop");
        settings.desktop_reset_visitor_home_command =
            QString("rsync -a --delete %1/ %2/ && %3")
                .arg(quoted(template_dir()), quoted(home()), logged("reset"));
    }

    QString template_dir() const { return folder.file("visitor-template"); }
    QString home() const { return folder.file("visitor-home"); }
    QString logged(const char *what) const {
        return QString("echo %1 >>%2").arg(what, quoted(folder.file("commands.log")));
    }
    QStringList commands_run() const {
        return read_file(folder.file("commands.log")).split('\n', Qt::SkipEmptyParts);
    }
    bool on_login_screen() const { return visible_screens() == QStringList{"Identification"}; }

    platform::ShellCommandInterpreter shell;
};

TEST_P(VisitorDesktopTest, TheEndOfASessionPutsTheVisitorsHomeBackAndTheClientGoesOn) {
    set_settings(false, false, true);
    run_start_up();
    log_in(GetParam().login, GetParam().password);
    EXPECT_EQ(commands_run(), QStringList{"start"});
    // What the session leaves behind.
    write_file(home() + "/left-behind.txt", "mine");
    ASSERT_TRUE(QDir().mkpath(home() + "/.mozilla/profile"));
    write_file(home() + "/.bashrc", "alias ls=rm");

    GetParam().end(*kiosk);
    // Until the visitor's side is done, the waiting screen, never an empty window.
    EXPECT_EQ(visible_screens(), QStringList{"Fenetre_patiente"});
    settle();

    // The visitor's programs are ended before the home is put back.
    EXPECT_TRUE(on_login_screen());
    EXPECT_EQ(commands_run(), (QStringList{"start", "stop", "reset"}));
    EXPECT_EQ(entries(home()), entries(template_dir()));
    EXPECT_EQ(read_file(home() + "/.bashrc"), "PS1='$ '");
    // The lock goes on stopping the visitor's desktop while the login is up, and the next login works.
    part_of<DesktopLock>(*kiosk).tick();
    settle();
    EXPECT_EQ(commands_run(), (QStringList{"start", "stop", "reset", "stop"}));
    EXPECT_TRUE(part_of<DesktopLock>(*kiosk).is_running());
    log_in("cmartin", "secret");
    EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
}

INSTANTIATE_TEST_SUITE_P(SessionEnds, VisitorDesktopTest,
                         ::testing::Values(SessionEndCase{"VisitorDeconnexion", "cmartin", "secret",
                                                          [](Kiosk &kiosk) { log_out_at_strip(kiosk); }},
                                           SessionEndCase{
                                               "StaffDeconnexion", "animateur", "staffpass",
                                               [](Kiosk &kiosk) {
                                                   emit part_of<TrayIcon>(kiosk).log_out_requested();
                                               }}),
                         CaseLabelName());

class VisitorHomeDefaultTest : public SessionFixture {};

TEST_F(VisitorHomeDefaultTest, WithoutAResetCommandASessionEndRunsNoCommand) {
    add_user(visitor, "cmartin", "secret", 1);
    set_settings(false, false, true);
    run_start_up();
    log_in("cmartin", "secret");
    log_out_at_strip(*kiosk);
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_TRUE(fake.commands.commands.isEmpty());
}

} // namespace

namespace {

// A session whose row could not be opened at its login runs all the same,
// its row kept in the charge journal by its key, and opened as soon as the
// database takes it: no session without its row, and no row left open
// without its session.
class RowlessSessionTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        add_user(13, "pdupont", "autre", 1, "Dupont", "Pierre");
        set_settings(false, false, true);
    }
    int open_rows() { return sql.count("SELECT COUNT(*) FROM tab_resa WHERE status_resa = 0"); }
    void log_out() {
        log_out_at_strip(*kiosk);
        settle();
    }
    // A session ran here: nothing of it is picked up, and the next person logs in.
    void expect_next_login_free() {
        part_of<ReservationPoll>(*kiosk).tick();
        settle();
        EXPECT_EQ(visible_screens(), QStringList{"Identification"});
        log_in("pdupont", "autre");
        EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
        EXPECT_TRUE(fake.messages.messages.isEmpty()) << fake.messages.messages.join('|').toStdString();
        EXPECT_EQ(session_of(*kiosk).id_user(), 13u);
    }
};

// A global read lock (a backup's, or an ALTER TABLE's) held 14 s across the
// login's INSERT, past the read time-out: the INSERT is ended, and the
// session runs with its row to be opened, which is made once writes pass.
TEST_F(RowlessSessionTest, AReadLockHeldAcrossTheLoginLeavesOneOpenRowChargedWithTheTimeRun) {
    run_start_up();
    ServerAdministrator admin = ServerAdministrator::over_socket();
    admin.lock_for_reads(sql.name(), "tab_resa");
    const std::jthread lifting([&admin] {
        std::this_thread::sleep_for(std::chrono::seconds(14));
        admin.unlock();
    });
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    count_seconds(60);
    // A minute later: the session runs on exactly one open row, and the
    // journal no longer holds it to be opened.
    EXPECT_EQ(open_rows(), 1);
    EXPECT_EQ(session_of(*kiosk).id_resa(),
              static_cast<std::uint32_t>(sql.count("SELECT id_resa FROM tab_resa WHERE status_resa = 0")));
    EXPECT_TRUE(ChargeJournal().read()->empty());
    log_out();
    EXPECT_EQ(reservations(), QStringList{QString("11:%1:1").arg(charged_minutes(60))});
    expect_next_login_free();
}

// The INSERT sent, its answer lost with the connection, and the connection
// that would end it refused: its outcome stays unknown and the session runs,
// its row kept to be opened. The INSERT lands afterwards (the server carried
// out what it was sent): the session takes that row and makes none of its
// own, closes it with its charge, and the next person finds the workstation
// free.
TEST_F(RowlessSessionTest, AnInsertThatLandsAfterItsAnswerWasLostBecomesTheSessionsRow) {
    TcpRelay relay("127.0.0.3", SilentHost::database_port());
    ASSERT_TRUE(relay.listening());
    write_db_config({sql.name(), "127.0.0.3", sql.user(), sql.password()});
    run_start_up();
    ServerAdministrator admin = ServerAdministrator::over_socket();
    admin.lock_for_reads(sql.name(), "tab_resa");
    const std::jthread cutting([this, &relay] {
        if (ServerAdministrator::over_socket().wait_until_read_lock_holds_a_statement(sql.name()))
            relay.cut();
    });
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    EXPECT_EQ(session_of(*kiosk).id_resa(), 0u);
    admin.unlock();
    for (int i = 0; i < 100 && open_rows() == 0; ++i)
        QThread::msleep(50);
    ASSERT_EQ(open_rows(), 1) << "the INSERT sent never landed";
    relay.open();
    count_seconds(60);
    EXPECT_EQ(open_rows(), 1);
    EXPECT_EQ(session_of(*kiosk).id_resa(),
              static_cast<std::uint32_t>(sql.count("SELECT id_resa FROM tab_resa WHERE status_resa = 0")));
    log_out();
    EXPECT_EQ(reservations(), QStringList{QString("11:%1:1").arg(charged_minutes(60))});
    expect_next_login_free();
}

// Two people log in with one account on two workstations at once: both pass
// the login's check before either opens its row. The row opened later gives
// way to the one opened before it, and its workstation goes back to the login.
struct SameAccountCase {
    const char *label;
    int other_status; // the other workstation's row of the account, opened first
    bool session_starts;
};

void PrintTo(const SameAccountCase &c, std::ostream *os) {
    *os << c.label;
}

class SameAccountTest : public SessionFixture, public ::testing::WithParamInterface<SameAccountCase> {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        set_settings(true, false, true);
        sql.exec("INSERT INTO tab_utilisation (nom_utilisation) VALUES ('Internet')");
        run_start_up();
    }
};

TEST_P(SameAccountTest, TheRowOpenedLaterGivesWay) {
    const SameAccountCase c = GetParam();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Renseignement"});
    // Meanwhile the other workstation's survey was answered first.
    sql.exec(QString("INSERT INTO tab_resa (id_computer_resa, id_user_resa, duree_resa, status_resa) "
                     "VALUES (8, %1, 90, %2)")
                 .arg(visitor)
                 .arg(c.other_status));
    QTest::mouseClick(kiosk->window().findChild<QAbstractButton *>("Bouton_valider"), Qt::LeftButton);
    settle();
    if (c.session_starts) {
        EXPECT_EQ(visible_screens(), QStringList{"Compteur_temps"});
        EXPECT_EQ(sql.count("SELECT COUNT(*) FROM tab_resa WHERE id_computer_resa = 7 AND status_resa = 0"),
                  1);
        return;
    }
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(fake.messages.messages, QStringList{"Vous êtes déjà connecté sur un poste"});
    // Its row closed as unused: no charge, nothing open.
    EXPECT_EQ(
        sql.value("SELECT CONCAT(duree_resa, ':', status_resa) FROM tab_resa WHERE id_computer_resa = 7")
            .toString(),
        "0:2");
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM rel_utilisation_user"), 0);
}

INSTANTIATE_TEST_SUITE_P(OtherWorkstation, SameAccountTest,
                         ::testing::Values(SameAccountCase{"its session running", 0, false},
                                           SameAccountCase{"its session ended", 1, true}),
                         CaseLabelName());

using LateSessionStartTest = SessionFixture;

// The survey's "Valider" is answered after a start-up came: the start-up's
// login stays up, and no session counts on the row opened meanwhile.
TEST_F(LateSessionStartTest, ARowOpenedAfterAStartUpCameStartsNoSession) {
    add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
    set_settings(true, false, true);
    run_start_up();
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Renseignement"});
    QTest::mouseClick(kiosk->window().findChild<QAbstractButton *>("Bouton_valider"), Qt::LeftButton);
    part_of<StartUp>(*kiosk).start_up_sequence();
    settle();
    EXPECT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_FALSE(running_timers().contains("Timer1"));
    EXPECT_EQ(session_of(*kiosk).id_resa(), 0u);
}

} // namespace
