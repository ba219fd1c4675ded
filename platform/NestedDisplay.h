#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {

// How the visitor's programs reach their display: its name (":N") and the
// MIT-MAGIC-COOKIE-1 data that the server takes, 16 random bytes.
struct NestedDisplayAccess {
    QString name;
    QByteArray cookie;
};

// An X server of the visitor's own, shown inside the client's display: the
// visitor's programs never connect to the server that shows the lock, the
// login or the counter strip, and a new server for each session carries
// nothing (a grab, a selection, the pointer's map, the screen saver, a
// resource) from one person to the next. Used on the command worker's thread.
class NestedDisplay {
public:
    virtual ~NestedDisplay() = default;
    // The running server, or a new one when none runs; none when it could not
    // be started.
    virtual std::optional<NestedDisplayAccess> start() = 0;
    // Ends the server, and with it every connection of its clients; true once
    // it is gone (or none ran). A server not gone is kept: the next end tries
    // it again, and no other server starts meanwhile.
    virtual bool end() = 0;

    // How long a server is given to end after SIGTERM, and again after SIGKILL.
    static constexpr std::chrono::milliseconds default_end_deadline{3000};
};

// Xephyr, drawing into a window of the client's on the client's display: the
// window fills the screen, has no frame and asks the window manager to keep it
// below the other windows (maximised, so that openbox does not take an
// unframed window the size of the screen for a full-screen one, which it puts
// above the others while it has the focus). The server listens on no TCP
// port, takes no grab of the client's keyboard, draws its cursors itself
// (never handing one to the client's server), and accepts only the cookie
// of its authority file, made in folder (private to the client's account) and
// removed at the end.
class XephyrDisplay : public NestedDisplay {
public:
    explicit XephyrDisplay(QString folder, std::chrono::milliseconds end_deadline = default_end_deadline);
    ~XephyrDisplay() override;
    XephyrDisplay(const XephyrDisplay &) = delete;
    XephyrDisplay &operator=(const XephyrDisplay &) = delete;

    std::optional<NestedDisplayAccess> start() override;
    bool end() override;

private:
    struct Running;
    const QString folder_;
    const std::chrono::milliseconds end_deadline_;
    std::unique_ptr<Running> running_;
};

} // namespace platform
