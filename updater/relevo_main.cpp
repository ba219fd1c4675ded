#include "formats/UpdaterFile.h"
#include "updater/UpdateRun.h"
#include "updater/UpdateWindow.h"
#include "widgets/LinuxPlatform.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

// The updater: started by the client, with the client's folder as its working
// folder and no arguments, when the update server offers another version.
int main(int argc, char **argv) {
    // The client's hand-over is taken before anything else: it is for this run only.
    const std::optional<UpdaterFile> handed_over = take_updater_file();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Update");
    // The run ends the program; its window is hidden while it prepares.
    QApplication::setQuitOnLastWindowClosed(false);
    widgets::LinuxPlatform linux_platform;
    const platform::Platform &platform = linux_platform.platform();
    for (const QString &problem : platform.settings.problems)
        std::fprintf(stderr, "relevo: %s\n", problem.toLocal8Bit().constData());
    UpdateWindow window;
    UpdateRun run(platform, window);
    QObject::connect(&run, &UpdateRun::finished, &app, [] { QApplication::quit(); });
    QTimer::singleShot(0, &run, [&run, &handed_over] { run.start(handed_over); });
    return QApplication::exec();
}
