// What the visitor's own display costs, under Xvfb:
//
// 1. The time from the login's "connexion" (Return in the password field) to
//    the visitor's desktop drawn on the client's screen: the real client under
//    the kiosk session's openbox, its nested display started, a first window
//    of the visitor's mapped there and its colour seen on the client's screen.
//    Several sessions, each closed from outside before the next.
// 2. The drawing the visitor gets: frames per second of a 1280 x 720 image
//    put with XPutImage (as a video player without acceleration would), and
//    of a loop of rectangles and lines, drawn straight on Xvfb and through
//    the nested display, each frame waited for; and their ratios.
// 3. Where chromium is installed, a browser on either display: the time from
//    its start to a local page drawn, and the frames per second of a page that
//    draws a moving 1280 x 720 picture in a canvas (a video's stand-in).
//
// Run by bench/visitor-display.sh, which gives it a private database server.
#include "platform/NestedDisplay.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WorkingFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr const char *probe = DISPLAY_PROBE;
constexpr int sessions = 5;
constexpr double drawing_seconds = 3;
constexpr unsigned long desktop_colour = 0x17c3a5;

struct DisplayCloser {
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, DisplayCloser>;

// A connection to name with the authority file given.
Connection connect_to(const QString &name, const QString &authority) {
    qputenv("XAUTHORITY", authority.toLocal8Bit());
    return Connection(XOpenDisplay(name.toLocal8Bit().constData()));
}

unsigned long pixel_at(Display *display, int x, int y) {
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The real client through several sessions: for each, the milliseconds from
// Return on the login to the visitor's first window seen on the screen.
std::vector<double> desktop_times() {
    TestDatabase &db = TestDatabase::instance();
    db.clear_tables();
    add_espace_without_plans(db);
    db.exec("INSERT INTO tab_user (id_user, login_user, pass_user, status_user) VALUES "
            "(5, 'cmartin', MD5('secret'), 1)");
    WorkingFolder folder;
    folder.bind_test_database();
    folder.write_connection_mode();
    if (!bind_this_machine(db)) {
        std::puts("no network adapter to bind the workstation by: no desktop time");
        return {};
    }
    // The visitor's desktop: one window of a known colour.
    const QString start =
        QString("read cookie; xauth -q -f '%1/visitor.auth' add \\\"$DISPLAY\\\" MIT-MAGIC-COOKIE-1 "
                "\\\"$cookie\\\"; XAUTHORITY='%1/visitor.auth' setsid '%2' window %3 100 100 400 "
                "300 600 </dev/null >/dev/null 2>&1 &")
            .arg(folder.path(), probe, QString::number(desktop_colour, 16));
    QFile ini(folder.file("kiolan.ini"));
    ini.open(QIODevice::Append);
    ini.write(
        QString(
            "[desktop]\nvisitor_account=visiteur\nvisitor_start_command=\"%1\"\nvisitor_stop_command=true\n")
            .arg(start)
            .toUtf8());
    ini.close();

    VirtualDisplay display({"-screen", "0", "1280x1024x24", "-noreset"}, true);
    QProcess openbox, kiolan;
    QProcessEnvironment env = display.environment();
    env.insert("HOME", folder.path());
    openbox.setProcessEnvironment(env);
    openbox.start("openbox", {"--sm-disable", "--config-file", KIOLAN_OPENBOX_CONFIG});
    kiolan.setProcessEnvironment(display.environment());
    kiolan.setWorkingDirectory(folder.path());
    kiolan.start(KIOLAN_BINARY_DIR "/kiolan", {});
    const Connection screen = connect_to(display.name(), display.environment().value("XAUTHORITY"));
    static const QRegularExpression login("\"Kiolan\": \\(.*\\)\\s+1280x1024\\+");
    std::vector<double> times;
    for (int session = 0; session < sessions && screen; ++session) {
        if (!eventually([&] { return login.match(display.windows()).hasMatch(); }, 30000))
            break;
        QThread::msleep(500);
        display.run("xdotool", {"type", "--delay", "20", "cmartin"});
        display.run("xdotool", {"key", "Tab"});
        display.run("xdotool", {"type", "--delay", "20", "secret"});
        QElapsedTimer timer;
        timer.start();
        display.run("xdotool", {"key", "Return"});
        while (pixel_at(screen.get(), 300, 250) != desktop_colour && timer.elapsed() < 20000)
            QThread::msleep(5);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        std::printf("session %d: the visitor's desktop drawn %.0f ms after \"connexion\"\n", session + 1,
                    times.back());
        std::fflush(stdout);
        db.exec("UPDATE tab_resa SET status_resa = 1");
    }
    for (QProcess *process : {&kiolan, &openbox}) {
        process->kill();
        process->waitForFinished();
    }
    return times;
}

// Frames per second of draw_frame on a 1280 x 720 window of display, each
// frame waited for.
double frames_per_second(Display *display,
                         const std::function<void(Display *, Window, GC, int)> &draw_frame) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1280, 720, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XWindowEvent(display, window, StructureNotifyMask, &event), event.type != MapNotify;)
        ;
    const GC gc = XCreateGC(display, window, 0, nullptr);
    QElapsedTimer timer;
    timer.start();
    int frames = 0;
    while (timer.elapsed() < drawing_seconds * 1000) {
        draw_frame(display, window, gc, frames++);
        XSync(display, False);
    }
    const double fps = frames / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
    return fps;
}

// A video's frame: a 1280 x 720 image whose content moves each frame.
void put_image(Display *display, Window window, GC gc, int frame) {
    static std::vector<uint32_t> pixels(1280 * 720);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] =
            static_cast<uint32_t>((i + static_cast<std::size_t>(frame) * 7919) * 2654435761u) & 0xffffff;
    XImage *image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0,
                                 reinterpret_cast<char *>(pixels.data()), 1280, 720, 32, 0);
    XPutImage(display, window, gc, image, 0, 0, 0, 0, 1280, 720);
    image->data = nullptr; // the pixels are not the image's to free
    XDestroyImage(image);
}

// A window's ordinary drawing: 200 filled rectangles and 100 lines.
void draw_shapes(Display *display, Window window, GC gc, int frame) {
    for (int i = 0; i < 200; ++i) {
        XSetForeground(display, gc, static_cast<unsigned long>((i * 40503 + frame * 977) & 0xffffff));
        XFillRectangle(display, window, gc, (i * 61 + frame * 13) % 1200, (i * 37 + frame * 7) % 660, 80, 60);
    }
    for (int i = 0; i < 100; ++i)
        XDrawLine(display, window, gc, (i * 97) % 1280, 0, (i * 53 + frame) % 1280, 719);
}

// A page of one colour, with a canvas that draws noise every frame and puts
// the frames drawn in the first 5 seconds into the title.
constexpr char browser_page[] = R"(<!DOCTYPE html>
<html><head><title>page</title><style>body{margin:0;background:#3c8d2f}</style></head>
<body><canvas id="c" width="1280" height="720"></canvas><script>
const c = document.getElementById('c').getContext('2d');
const picture = c.createImageData(1280, 720);
let frames = 0, started = 0;
function draw(now) {
  if (!started) started = now;
  const data = picture.data;
  for (let i = 0; i < data.length; i += 4) {
    data[i] = (i + frames * 7919) & 255; data[i + 1] = (i >> 8) & 255; data[i + 2] = frames & 255; data[i + 3] = 255;
  }
  c.putImageData(picture, 0, 0);
  ++frames;
  if (now - started < 5000) requestAnimationFrame(draw); else document.title = 'frames ' + frames;
}
setTimeout(() => requestAnimationFrame(draw), 0);
</script></body></html>)";

struct BrowserFigures {
    double drawn_ms = 0;
    double frames_per_second = 0;
};

// chromium on the display of env, its page's colour looked for on screen (the
// client's display): the time to the page drawn and the canvas' frame rate.
BrowserFigures browser_on(const QProcessEnvironment &env, Display *screen, const QString &page,
                          const QString &profile) {
    BrowserFigures figures;
    // The last run's window gone from the screen first.
    for (QElapsedTimer gone;
         !gone.isValid() || (pixel_at(screen, 640, 850) == 0x3c8d2f && gone.elapsed() < 5000);)
        gone.isValid() ? QThread::msleep(10) : gone.start();
    QProcess browser;
    browser.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    browser.start("chromium",
                  {"--no-sandbox", "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile,
                   "--window-position=0,0", "--window-size=1280,900", "--app=file://" + page});
    while (pixel_at(screen, 640, 850) != 0x3c8d2f && timer.elapsed() < 60000)
        QThread::msleep(10);
    figures.drawn_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    static const QRegularExpression title("frames (\\d+)");
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 30000) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(env);
        xdotool.start("xdotool", {"search", "--name", "^frames [0-9]+$", "getwindowname"});
        xdotool.waitForFinished(5000);
        const QRegularExpressionMatch match =
            title.match(QString::fromLatin1(xdotool.readAllStandardOutput()));
        if (match.hasMatch()) {
            figures.frames_per_second = match.captured(1).toDouble() / 5;
            break;
        }
        QThread::msleep(200);
    }
    browser.kill();
    browser.waitForFinished();
    return figures;
}

void browser_costs(const VirtualDisplay &host, const platform::NestedDisplayAccess &access,
                   const QString &visitor_authority, Display *screen, const QTemporaryDir &folder) {
    if (QStandardPaths::findExecutable("chromium").isEmpty()) {
        std::puts("chromium is not installed: no browser figures");
        return;
    }
    const QString page = folder.filePath("page.html");
    QFile file(page);
    file.open(QIODevice::WriteOnly);
    file.write(browser_page);
    file.close();
    QProcessEnvironment nested_env = host.environment();
    nested_env.insert("DISPLAY", access.name);
    nested_env.insert("XAUTHORITY", visitor_authority);
    // A first run of each fills the disk cache, so that both are timed warm.
    browser_on(host.environment(), screen, page, folder.filePath("profile-direct"));
    const BrowserFigures direct =
        browser_on(host.environment(), screen, page, folder.filePath("profile-direct"));
    browser_on(nested_env, screen, page, folder.filePath("profile-nested"));
    const BrowserFigures nested = browser_on(nested_env, screen, page, folder.filePath("profile-nested"));
    std::printf("chromium page drawn    direct %7.0f ms, nested %7.0f ms\n", direct.drawn_ms,
                nested.drawn_ms);
    std::printf("chromium canvas        direct %7.1f frames/s, nested %7.1f frames/s, nested/direct %.2f\n",
                direct.frames_per_second, nested.frames_per_second,
                direct.frames_per_second > 0 ? nested.frames_per_second / direct.frames_per_second : 0.0);
    std::fflush(stdout);
}

void drawing_costs() {
    VirtualDisplay host({"-screen", "0", "1280x1024x24", "-noreset"}, true);
    QTemporaryDir folder;
    qputenv("DISPLAY", host.name().toLocal8Bit());
    qputenv("XAUTHORITY", host.environment().value("XAUTHORITY").toLocal8Bit());
    platform::XephyrDisplay nested(folder.path());
    const auto access = nested.start();
    if (!access) {
        std::puts("Xephyr did not start: no drawing figures");
        return;
    }
    const QString visitor_authority = folder.filePath("visitor.auth");
    QProcess::execute("xauth", {"-q", "-f", visitor_authority, "add", access->name, ".",
                                QString::fromLatin1(access->cookie.toHex())});
    const Connection direct = connect_to(host.name(), host.environment().value("XAUTHORITY"));
    const Connection through = connect_to(access->name, visitor_authority);
    if (!direct || !through)
        return;
    const struct {
        const char *name;
        void (*draw)(Display *, Window, GC, int);
    } loops[] = {{"XPutImage 1280x720", put_image}, {"rectangles and lines", draw_shapes}};
    for (const auto &loop : loops) {
        const double straight = frames_per_second(direct.get(), loop.draw);
        const double nested_fps = frames_per_second(through.get(), loop.draw);
        std::printf("%-22s direct %7.1f frames/s, nested %7.1f frames/s, nested/direct %.2f\n", loop.name,
                    straight, nested_fps, nested_fps / straight);
        std::fflush(stdout);
    }
    browser_costs(host, *access, visitor_authority, direct.get(), folder);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    drawing_costs();
    const std::vector<double> times = desktop_times();
    if (!times.empty())
        std::printf("the visitor's desktop drawn after \"connexion\": median %.0f ms, worst %.0f ms over %zu "
                    "sessions (goal: 2000 ms)\n",
                    median(times), *std::max_element(times.begin(), times.end()), times.size());
    return 0;
}
