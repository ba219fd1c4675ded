#include "client/app/KiolanApplication.h"
#include "client/app/Kiosk.h"
#include "client/frame/KioskWindow.h"
#include "platform/MessageBoxes.h"
#include "speech/SystemSpeech.h"
#include "widgets/LinuxPlatform.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv) {
    KiolanApplication app(argc, argv);
    // The program ends through the window's close policy only: a message box
    // closed while the window is in the tray is not the last window closing.
    KiolanApplication::setQuitOnLastWindowClosed(false);
    widgets::LinuxPlatform linux_platform;
    platform::Platform &platform = linux_platform.platform();
    // Speech-dispatcher and the sound server are reached from threads of their own.
    speech::SystemSpeech speech;
    platform.speech = &speech;
    app.set_messages(platform.messages);
    for (const QString &problem : platform.settings.problems)
        std::fprintf(stderr, "kiolan: %s\n", problem.toLocal8Bit().constData());
    try {
        Kiosk kiosk(platform);
        kiosk.window().show();
        return app.exec();
    } catch (const std::exception &error) {
        report_fatal_error(*platform.messages, QString::fromUtf8(error.what()));
    } catch (...) {
        report_fatal_error(*platform.messages, QString());
    }
    return 1;
}
