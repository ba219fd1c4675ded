#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

// An authorization to connect to the client's display, for programs that must
// not see the client's windows: the X server's SECURITY extension marks the
// clients that connect with it untrusted, so they cannot read the keyboard
// state, send input to or end trusted clients, nor read their windows. Revoking
// it closes every connection made with it.
struct DisplayAuthorization {
    unsigned long id = 0;
    QByteArray cookie; // the MIT-MAGIC-COOKIE-1 data
};

class DisplayAccess {
public:
    virtual ~DisplayAccess() = default;
    // A new untrusted authorization; none when the display offers no SECURITY
    // extension or cannot be reached.
    virtual std::optional<DisplayAuthorization> grant_untrusted() = 0;
    // Takes an authorization back and closes the connections made with it.
    virtual bool revoke(unsigned long id) = 0;
};

// The X display named by DISPLAY, reached with the client's own authority.
// Each call opens a connection of its own and closes it, so that the thread
// of the client's commands may use it.
class X11DisplayAccess : public DisplayAccess {
public:
    X11DisplayAccess();
    std::optional<DisplayAuthorization> grant_untrusted() override;
    bool revoke(unsigned long id) override;
};

} // namespace platform
