// A second X client for the keyboard grab tests.
//
//   keyboard_holder hold   grabs the keyboard, says "held", and lets go once its
//                          standard input closes or gives a line; then says
//                          "released"
//   keyboard_holder probe  says "free" when it could grab the keyboard (and lets
//                          go at once), "taken" when another client holds it
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct DisplayCloser {
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

int grab(Display *display, Window window) {
    const int status = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(display, False);
    return status;
}

int hold(Display *display, Window window) {
    // A window manager starting beside it may hold the keyboard for a moment.
    int status = AlreadyGrabbed;
    for (int attempt = 0; attempt < 100 && (status = grab(display, window)) != GrabSuccess; ++attempt)
        usleep(50 * 1000);
    if (status != GrabSuccess) {
        std::fprintf(stderr, "keyboard_holder: the keyboard could not be grabbed (%d)\n", status);
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    // A line, or the end of the input.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        ;
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    std::puts("released");
    std::fflush(stdout);
    return 0;
}

int probe(Display *display) {
    const int status = grab(display, DefaultRootWindow(display));
    if (status == GrabSuccess) {
        XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
        std::puts("free");
        return 0;
    }
    std::puts(status == AlreadyGrabbed || status == GrabFrozen ? "taken" : "unknown");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "hold" && mode != "probe") {
        std::fprintf(stderr, "usage: keyboard_holder hold | probe\n");
        return 2;
    }
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "keyboard_holder: no X display\n");
        return 1;
    }
    if (mode == "probe")
        return probe(display.get());
    return hold(display.get(), DefaultRootWindow(display.get()));
}
