// One client through a thousand visitor sessions against the real server: log
// in, survey, counter, end; every 50th session ends while the database server
// is stopped, and its charge is written once the server is started again. The
// clock is faked. Every 100 sessions it prints the resident memory, the open
// file descriptors and the threads of the process; it fails when, after the
// last session, the memory grew more than 2 % over its value after the first
// 100, or the descriptors or threads differ.
//
// Run by scripts/long-run.sh, which gives it a private database server of its own.
#include "client/frame/KioskWindow.h"
#include "client/sessions/ChargeJournal.h"
#include "client/sessions/SessionTick.h"
#include "client/startup/DatabaseRetry.h"
#include "client/workstation/DesktopLock.h"
#include "client/workstation/Heartbeat.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int visitor = 11;
constexpr int sessions = 1000;
constexpr int report_every = 100;
constexpr int outage_every = 50;

struct Usage {
    long rss_kib = 0;
    int descriptors = 0;
    int threads = 0;
};

long status_field(const QByteArray &status, const QByteArray &name) {
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name + ":"))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Freed memory that the allocator still holds is given back first, so that
// the figure is the memory in use rather than the allocator's high-water mark.
Usage usage_now() {
    malloc_trim(0);
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    const QByteArray text = status.readAll();
    Usage u;
    u.rss_kib = status_field(text, "VmRSS");
    u.threads = static_cast<int>(status_field(text, "Threads"));
    u.descriptors = static_cast<int>(
        QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    return u;
}

// Stops or starts the run's private server with scripts/db-server.sh.
void database_server(const char *command) {
    QStringList arguments{command, qEnvironmentVariable("KIOLAN_DB_DIR")};
    if (QByteArray(command) == "start")
        arguments << qEnvironmentVariable("MYSQL_TCP_PORT");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QString(KIOLAN_SOURCE_DIR) + "/scripts/db-server.sh", arguments);
    if (!server.waitForFinished(120000) || server.exitCode() != 0)
        throw std::runtime_error(std::string("db-server.sh ") + command + " failed");
}

class LongRun : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (qEnvironmentVariable("KIOLAN_DB_DIR").isEmpty())
            GTEST_SKIP() << "run through scripts/long-run.sh, which gives it a server of its own";
        add_user(visitor, "cmartin", "secret", 1, "Martin", "Claire");
        give_daily_credit(visitor, 240);
        set_settings(true, true, true);
        for (const char *purpose : {"Bureautique", "Emploi", "Internet"})
            sql.exec(QString("INSERT INTO tab_utilisation (nom_utilisation) VALUES ('%1')").arg(purpose));
        run_start_up();
    }

    bool on(const char *screen) const { return visible_screens() == QStringList{screen}; }
    void click(const char *name) const {
        QTest::mouseClick(kiosk->window().findChild<QAbstractButton *>(name), Qt::LeftButton);
    }

    // One visitor session; false when a screen is not the expected one.
    bool one_session(int number) {
        log_in("cmartin", "secret");
        if (!on("Renseignement"))
            return false;
        kiosk->window().findChild<QCheckBox *>("CheckBox_Internet")->click();
        click("Bouton_valider");
        settle();
        if (!on("Compteur_temps"))
            return false;
        for (int second = 0; second < 20 + number % 40; ++second) {
            fake.clock.advance_seconds(1);
            part_of<SessionTick>(*kiosk).tick();
            if (second % 5 == 0) {
                part_of<Heartbeat>(*kiosk).tick();
                part_of<DesktopLock>(*kiosk).tick();
            }
            settle();
            QCoreApplication::processEvents();
        }
        const bool outage = number % outage_every == 0;
        if (outage)
            database_server("stop");
        log_out_at_strip(*kiosk);
        settle();
        if (outage) {
            if (!on("Parametrage") || ChargeJournal().entries().size() != 1)
                return false;
            database_server("start");
            part_of<DatabaseRetry>(*kiosk).try_to_connect();
            settle();
        }
        QCoreApplication::processEvents();
        // An hour between visitors, and what the doubles recorded is let go:
        // they are the test's, not the client's.
        fake.clock.advance_seconds(3600);
        fake.messages.messages.clear();
        fake.messages.errors.clear();
        fake.commands.commands.clear();
        fake.programs.started.clear();
        fake.programs.folders.clear();
        return on("Identification");
    }
};

TEST_F(LongRun, AThousandSessionsKeepMemoryDescriptorsAndThreadsLevel) {
    Usage first;
    for (int number = 1; number <= sessions; ++number) {
        ASSERT_TRUE(one_session(number))
            << "session " << number << " ended on " << visible_screens().join(",").toStdString();
        if (number % report_every != 0)
            continue;
        const Usage u = usage_now();
        if (number == report_every)
            first = u;
        std::printf("after %4d sessions: resident memory %ld KiB, %d file descriptors, %d threads\n", number,
                    u.rss_kib, u.descriptors, u.threads);
        std::fflush(stdout);
    }
    const Usage last = usage_now();
    const double growth = 100.0 * static_cast<double>(last.rss_kib - first.rss_kib) / first.rss_kib;
    std::printf("memory growth from 100 to %d sessions: %+.2f %%\n", sessions, growth);
    EXPECT_FALSE(QFile::exists(ChargeJournal::file_name));
    const bool level =
        growth <= 2.0 && last.descriptors == first.descriptors && last.threads == first.threads;
    std::printf("%s\n", level ? "PASSED: level after 100 sessions" : "FAILED: growth after 100 sessions");
    EXPECT_TRUE(level);
}

} // namespace
