#include "platform/NestedDisplay.h"

#include "platform/PrivateFile.h"

#include <X11/Xauth.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

using namespace std::chrono_literals;

constexpr char cookie_protocol[] = "MIT-MAGIC-COOKIE-1";
constexpr std::size_t cookie_bytes = 16;
// The descriptor the server writes its display number to once it takes connections.
constexpr int display_fd = 3;
// A server that has not said its number by then is given up.
constexpr auto start_deadline = 10s;
constexpr char window_title[] = "Kiolan - affichage du visiteur";

struct ConnectionCloser {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t asked =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, asked, nullptr),
                                                      &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The keyboard's rules, model, layout, variant and options as the client's
// server has them, so that the visitor types with the workstation's layout.
QList<QByteArray> keyboard_names(xcb_connection_t *connection, xcb_window_t root) {
    const xcb_atom_t names = atom(connection, "_XKB_RULES_NAMES");
    const xcb_get_property_cookie_t asked =
        xcb_get_property(connection, 0, root, names, XCB_ATOM_STRING, 0, 1024);
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, asked, nullptr),
                                                       &std::free);
    if (!reply || names == XCB_ATOM_NONE || reply->format != 8)
        return {};
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    return value.split('\0');
}

// The window the server draws into, on the client's display. It is the
// client's own: the visitor's programs reach only the server's.
class HostWindow {
public:
    bool open() {
        int screen_number = 0;
        connection_.reset(xcb_connect(nullptr, &screen_number));
        if (xcb_connection_has_error(connection_.get()))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_.get()));
        for (int i = 0; i < screen_number && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return false;
        screen_ = screens.data;
        return create() && show();
    }

    ~HostWindow() {
        if (connection_ && window_ != XCB_WINDOW_NONE) {
            xcb_destroy_window(connection_.get(), window_);
            xcb_flush(connection_.get());
        }
    }

    xcb_window_t id() const { return window_; }
    uint16_t width() const { return screen_->width_in_pixels; }
    uint16_t height() const { return screen_->height_in_pixels; }
    QList<QByteArray> keyboard() const { return keyboard_names(connection_.get(), screen_->root); }

private:
    bool create() {
        window_ = xcb_generate_id(connection_.get());
        const uint32_t background[] = {screen_->black_pixel};
        return checked(xcb_create_window_checked(
                   connection_.get(), XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, width(), height(),
                   0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_BACK_PIXEL, background)) &&
               describe();
    }

    // What the window manager reads before the window shows: placed at the
    // screen's corner, no frame, maximised and kept below every other window.
    bool describe() {
        xcb_connection_t *c = connection_.get();
        const xcb_atom_t state = atom(c, "_NET_WM_STATE");
        const std::array<xcb_atom_t, 3> states{atom(c, "_NET_WM_STATE_BELOW"),
                                               atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                                               atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ")};
        const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
        const std::array<uint32_t, 5> no_frame{2 /* decorations given */, 0, 0 /* none */, 0, 0};
        // WM_SIZE_HINTS: the user's position and size.
        std::array<uint32_t, 18> size{};
        size[0] = 1 | 2;
        size[3] = width();
        size[4] = height();
        // WM_HINTS: takes the keyboard's focus, for the visitor's programs.
        std::array<uint32_t, 9> hints{};
        hints[0] = 1;
        hints[1] = 1;
        const QByteArray window_class("kiolan-visitor-display\0Kiolan\0", 30);
        const auto put = [&](xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count,
                             const void *data) {
            return checked(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window_, property, type,
                                                       format, count, data));
        };
        return state != XCB_ATOM_NONE && motif != XCB_ATOM_NONE &&
               put(state, XCB_ATOM_ATOM, 32, states.size(), states.data()) &&
               put(motif, motif, 32, no_frame.size(), no_frame.data()) &&
               put(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, size.size(), size.data()) &&
               put(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, hints.size(), hints.data()) &&
               put(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof window_title - 1, window_title) &&
               put(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(window_class.size()),
                   window_class.constData());
    }

    bool show() { return checked(xcb_map_window_checked(connection_.get(), window_)); }

    bool checked(xcb_void_cookie_t request) {
        const ReplyPointer<xcb_generic_error_t> error(xcb_request_check(connection_.get(), request),
                                                      &std::free);
        return !error;
    }

    Connection connection_;
    xcb_screen_t *screen_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};

QByteArray random_cookie() {
    QByteArray cookie(cookie_bytes, '\0');
    if (::getrandom(cookie.data(), cookie_bytes, 0) != static_cast<ssize_t>(cookie_bytes))
        return {};
    return cookie;
}

// The server's authority file, readable by the client's account only, holding
// one cookie that the server takes whatever display its entry names.
class AuthorityFile {
public:
    bool write(const QString &folder, const QByteArray &cookie) {
        QByteArray pattern = QDir(folder).filePath("kiolan-visitor-display-XXXXXX").toLocal8Bit();
        // mkostemp makes the file with mode 0600.
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        path_ = pattern;
        FILE *file = ::fdopen(fd, "w");
        if (!file) {
            ::close(fd);
            return false;
        }
        Xauth entry{};
        entry.family = FamilyWild;
        entry.name = const_cast<char *>(cookie_protocol);
        entry.name_length = sizeof cookie_protocol - 1;
        entry.data = const_cast<char *>(cookie.constData());
        entry.data_length = static_cast<unsigned short>(cookie.size());
        const bool written = XauWriteAuth(file, &entry) == 1;
        return (::fclose(file) == 0) && written;
    }

    ~AuthorityFile() {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }

    QString path() const { return QString::fromLocal8Bit(path_); }

private:
    QByteArray path_;
};

// The server's process, ended and reaped when this goes.
class ServerProcess {
public:
    // Started with fork and exec rather than posix_spawn, to be ended by the
    // kernel with the client's thread that started it: a client that crashes
    // leaves no server behind, which would outlive the window it draws into
    // and keep the visitor's connections open. Its chatter stays out of the
    // client's log; it keeps no other descriptor of the client's; a session
    // of its own, out of the reach of the client's terminal.
    bool spawn(const QByteArray &program, const std::vector<QByteArray> &arguments, int number_fd) {
        std::vector<char *> argv;
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        const FileDescriptor null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (!null_device || number_fd <= STDERR_FILENO)
            return false;
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            // Only async-signal-safe calls until exec.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
                ::_exit(127);
            ::setsid();
            // The visitor's pixmaps grow this server, not the client's: under
            // memory pressure the kernel ends it before the client's X server.
            const int oom_fd = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
            if (oom_fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(oom_fd, "1000", 4);
                ::close(oom_fd);
            }
            const int null_fd = null_device.get();
            if (::dup2(null_fd, STDIN_FILENO) < 0 || ::dup2(null_fd, STDOUT_FILENO) < 0 ||
                ::dup2(null_fd, STDERR_FILENO) < 0)
                ::_exit(127);
            // dup2 onto itself would keep the close-on-exec flag.
            if (number_fd == display_fd ? ::fcntl(display_fd, F_SETFD, 0) < 0
                                        : ::dup2(number_fd, display_fd) < 0)
                ::_exit(127);
            ::close_range(display_fd + 1, ~0U, 0);
            ::execve(program.constData(), argv.data(), environ);
            ::_exit(127);
        }
        pid_ = pid;
        return true;
    }

    // The last try, with the usual deadline; a server still not reaped then
    // is the kernel's to reap once this process ends.
    ~ServerProcess() { end(NestedDisplay::default_end_deadline); }

    bool alive() { return pid_ > 0 && !reaped(); }

    // SIGTERM, a wait with a deadline, then SIGKILL and another; true once
    // reaped. A server that not even SIGKILL ends in time (stuck in the
    // kernel, or held by a tracer) is left to be reaped by a later call.
    bool end(std::chrono::milliseconds deadline) {
        if (pid_ <= 0 || reaped())
            return true;
        ::kill(pid_, SIGTERM);
        if (reaped_within(deadline))
            return true;
        ::kill(pid_, SIGKILL);
        return reaped_within(deadline);
    }

private:
    // Whether the process has ended, reaping it if so.
    bool reaped() {
        int status = 0;
        pid_t got = 0;
        do
            got = ::waitpid(pid_, &status, WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == pid_ || (got < 0 && errno == ECHILD))
            pid_ = 0;
        return pid_ == 0;
    }

    bool reaped_within(std::chrono::steady_clock::duration wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!reaped()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    pid_t pid_ = 0;
};

// The display number the server writes once it takes connections; empty when
// it ends first or says nothing in time.
QByteArray read_display_number(int fd) {
    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + start_deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            if (errno == EINTR && left.count() > 0)
                continue;
            return {};
        }
        char buffer[16];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        number.append(buffer, got);
        if (number.contains('\n'))
            return number.left(number.indexOf('\n')).trimmed();
    }
}

// The server's command line: drawing into window, sized to it, with the
// workstation's keyboard layout. Its cursors are drawn by the server itself,
// into its own screen: a cursor handed to the client's server would be drawn
// above every window there, the counter strip included, at any size the
// visitor's program likes (a picture of the whole screen following the
// pointer). Over the window it draws into, the client's server then shows
// only an invisible one-pixel cursor.
std::vector<QByteArray> server_arguments(const HostWindow &window, const QString &authority) {
    std::vector<QByteArray> arguments{"Xephyr",
                                      "-sw-cursor",
                                      "-displayfd",
                                      QByteArray::number(display_fd),
                                      "-auth",
                                      QFile::encodeName(authority),
                                      "-nolisten",
                                      "tcp",
                                      "-no-host-grab",
                                      "-noreset",
                                      "-br",
                                      "-parent",
                                      QByteArray::number(window.id()),
                                      "-screen",
                                      QByteArray::number(window.width()) + "x" +
                                          QByteArray::number(window.height())};
    const QList<QByteArray> keyboard = window.keyboard();
    const char *const keyboard_options[] = {"-xkb-rules", "-xkb-model", "-xkb-layout", "-xkb-variant",
                                            "-xkb-options"};
    for (qsizetype i = 0; i < qsizetype(std::size(keyboard_options)) && i < keyboard.size(); ++i)
        if (!keyboard[i].isEmpty())
            arguments.insert(arguments.end(), {keyboard_options[i], keyboard[i]});
    return arguments;
}

// Starts the server; its display number once it takes connections, empty
// when it could not be started or did not say it in time.
QByteArray launch(ServerProcess &server, const std::vector<QByteArray> &arguments) {
    const QString program = QStandardPaths::findExecutable("Xephyr");
    int pipe_fds[2];
    if (program.isEmpty() || ::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return {};
    const FileDescriptor read_end(pipe_fds[0]);
    FileDescriptor write_end(pipe_fds[1]);
    if (!server.spawn(QFile::encodeName(program), arguments, write_end.get()))
        return {};
    // Closed here so that a server that ends is seen as the end of the pipe.
    write_end.close();
    const QByteArray number = read_display_number(read_end.get());
    bool is_number = false;
    number.toUInt(&is_number);
    return is_number ? number : QByteArray();
}

} // namespace

struct XephyrDisplay::Running {
    HostWindow window;
    AuthorityFile authority;
    // None while the server has not said its display number.
    std::optional<NestedDisplayAccess> access;
    // Last: ended before the window it draws into goes.
    ServerProcess server;
};

XephyrDisplay::XephyrDisplay(QString folder, std::chrono::milliseconds end_deadline)
    : folder_(std::move(folder)), end_deadline_(end_deadline) {}

XephyrDisplay::~XephyrDisplay() {
    end();
}

std::optional<NestedDisplayAccess> XephyrDisplay::start() {
    if (running_ && running_->access && running_->server.alive())
        return running_->access;
    // No second server while the last one may still hold its clients.
    if (!end())
        return std::nullopt;
    auto running = std::make_unique<Running>();
    const QByteArray cookie = random_cookie();
    if (cookie.isEmpty() || !running->window.open() || !running->authority.write(folder_, cookie))
        return std::nullopt;
    const QByteArray number =
        launch(running->server, server_arguments(running->window, running->authority.path()));
    if (number.isEmpty()) {
        // A server that said nothing in time is ended here, or kept to be
        // ended by the next call.
        if (!running->server.end(end_deadline_))
            running_ = std::move(running);
        return std::nullopt;
    }
    running->access = NestedDisplayAccess{":" + QString::fromLatin1(number), cookie};
    running_ = std::move(running);
    return running_->access;
}

bool XephyrDisplay::end() {
    if (!running_)
        return true;
    // Forgotten only once reaped: a server that outlived its end is still
    // this display's, and every later end tries it again.
    if (!running_->server.end(end_deadline_)) {
        // Signalled to end: no longer a display to give anyone.
        running_->access.reset();
        return false;
    }
    running_.reset();
    return true;
}

} // namespace platform
