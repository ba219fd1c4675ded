#include "platform/DisplayAccess.h"

#include <X11/Xauth.h>
#include <X11/Xlib.h>
#include <X11/extensions/security.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr char cookie_protocol[] = "MIT-MAGIC-COOKIE-1";
// Seconds an authorization outlives its last connection when nobody revokes it
// (a client that ended during a session): the visitor's desktop keeps its own
// connections open for as long as the session lasts.
constexpr unsigned int unused_authorization_seconds = 60;

// Set by the error handler for the connections opened here.
std::atomic<int> last_error_code{0};

// Xlib's default handler ends the program on any error; the connections of
// this file note theirs instead. Qt's own connection does not go through Xlib's.
int record_error(Display *, XErrorEvent *event) {
    last_error_code = event->error_code;
    return 0;
}

struct DisplayCloser {
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

struct XauthFree {
    void operator()(Xauth *auth) const { XSecurityFreeXauth(auth); }
};

// A connection whose server has the SECURITY extension, or none.
DisplayConnection open_display() {
    DisplayConnection display(XOpenDisplay(nullptr));
    int major = 0, minor = 0;
    if (display && !XSecurityQueryExtension(display.get(), &major, &minor))
        display.reset();
    return display;
}

} // namespace

X11DisplayAccess::X11DisplayAccess() {
    XSetErrorHandler(record_error);
}

std::optional<DisplayAuthorization> X11DisplayAccess::grant_untrusted() {
    const DisplayConnection display = open_display();
    if (!display)
        return std::nullopt;
    // Only the protocol's name is asked for: the server makes the cookie.
    Xauth request{};
    request.name = const_cast<char *>(cookie_protocol);
    request.name_length = static_cast<unsigned short>(std::strlen(cookie_protocol));
    XSecurityAuthorizationAttributes attributes{};
    attributes.trust_level = XSecurityClientUntrusted;
    attributes.timeout = unused_authorization_seconds;
    XSecurityAuthorization id = 0;
    last_error_code = 0;
    const std::unique_ptr<Xauth, XauthFree> granted(XSecurityGenerateAuthorization(
        display.get(), &request, XSecurityTrustLevel | XSecurityTimeout, &attributes, &id));
    XSync(display.get(), False);
    if (!granted || last_error_code != 0 || granted->data_length == 0)
        return std::nullopt;
    return DisplayAuthorization{id, QByteArray(granted->data, granted->data_length)};
}

bool X11DisplayAccess::revoke(unsigned long id) {
    const DisplayConnection display = open_display();
    if (!display)
        return false;
    last_error_code = 0;
    XSecurityRevokeAuthorization(display.get(), id);
    XSync(display.get(), False);
    return last_error_code == 0;
}

} // namespace platform
