/*
 * Runs one simulated workstation. Station builds a Kiosk on the fake platform. Then, once per fake
 * second, it moves the fake clock to the shared timeline, ticks the duties whose interval has
 * passed, applies the workers' queued answers, records which sessions started, switched or ended,
 * and lets the scripted person act. Every event goes through Record into record.txt, flushed line
 * by line. SIGTERM only sets a flag that the loop reads; the loop then writes the sessions still
 * live and leaves through _Exit.
 */
#include "bench/CampaignStation.h"

#include "bench/ServerConnection.h"

#include "client/app/Kiosk.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/DatabaseWorker.h"
#include "client/frame/Duty.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/ReservationPoll.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionEnd.h"
#include "client/sessions/SessionTick.h"
#include "client/sessions/WorkshopWatch.h"
#include "client/startup/DatabaseRetry.h"
#include "client/startup/StartUp.h"
#include "client/update/UpdateCheck.h"
#include "client/workstation/Heartbeat.h"
#include "client/workstation/TrayIcon.h"
#include "platform/CommandWorker.h"
#include "platform/DatabaseHost.h"
#include "platform/LocalSettings.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/app/KioskProbe.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

QDateTime Timeline::fake_now() const {
    const std::int64_t real = real_ms_now() - origin_real_ms;
    // Real milliseconds elapsed times the factor, truncated to whole fake seconds: with factor 5,
    // 1500 ms real gives 7500 ms, so 7 fake seconds.
    return origin_fake.addSecs(real * factor / 1000);
}

// The system clock rather than the steady one, so separate processes given the same origin derive
// the same fake time.
std::int64_t Timeline::real_ms_now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

std::atomic<bool> stop_requested{false};

// Only stores to an atomic flag; the run loop checks it once per beat.
void request_stop(int) {
    stop_requested = true;
}

// The workstation's own record: one line per event, on the disk before the
// next step, so that a killed process leaves what it did.
class Record {
public:
    Record() : file_(std::fopen("record.txt", "a")) {
        if (!file_)
            throw std::runtime_error("cannot open record.txt");
    }
    ~Record() { std::fclose(file_); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    // A line holds the real time in ms, the event, then each field after a space. For example,
    // write("type", "v3", "right") gives "<ms> type v3 right".
    template <typename... Fields> void write(const char *event, Fields... fields) {
        std::string line = std::to_string(Timeline::real_ms_now()) + " " + event;
        ((line += " " + text(fields)), ...);
        line += "\n";
        std::fputs(line.c_str(), file_);
        std::fflush(file_);
    }

private:
    static std::string text(const QString &s) { return s.toStdString(); }
    static std::string text(const char *s) { return s; }
    // Numbers of any type go through std::to_string. QString and C strings match the non-template
    // overloads above, which win over this template when both fit exactly.
    template <typename N> static std::string text(N n) { return std::to_string(n); }
    std::FILE *file_;
};

// What kind of session runs, as the client shows it.
enum class Running { none, visitor, staff, workshop };

const char *name_of(Running r) {
    switch (r) {
    case Running::visitor:
        return "visitor";
    case Running::staff:
        return "staff";
    case Running::workshop:
        return "workshop";
    case Running::none:
        break;
    }
    return "none";
}

class Station {
public:
    explicit Station(const StationOptions &o)
        : options_(o), random_(o.seed * 7919u + static_cast<unsigned>(o.index)) {
        fake_.network.set_no_adapter();
        // The last two bytes are the index in base 256, the same as in the MAC written by
        // write_configuration.
        fake_.network.add_adapter("eth0", mac_bytes());
        fake_.clock.set(o.timeline.fake_now());
        // A cluster's other nodes, as kiolan.ini's database/further_hosts names them.
        for (const QString &host :
             qEnvironmentVariable("KIOLAN_CAMPAIGN_FURTHER_HOSTS").split(',', Qt::SkipEmptyParts))
            if (const auto parsed = platform::parse_database_host(host))
                fake_.platform().settings.db_further_hosts.push_back(*parsed);
        write_configuration();
    }

    int run() {
        boot();
        auto next = std::chrono::steady_clock::now();
        // Real milliseconds per fake second: factor 5 gives a 200 ms beat.
        const auto beat = std::chrono::milliseconds(1000 / options_.timeline.factor);
        while (!stop_requested) {
            // The deadline moves by fixed steps rather than from now, so the time spent in
            // one_second does not pile up as drift.
            next += beat;
            std::this_thread::sleep_until(next);
            // Behind by more than a beat (a slow machine): the count goes on from now.
            if (std::chrono::steady_clock::now() > next + beat)
                next = std::chrono::steady_clock::now();
            one_second();
        }
        if (running_ != Running::none)
            record_.write("live", name_of(running_), session().id_user(), session().id_resa(),
                          session().elapsed_seconds());
        record_.write("stop");
        // The test is over, not the workstation's session: nothing is ended.
        std::fflush(nullptr);
        // _Exit runs no destructor, neither the Kiosk's nor the Record's, and flushes no stream;
        // the fflush above is what saves buffered output.
        std::_Exit(0);
    }

private:
    std::array<std::uint8_t, 6> mac_bytes() const {
        return {0x02,
                0x00,
                0x00,
                0x00,
                static_cast<std::uint8_t>(options_.index / 256),
                static_cast<std::uint8_t>(options_.index % 256)};
    }

    void write_configuration() {
        // Index 300 gives "02-00-00-00-01-2C", with each byte padded to two upper-case hex digits.
        const QString mac = QString("02-00-00-00-%1-%2")
                                .arg(options_.index / 256, 2, 16, QChar('0'))
                                .arg(options_.index % 256, 2, 16, QChar('0'))
                                .toUpper();
        // Written only when missing, so a process started again in the same folder keeps its
        // files.
        if (!QFile::exists(config_files::mac_file_name))
            write_mac_config(mac);
        if (!QFile::exists(config_files::db_file_name))
            write_db_config({qEnvironmentVariable("KIOLAN_CAMPAIGN_DATABASE"), "127.0.0.1",
                             QString::fromStdString(bench::environment("KIOLAN_TEST_DB_STATION_USER")),
                             QString::fromStdString(bench::file_text(
                                 bench::environment("KIOLAN_TEST_DB_STATION_PASSWORD_FILE")))});
    }

    // A start of the client: a new Kiosk and its start-up, which replays the journal.
    void boot() {
        // The old Kiosk goes before the new one is made, so two never share the fake platform. The
        // signal connections to its parts go with it.
        kiosk_.reset();
        running_ = Running::none;
        kiosk_ = std::make_unique<Kiosk>(fake_.platform());
        part_of<UpdateCheck>(*kiosk_).stop();
        kiosk_->window().show();
        QObject::connect(&part_of<SessionEnd>(*kiosk_), &SessionEnd::session_closed, [this] { closed(); });
        QObject::connect(&part_of<ReservationPoll>(*kiosk_), &ReservationPoll::reservation_found,
                         [this](const OpenReservation &r) { record_.write("found", r.id_resa, r.id_user); });
        QObject::connect(&part_of<ReservationPoll>(*kiosk_), &ReservationPoll::workshop_found,
                         [this](std::uint32_t id_atelier) { record_.write("workshop_found", id_atelier); });
        // Due times start invalid, so each duty's first tick falls one interval after it is first
        // seen running.
        duties_.clear();
        for (Duty *duty :
             std::initializer_list<Duty *>{&part_of<SessionTick>(*kiosk_), &part_of<ReservationPoll>(*kiosk_),
                                           &part_of<WorkshopWatch>(*kiosk_), &part_of<Heartbeat>(*kiosk_),
                                           &part_of<DatabaseRetry>(*kiosk_)})
            duties_.push_back({duty, QDateTime()});
        record_.write("boot");
        part_of<StartUp>(*kiosk_).start_up_sequence();
        stuck_seconds_ = 0;
    }

    const Session &session() const { return session_of(*kiosk_); }

    // The answers of the database and command workers, as the event loop would apply them.
    void apply_answers() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    // Answers are applied and the state is observed after each step, so a session started by a
    // tick or by the person is recorded before the next step runs.
    void one_second() {
        advance_clock();
        apply_answers();
        observe();
        tick_duties_due();
        apply_answers();
        observe();
        act();
        apply_answers();
        observe();
    }

    // The wall clock moves to the timeline's time and the monotonic clock
    // with it, as on a workstation: the session's count follows the
    // monotonic clock. A wall clock stepped back leaves the monotonic one.
    void advance_clock() {
        const QDateTime now = options_.timeline.fake_now();
        // Forward time advances both clocks. A step back, or none, only sets the wall clock, so
        // the session count never runs backwards.
        const qint64 passed = fake_.clock.now().msecsTo(now);
        if (passed > 0)
            fake_.clock.advance(std::chrono::milliseconds(passed));
        else
            fake_.clock.set(now);
    }

    // Each running duty ticks when its interval has passed, as its timer would.
    void tick_duties_due() {
        const QDateTime now = fake_.clock.now();
        for (auto &[duty, due] : duties_) {
            // A stopped duty loses its due time, so when it starts again it waits a full interval.
            if (!duty->is_running()) {
                due = QDateTime();
                continue;
            }
            if (!due.isValid())
                due = now.addMSecs(duty->interval());
            if (now < due)
                continue;
            // The next due time counts from now, not from the missed one, so each duty ticks at
            // most once per call, with no bunch of catch-up ticks.
            due = now.addMSecs(duty->interval());
            duty->tick();
        }
    }

    // The order decides when several hold: workshop first, then visitor, then staff, but staff
    // only with its window in the tray.
    Running running_now() {
        if (part_of<WorkshopWatch>(*kiosk_).is_running())
            return Running::workshop;
        if (part_of<SessionTick>(*kiosk_).is_running())
            return Running::visitor;
        if (is_staff(session().status_user()) && part_of<TrayIcon>(*kiosk_).window_in_tray())
            return Running::staff;
        return Running::none;
    }

    // Notes the starts of sessions and the rows they come to run on.
    void observe() {
        // A booked row and a workshop found by the same poll both start.
        const bool both =
            part_of<WorkshopWatch>(*kiosk_).is_running() && part_of<SessionTick>(*kiosk_).is_running();
        // Written only when the state turns from not both to both, not on every second that it
        // lasts.
        if (both && !both_)
            record_.write("both", "visitor", "workshop", session().id_resa(), session().id_atelier());
        both_ = both;
        const Running now = running_now();
        if (now == running_) {
            // The same kind still running on another row: only the new row is noted, not a new
            // start.
            if (now != Running::none && session().id_resa() != id_resa_) {
                id_resa_ = session().id_resa();
                record_.write("resa", id_resa_);
            }
            return;
        }
        if (running_ != Running::none && now != Running::none)
            record_.write("switch", name_of(running_), name_of(now));
        // closed() sets running_ to none, so a session still here at a change was not closed
        // through it.
        if (running_ != Running::none && !closed_)
            // A session gone without its close kept.
            record_.write("vanished", name_of(running_), session().id_user(), id_resa_);
        running_ = now;
        closed_ = false;
        if (now == Running::none)
            return;
        id_resa_ = session().id_resa();
        record_.write("start", name_of(now), session().id_user(), id_resa_, session().id_atelier(),
                      session().elapsed_seconds());
    }

    // The close kept by the session's end: what its row is to be closed with.
    void closed() {
        // Runs on the session_closed signal, before observe sees the session gone. Setting
        // running_ to none here keeps observe from recording it as vanished.
        const ReservationClose close = session().close();
        record_.write("end", name_of(running_), session().id_user(), close.id_resa,
                      session().elapsed_seconds(), close.duree_resa, static_cast<int>(close.status_resa));
        closed_ = true;
        running_ = Running::none;
    }

    // True with a chance of one in one_in. chance(100) each fake second means about one logout per
    // 100 fake seconds.
    bool chance(int one_in) { return std::uniform_int_distribution<int>(1, one_in)(random_) == 1; }
    bool on(const char *screen) {
        QWidget *visible = kiosk_->window().visible_screen();
        return visible && visible->objectName() == screen;
    }
    template <typename T> T *control(const char *name) { return kiosk_->window().findChild<T *>(name); }

    // The crowd: what the person at the workstation does in this second.
    void act() {
        if (running_ == Running::visitor) {
            if (on("Compteur_temps") && chance(100)) {
                control<QAbstractButton>("Compteur_Bouton_deconnexion")->click();
                // The confirmation is clicked only when the counter shows its question.
                if (QMessageBox *question = control<CounterStrip>("Compteur_temps")->question())
                    question->findChild<QAbstractButton *>("Compteur_question_oui")->click();
            }
            return;
        }
        if (running_ == Running::staff) {
            if (chance(60))
                part_of<SessionEnd>(*kiosk_).log_out_staff();
            return;
        }
        if (running_ == Running::workshop)
            return;
        if (on("Renseignement")) {
            // One second in three on this screen, the Internet box is ticked and the form
            // validated.
            if (chance(3)) {
                control<QCheckBox>("CheckBox_Internet")->setChecked(true);
                control<QAbstractButton>("Bouton_valider")->click();
            }
            return;
        }
        if (on("Identification")) {
            // Reset on the login screen, so only time spent away from it and from any session
            // counts toward the restart.
            stuck_seconds_ = 0;
            if (chance(12))
                log_in();
            return;
        }
        // Neither a login nor a session: the set-up path, which the retry
        // leaves once the database answers, or the waiting screen. A
        // workstation left there for ten minutes is started again, as its
        // staff would.
        if (++stuck_seconds_ == 600) {
            record_.write("stuck", kiosk_->window().visible_screen()
                                       ? kiosk_->window().visible_screen()->objectName()
                                       : QString("none"));
            boot();
        }
    }

    void log_in() {
        const int n = options_.index;
        // Out of 100: 1–70 is the station's own visitor, 71–82 the visitor of a random station
        // (possibly this one), 83–95 its own staff account, and 96–100 its own visitor with a
        // wrong password.
        const int draw = std::uniform_int_distribution<int>(1, 100)(random_);
        QString login, password;
        if (draw <= 70) {
            login = QString("v%1").arg(n), password = QString("p%1").arg(n);
        } else if (draw <= 82) {
            const int other = std::uniform_int_distribution<int>(1, options_.stations)(random_);
            login = QString("v%1").arg(other), password = QString("p%1").arg(other);
        } else if (draw <= 95) {
            login = QString("s%1").arg(n), password = QString("q%1").arg(n);
        } else {
            login = QString("v%1").arg(n), password = "faux";
        }
        record_.write("type", login, password == "faux" ? "wrong" : "right");
        control<QLineEdit>("Identification_labeledit_identifiant")->setText(login);
        QLineEdit *field = control<QLineEdit>("Identification_labeledit_mot_de_passe");
        field->setText(password);
        // Return in the password field submits the login, as the keyboard would.
        QTest::keyClick(field, Qt::Key_Return);
    }

    StationOptions options_;
    std::mt19937 random_;
    FakePlatform fake_;
    Record record_;
    std::unique_ptr<Kiosk> kiosk_;
    // Each duty ticked by hand, with its next due time on the fake clock, or invalid while it is
    // not running.
    std::vector<std::pair<Duty *, QDateTime>> duties_;
    Running running_ = Running::none;
    std::uint32_t id_resa_ = 0;
    // Set when closed() recorded the end; cleared when observe sees the running kind change.
    bool closed_ = false;
    bool both_ = false;
    int stuck_seconds_ = 0;
};

} // namespace

int run_station(const StationOptions &options) {
    // Installed before the station is built, so a SIGTERM during boot sets the flag instead of
    // killing the process.
    std::signal(SIGTERM, request_stop);
    Station station(options);
    return station.run();
}
