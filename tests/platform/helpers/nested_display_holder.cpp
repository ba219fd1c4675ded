// Starts the visitor's nested display as the client does, says its name and
// its cookie (hexadecimal) on standard output and waits to be ended: a stand-in for a client that dies
// during a session.
#include "platform/NestedDisplay.h"

#include <QDir>

#include <cstdio>
#include <unistd.h>

int main() {
    platform::XephyrDisplay nested(QDir::currentPath());
    const auto access = nested.start();
    if (!access)
        return 1;
    std::printf("%s %s\n", access->name.toLatin1().constData(), access->cookie.toHex().constData());
    std::fflush(stdout);
    for (;;)
        ::pause();
}
