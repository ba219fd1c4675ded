#include "client/update/UpdateCheck.h"

#include "client/database/DatabaseWorker.h"
#include "client/frame/WaitingScreen.h"
#include "client/update/UpdaterFile.h"
#include "platform/CommandWorker.h"
#include "platform/Downloader.h"
#include "platform/Platform.h"
#include "platform/ProgramStarter.h"
#include "platform/ValueFile.h"

#include <QDir>
#include <QFile>

namespace {

constexpr const char *downloaded_description = "updates/update.txt";

// Whether the update server offers a version other than the hand-over file's.
// Versions stay bytes: they must differ exactly when the files' bytes differ.
bool update_offered(platform::Downloader &downloader, int timeout) {
    const auto hand_over = platform::read_value_file_bytes(updater_file_name, "[updater]", 8);
    if (!hand_over ||
        downloader.download(QString::fromUtf8(hand_over->at(7).left(498)), downloaded_description, timeout,
                            platform::update_description_max_bytes) != platform::DownloadResult::saved)
        return false;
    const QByteArray local_version = hand_over->at(5).left(49);
    const auto description = platform::read_value_file_bytes(downloaded_description, "[update]", 4);
    QFile::remove(downloaded_description);
    return description && local_version != description->at(2).left(49);
}

} // namespace

UpdateCheck::UpdateCheck(const platform::Platform &platform, DatabaseWorker &worker,
                         platform::CommandWorker &commands, WaitingScreen &screen, QObject *parent)
    : Duty("Timer7", 1000, parent), platform_(platform), worker_(worker), commands_(commands),
      screen_(screen) {}

void UpdateCheck::begin() {
    update_ticks_ = 0;
    update_available_ = false;
    update_check_done_ = false;
    start();
}

void UpdateCheck::tick() {
    screen_.set_progress(++update_ticks_);
    if (update_ticks_ >= WaitingScreen::last_tick) {
        update_ticks_ = 0;
        stop();
        emit waiting_over();
    } else if (pending_) {
        return;
    } else if (!update_check_done_) {
        check_for_update();
    } else if (update_available_) {
        skip_to_last_tick();
        // In the client's working folder, which holds the hand-over file: on a
        // packaged workstation it is not the programs' folder.
        platform_.programs->start(client_app_dir() + "relevo", QDir::currentPath());
    } else if (update_ticks_ % 2 == 0) {
        probe_database();
    }
}

void UpdateCheck::check_for_update() {
    pending_ = true;
    update_available_ = false;
    commands_.run(
        this,
        [&downloader = *platform_.downloader, timeout = platform_.settings.download_timeout] {
            return update_offered(downloader, timeout);
        },
        [this](bool offered) {
            pending_ = false;
            update_available_ = offered;
            update_check_done_ = true;
        });
}

void UpdateCheck::probe_database() {
    pending_ = true;
    worker_.run(this, ::database_answers, [this](const Outcome<bool> &connected) {
        pending_ = false;
        if (is_running() && connected.ok() && connected.value())
            skip_to_last_tick();
    });
}

void UpdateCheck::skip_to_last_tick() {
    update_ticks_ = WaitingScreen::last_tick - 1;
    screen_.set_progress(update_ticks_);
}
