/*
 * Program entry: runs the main window on the Linux platform until the event loop ends, and reports
 * any exception escaping construction or the loop as fatal, exiting with status 1.
 */
#include "client/shell/KiolanApplication.h"
#include "client/shell/Tlogiciel.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"

#include <exception>

int main(int argc, char **argv) {
    KiolanApplication app(argc, argv);
    platform::LinuxPlatform linux_platform;
    platform::Platform &platform = linux_platform.platform();
    app.set_messages(platform.messages);
    try {
        Tlogiciel window(platform);
        logiciel = &window;
        window.show();
        const int status = app.exec();
        // Cleared before the window is destroyed.
        logiciel = nullptr;
        return status;
    } catch (const std::exception &error) {
        report_fatal_error(*platform.messages, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report_fatal_error(*platform.messages, QString());
    }
    return 1;
}
