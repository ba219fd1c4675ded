// The visitor's programs on a display of their own, under the kiosk session's
// openbox: the real client starts a nested X server for the session and runs
// the start command on it, with its cookie on standard input. The programs
// work there; nothing they do there (a full-screen cover holding the
// keyboard, a grab of their whole server) hides the counter strip or delays
// the client; and at the session's end their display goes, and they with it.
#include "client/configuration/ConfigFiles.h"
#include "client/configuration/NetworkIdentity.h"
#include "platform/Network.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr const char *probe = DISPLAY_PROBE;
constexpr const char *strip_title = "Kiolan - Compteur Temps";
// The colour of the probe's cover.
constexpr QRgb cover_colour = 0xffff00ff;

QString read_text(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class VisitorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear_tables();
        add_espace_without_plans(db);
        db.exec("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
                "(5, 'cmartin', MD5('secret'), 1)");
        folder.bind_test_database();
        folder.write_connection_mode();
        write_settings();
    }

    void TearDown() override {
        for (QProcess *process : {&kiolan, &openbox}) {
            process->kill();
            process->waitForFinished();
        }
        // The visitor's programs, which the test's stop command leaves running.
        QProcess::execute("pkill", {"-KILL", "-f", QString(probe) + " keymap 600"});
        QProcess::execute("pkill", {"-KILL", "-f", "xterm -T visiteur-terminal"});
    }

    // The visitor's desktop: a terminal and a program reading the keyboard's
    // state for as long as it can, both with the cookie the client gives on
    // standard input; what the command was given is noted. The stop command
    // leaves them running.
    void write_settings() {
        const QString dir = folder.path();
        const QString start =
            QString("umask 077; read cookie; echo \\\"$DISPLAY $KIOLAN_VISITOR_TASKS_MAX "
                    "$KIOLAN_VISITOR_MEMORY_MAX\\\" "
                    ">'%1/visitor.env'; xauth -f '%1/visitor.auth' add \\\"$DISPLAY\\\" MIT-MAGIC-COOKIE-1 "
                    "\\\"$cookie\\\"; export XAUTHORITY='%1/visitor.auth'; "
                    "setsid xterm -T visiteur-terminal -e sleep 600 </dev/null >/dev/null 2>&1 & "
                    "setsid '%2' keymap 600 >'%1/keymap.out' 2>&1 </dev/null &")
                .arg(dir, probe);
        QFile ini(folder.file("kiolan.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QString("[desktop]\nvisitor_account=visiteur\nvisitor_start_command=\"%1\"\n"
                          "visitor_stop_command=true\n")
                      .arg(start)
                      .toUtf8());
    }

    // openbox as the kiosk session starts it, once it has set itself up.
    void start_openbox() {
        ASSERT_TRUE(::start_openbox(openbox, display.environment(), KIOLAN_OPENBOX_CONFIG, folder.path()));
    }

    void start_kiolan() { ASSERT_TRUE(::start_kiolan(kiolan, display.environment(), folder.path())); }

    // A program's environment on the display named, with the visitor's authorization.
    QProcessEnvironment visitor_environment(const QString &on) const {
        QProcessEnvironment env = display.environment();
        env.insert("DISPLAY", on);
        env.insert("XAUTHORITY", folder.file("visitor.auth"));
        return env;
    }

    // The probe run with the visitor's authorization on the display named: its one line.
    QString as_visitor(const QString &on, const QStringList &arguments) const {
        QProcess run;
        run.setProcessEnvironment(visitor_environment(on));
        run.start(probe, arguments);
        run.waitForFinished(10000);
        return QString::fromLatin1(run.readAllStandardOutput()).trimmed();
    }

    // The probe left running on the visitor's display once it says line.
    bool visitor_holds(QProcess &process, const QString &on, const QStringList &arguments,
                       const QString &line) {
        process.setProcessEnvironment(visitor_environment(on));
        process.start(probe, arguments);
        return process.waitForReadyRead(10000) && QString::fromLatin1(process.readLine()).trimmed() == line;
    }

    // The windows of the visitor's display, as xwininfo lists them.
    QString visitor_windows(const QString &on) const {
        QProcess xwininfo;
        xwininfo.setProcessEnvironment(visitor_environment(on));
        xwininfo.start("xwininfo", {"-root", "-tree"});
        xwininfo.waitForFinished(5000);
        return QString::fromUtf8(xwininfo.readAllStandardOutput());
    }

    // The client's screen as the person in front of it sees it.
    QImage screen() const {
        const QString shot = folder.file("screen.png");
        display.run("import", {"-window", "root", shot});
        return QImage(shot);
    }

    // The part of the client's screen a window covers, as xwininfo gives it.
    QRect geometry(const QString &window) const {
        static const QRegularExpression numbers("Absolute upper-left X:\\s+(-?\\d+).*Absolute upper-left "
                                                "Y:\\s+(-?\\d+).*Width:\\s+(\\d+).*Height:\\s+(\\d+)",
                                                QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match =
            numbers.match(QString::fromLatin1(display.run("xwininfo", {"-id", window})));
        const QRect screen_area(0, 0, 1280, 1024);
        return match.hasMatch() ? QRect(match.captured(1).toInt(), match.captured(2).toInt(),
                                        match.captured(3).toInt(), match.captured(4).toInt())
                                      .intersected(screen_area)
                                : QRect();
    }

    // Whether the full-screen visitor login shows; under openbox the client's
    // windows sit inside openbox's frames, hence the whole tree.
    bool login_shows() const {
        static const QRegularExpression login("\"Kiolan\": \\(.*\\)\\s+1280x1024\\+");
        return login.match(display.windows()).hasMatch();
    }

    // The screen with the cursor the client's display draws over it, as the
    // person in front of it sees both.
    QImage screen_with_cursor() const {
        QImage shot = screen().convertToFormat(QImage::Format_ARGB32);
        QProcess run;
        run.setProcessEnvironment(display.environment());
        run.start(probe, {"cursor-image"});
        run.waitForFinished(10000);
        const QByteArray said = run.readAllStandardOutput();
        const QList<QByteArray> head = said.left(said.indexOf('\n')).split(' ');
        if (shot.isNull() || head.size() != 4)
            return QImage();
        const int width = head[0].toInt(), height = head[1].toInt();
        const QByteArray pixels = said.mid(said.indexOf('\n') + 1);
        if (pixels.size() != qsizetype(width) * height * 4)
            return QImage();
        const QImage cursor(reinterpret_cast<const uchar *>(pixels.constData()), width, height,
                            QImage::Format_ARGB32_Premultiplied);
        QPainter(&shot).drawImage(head[2].toInt(), head[3].toInt(), cursor);
        return shot;
    }

    // How many pixels of the area differ between two pictures of the screen.
    static int changed_pixels(const QImage &before, const QImage &after, const QRect &area) {
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y);
        return changed;
    }

    // Logs the visitor in with the keyboard alone; the nested display's name
    // once its start command ran.
    QString log_in_and_wait_for_the_visitors_display() {
        // A minute: a machine busy with other work starts the client slowly.
        if (!eventually([this] { return login_shows(); }, 60000))
            return QString();
        display.run("xdotool", {"type", "--delay", "30", "cmartin"});
        display.run("xdotool", {"key", "Tab"});
        display.run("xdotool", {"type", "--delay", "30", "secret"});
        display.run("xdotool", {"key", "Return"});
        if (!eventually([this] { return !read_text(folder.file("visitor.env")).isEmpty(); }, 20000))
            return QString();
        return read_text(folder.file("visitor.env")).split(' ').value(0);
    }

    QString window_id(const QString &title) const {
        return QString::fromLatin1(display.run("xdotool", {"search", "--name", title}).split('\n').first());
    }

    TestDatabase &db = TestDatabase::instance();
    WorkingFolder folder;
    VirtualDisplay display{{"-screen", "0", "1280x1024x24"}, true};
    QProcess openbox;
    QProcess kiolan;
};

TEST_F(VisitorDisplayTest, TheVisitorsProgramsRunOnADisplayOfTheirOwnThatEndsWithTheSession) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_openbox();
    start_kiolan();
    ASSERT_TRUE(eventually([this] { return login_shows(); }, 30000)) << display.windows().toStdString();
    display.run("xdotool", {"type", "--delay", "30", "cmartin"});
    display.run("xdotool", {"key", "Tab"});
    display.run("xdotool", {"type", "--delay", "30", "secret"});
    display.run("xdotool", {"key", "Return"});
    ASSERT_TRUE(eventually([this] { return !window_id(strip_title).isEmpty(); }, 15000));

    // The start command ran on another display, with the visitor's limits.
    ASSERT_TRUE(eventually([this] { return !read_text(folder.file("visitor.env")).isEmpty(); }, 20000));
    const QStringList given = read_text(folder.file("visitor.env")).split(' ');
    ASSERT_EQ(given.size(), 3);
    const QString nested = given[0];
    EXPECT_NE(nested, display.name());
    EXPECT_EQ(given[1], "512");
    EXPECT_EQ(given[2].trimmed(), "auto");

    // The visitor's terminal opens its window there, not on the client's display,
    // which the visitor's authorization does not open.
    EXPECT_TRUE(eventually([&] { return visitor_windows(nested).contains("\"visiteur-terminal\""); }, 20000))
        << visitor_windows(nested).toStdString();
    EXPECT_FALSE(display.windows().contains("visiteur-terminal"));
    EXPECT_EQ(as_visitor(display.name(), {"connect"}), "refused");

    // A cover the size of the screen holding the keyboard, on the visitor's
    // display: the strip's own pixels stay on the client's screen.
    const QRect strip = geometry(window_id(strip_title));
    ASSERT_TRUE(strip.isValid());
    const QImage before = screen();
    QProcess cover;
    ASSERT_TRUE(visitor_holds(cover, nested, {"cover", "600"}, "covered"));
    display.run("xdotool", {"mousemove", "300", "600", "click", "1"});
    QImage covered;
    ASSERT_TRUE(eventually(
        [&] {
            covered = screen();
            return !covered.isNull() && covered.pixel(300, 600) == cover_colour;
        },
        10000));
    int changed = 0, red = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x) {
            changed += covered.pixel(x, y) != before.pixel(x, y);
            red += covered.pixel(x, y) == cover_colour;
        }
    EXPECT_EQ(red, 0);
    // The counter's figures may have moved on meanwhile.
    EXPECT_LT(changed, strip.width() * strip.height() / 10) << changed << " pixels of the strip changed";

    // A grab of the visitor's whole server holds no part of the client: a
    // row closed from outside ends the session at once.
    QProcess grab;
    ASSERT_TRUE(visitor_holds(grab, nested, {"grab-server", "600"}, "grabbed"));
    QElapsedTimer closing;
    closing.start();
    db.exec("UPDATE tab_resa SET status_resa = 1");
    EXPECT_TRUE(eventually([this] { return login_shows(); }, 5000))
        << display.windows().toStdString()
        << db.value("SELECT status_resa FROM tab_resa").toString().toStdString();
    std::cout << "session ended " << closing.elapsed() << " ms after its row was closed, under a grab\n";

    // The visitor's display is gone, and every program on it has lost it.
    EXPECT_TRUE(eventually([this] { return read_text(folder.file("keymap.out")).contains("lost"); }, 10000))
        << read_text(folder.file("keymap.out")).toStdString();
    EXPECT_TRUE(cover.waitForFinished(5000));
    EXPECT_TRUE(grab.waitForFinished(5000));
    EXPECT_EQ(as_visitor(nested, {"connect"}), "refused");
    EXPECT_TRUE(eventually(
        [] {
            return QProcess::execute("pgrep", {"-f", "xterm -T visiteur-terminal"}) != 0;
        },
        10000));
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

// A visitor's program that sets a cursor the size of the screen (a picture of
// the login following the pointer): the nested display draws it inside its
// own screen, and over the strip the client's display shows the strip.
TEST_F(VisitorDisplayTest, AScreenSizedCursorOfTheVisitorsLeavesTheStripInSight) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_openbox();
    start_kiolan();
    const QString nested = log_in_and_wait_for_the_visitors_display();
    ASSERT_FALSE(nested.isEmpty()) << display.windows().toStdString();
    const QRect strip = geometry(window_id(strip_title));
    ASSERT_EQ(strip, QRect(961, 0, 319, 200));
    display.run("xdotool", {"mousemove", "640", "512"});
    const QImage before = screen_with_cursor();

    QProcess cursor;
    ASSERT_TRUE(visitor_holds(cursor, nested, {"big-cursor", "600"}, "cursor set"));
    for (const QString x : {"640", "900", "1200"}) {
        display.run("xdotool", {"mousemove", x, "512"});
        QImage seen;
        // The visitor's cursor shows where the pointer is, on the visitor's display.
        ASSERT_TRUE(eventually(
            [&] {
                seen = screen_with_cursor();
                return !seen.isNull() && seen.pixel(x.toInt(), 512) == cover_colour;
            },
            10000))
            << "no cursor of the visitor's at " << x.toStdString();
        EXPECT_EQ(seen.pixel(x.toInt(), 300), cover_colour);
        int magenta = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int px = strip.left(); px <= strip.right(); ++px)
                magenta += seen.pixel(px, y) == cover_colour;
        EXPECT_EQ(magenta, 0) << "the visitor's cursor over the strip, pointer at " << x.toStdString();
        // The counter's figures may have moved on meanwhile.
        EXPECT_LT(changed_pixels(before, seen, strip), strip.width() * strip.height() / 10);
    }
}

// The strip dragged, resized, moved, minimised by another program of the
// client's display, and asked to move by openbox's own protocol: it stays,
// or is back at once, as it was shown.
TEST_F(VisitorDisplayTest, TheStripStaysWhereAndAsItIsShown) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_openbox();
    start_kiolan();
    ASSERT_FALSE(log_in_and_wait_for_the_visitors_display().isEmpty()) << display.windows().toStdString();
    const QString strip = window_id(strip_title);
    const QRect place(961, 0, 319, 200);
    ASSERT_TRUE(eventually([&] { return geometry(strip) == place; }, 10000));
    display.run("xdotool", {"mousemove", "640", "512"});
    const QImage before = screen();

    const QString x = QString::number(place.left()), bottom = QString::number(place.bottom());
    const std::vector<std::pair<const char *, std::vector<QStringList>>> attempts{
        {"a drag of its left border",
         {{"mousemove", "--sync", x, "100"},
          {"mousedown", "1"},
          {"mousemove", "--sync", "1270", "100"},
          {"mouseup", "1"}}},
        {"a drag of its bottom left corner",
         {{"mousemove", "--sync", x, bottom},
          {"mousedown", "1"},
          {"mousemove", "--sync", "1275", "5"},
          {"mouseup", "1"}}},
        {"a drag of its top",
         {{"mousemove", "--sync", "1100", "0"},
          {"mousedown", "1"},
          {"mousemove", "--sync", "300", "700"},
          {"mouseup", "1"}}},
        {"another program's resize", {{"windowsize", strip, "10", "1"}}},
        {"another program's move", {{"windowmove", strip, "0", "900"}}},
        {"a minimise", {{"windowminimize", strip}}},
        {"openbox's move by the pointer",
         {{"mousemove", "--sync", "1100", "100"},
          {"mousedown", "1"},
          {"mousemove", "--sync", "300", "700"},
          {"mouseup", "1"}}},
    };
    for (const auto &[what, steps] : attempts) {
        if (QString(what).startsWith("openbox's"))
            display.run(probe, {"wm-move", strip});
        for (const QStringList &step : steps)
            display.run("xdotool", step);
        EXPECT_TRUE(eventually([&] { return geometry(strip) == place; }, 2000))
            << what << ": " << display.run("xwininfo", {"-id", strip}).toStdString();
        display.run("xdotool", {"mousemove", "640", "512"});
        QImage after;
        EXPECT_TRUE(eventually(
            [&] {
                after = screen();
                return changed_pixels(before, after, place) < place.width() * place.height() / 10;
            },
            2000))
            << what << ": " << changed_pixels(before, after, place) << " pixels of the strip changed";
    }
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

// The last warning comes while the visitor works on their display: it shows
// on the strip, but the keyboard stays with the visitor's program, and the
// Space pressed next is the program's, not "Deconnexion"'s.
TEST_F(VisitorDisplayTest, TheLastWarningLeavesTheKeyboardWithTheVisitorsDisplay) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    // Two minutes a day: the 1-minute warning comes a minute into the session.
    db.exec("UPDATE tab_config SET activation_forfait = 1 WHERE id_espace = 1");
    db.exec("UPDATE tab_config_logiciel SET deconnexion_auto_logiciel = 1, affichage_temps_logiciel = 1");
    db.exec("INSERT INTO tab_forfait (id_forfait, nom_forfait, type_forfait, nombre_temps_affectation, "
            "unite_temps_affectation, frequence_temps_affectation, status_forfait, date_debut_forfait, "
            "temps_forfait_illimite) VALUES (5, 'Forfait 5', 1, 2, 1, 1, 1, '2020-01-01', 1)");
    db.exec("INSERT INTO rel_forfait_user (id_forfait, id_user) VALUES (5, 5)");
    db.exec("INSERT INTO rel_forfait_espace (id_forfait, id_espace) VALUES (5, 1)");
    start_openbox();
    start_kiolan();
    const QString nested = log_in_and_wait_for_the_visitors_display();
    ASSERT_FALSE(nested.isEmpty()) << display.windows().toStdString();
    QProcess keys;
    ASSERT_TRUE(visitor_holds(keys, nested, {"keys", "600"}, "shown"));
    // The visitor clicks into their display and types.
    display.run("xdotool", {"mousemove", "400", "600", "click", "1"});
    QString typed;
    const auto keys_seen = [&](const QString &line) {
        return eventually(
            [&] {
                keys.waitForReadyRead(100);
                typed += QString::fromLatin1(keys.readAll());
                return typed.contains(line);
            },
            5000);
    };
    display.run("xdotool", {"type", "a"});
    ASSERT_TRUE(keys_seen("key a")) << typed.toStdString();
    const QString focus_before = display.run("xdotool", {"getwindowfocus"}).trimmed();

    // The warning, a minute before the end, in the strip's notice below its button.
    const QString strip = window_id(strip_title);
    ASSERT_EQ(db.value("SELECT COUNT(*) FROM tab_resa WHERE status_resa = 0").toInt(), 1);
    const QImage strip_before = screen().copy(geometry(strip));
    ASSERT_TRUE(eventually(
        [&] {
            const QImage now = screen().copy(geometry(strip));
            return !now.isNull() && now.copy(0, 140, 319, 60) != strip_before.copy(0, 140, 319, 60);
        },
        90000))
        << "no warning came";
    QThread::msleep(500);
    EXPECT_EQ(display.run("xdotool", {"getwindowfocus"}).trimmed(), focus_before);
    display.run("xdotool", {"key", "space"});
    EXPECT_TRUE(keys_seen("key space")) << typed.toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(window_id(strip_title).isEmpty());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tab_resa WHERE status_resa = 0").toInt(), 1);
}

// The keyboard's way to end a session: the visitor works on their display and
// presses Ctrl+Alt+Q, which their programs never see; the strip's question
// comes up with the keyboard in it. Return ("Non", the default) keeps the
// session and gives the keyboard back to the visitor's display; the chord
// again and Alt+O ("Oui") end it.
TEST_F(VisitorDisplayTest, TheEndChordAsksWithTheKeyboardAndNonGivesItBack) {
    ASSERT_TRUE(display.ready());
    if (!bind_this_machine(db))
        GTEST_SKIP() << "this machine has no network adapter to bind the workstation by";
    start_openbox();
    start_kiolan();
    const QString nested = log_in_and_wait_for_the_visitors_display();
    ASSERT_FALSE(nested.isEmpty()) << display.windows().toStdString();
    QProcess keys;
    ASSERT_TRUE(visitor_holds(keys, nested, {"keys", "600"}, "shown"));
    display.run("xdotool", {"mousemove", "400", "600", "click", "1"});
    QString typed;
    const auto keys_seen = [&](const QString &line) {
        return eventually(
            [&] {
                keys.waitForReadyRead(100);
                typed += QString::fromLatin1(keys.readAll());
                return typed.contains(line);
            },
            5000);
    };
    display.run("xdotool", {"type", "a"});
    ASSERT_TRUE(keys_seen("key a")) << typed.toStdString();
    const QString visitors_focus = display.run("xdotool", {"getwindowfocus"}).trimmed();
    const auto question = [&] { return window_id("^Kiolan - Déconnexion$"); };
    const auto focus = [&] { return display.run("xdotool", {"getwindowfocus"}).trimmed(); };

    display.run("xdotool", {"key", "ctrl+alt+q"});
    ASSERT_TRUE(eventually([&] { return !question().isEmpty(); }, 5000)) << display.windows().toStdString();
    EXPECT_TRUE(eventually([&] { return focus() == question(); }, 3000))
        << "the keyboard is with " << focus().toStdString() << ", not the question";
    display.run("xdotool", {"key", "Return"});
    EXPECT_TRUE(eventually([&] { return question().isEmpty(); }, 5000));
    EXPECT_TRUE(eventually([&] { return focus() == visitors_focus; }, 3000))
        << "the keyboard is with " << focus().toStdString() << ", not the visitor's display";
    display.run("xdotool", {"type", "b"});
    EXPECT_TRUE(keys_seen("key b")) << typed.toStdString();
    EXPECT_FALSE(typed.contains("key q")) << typed.toStdString();
    EXPECT_FALSE(window_id(strip_title).isEmpty());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tab_resa WHERE status_resa = 0").toInt(), 1);

    display.run("xdotool", {"key", "ctrl+alt+q"});
    ASSERT_TRUE(eventually([&] { return !question().isEmpty() && focus() == question(); }, 5000))
        << display.windows().toStdString();
    display.run("xdotool", {"key", "alt+o"});
    EXPECT_TRUE(eventually([this] { return login_shows(); }, 10000)) << display.windows().toStdString();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tab_resa WHERE status_resa = 0").toInt(), 0);
    EXPECT_EQ(kiolan.state(), QProcess::Running);
}

} // namespace
