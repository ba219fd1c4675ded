#include "client/update/UpdateCheck.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/WaitingScreen.h"
#include "client/update/UpdaterFileWriter.h"
#include "formats/ComparedVersion.h"
#include "formats/UpdateDescription.h"
#include "formats/UpdaterFile.h"
#include "platform/CommandWorker.h"
#include "platform/Downloader.h"
#include "platform/Platform.h"
#include "platform/ProgramStarter.h"

#include <QDir>
#include <QFile>

namespace {

constexpr const char *downloaded_description = "updates/update.txt";

// Whether the update server offers a version other than the running
// client's; when it does, the hand-over file is written for relevo, once,
// before relevo starts: true only when it was. Versions stay bytes: they must
// differ exactly when relevo finds them different.
bool hand_over_offered_update(platform::Downloader &downloader, int timeout, const UpdaterFile &hand_over) {
    if (downloader.download(hand_over.update_txt_url, downloaded_description, timeout,
                            update_description_max_bytes) != platform::DownloadResult::saved)
        return false;
    const auto description = read_update_description(downloaded_description);
    QFile::remove(downloaded_description);
    return description && compared_version(hand_over.application_version) != description->version &&
           save_updater_file(hand_over);
}

} // namespace

UpdateCheck::UpdateCheck(const platform::Platform &platform, DatabaseWorker &worker, const StateEpoch &epoch,
                         platform::CommandWorker &commands, WaitingScreen &screen, QObject *parent)
    : Duty("Timer7", 1000, parent), platform_(platform), worker_(worker), epoch_(epoch), commands_(commands),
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
        [&downloader = *platform_.downloader, timeout = platform_.settings.download_timeout,
         app_dir = client_app_dir(), update_server = platform_.settings.update_server] {
            return hand_over_offered_update(downloader, timeout,
                                            client_hand_over(client_version(), app_dir, update_server));
        },
        [this, asked_at = epoch_.token()](bool offered) {
            pending_ = false;
            if (!epoch_.is_current(asked_at))
                return;
            update_available_ = offered;
            update_check_done_ = true;
        });
}

void UpdateCheck::probe_database() {
    pending_ = true;
    worker_.run(this, ::database_answers, [this, asked_at = epoch_.token()](const Outcome<bool> &connected) {
        pending_ = false;
        // The start-up that ends the waiting screen came meanwhile.
        if (epoch_.is_current(asked_at) && connected.ok() && connected.value())
            skip_to_last_tick();
    });
}

void UpdateCheck::skip_to_last_tick() {
    update_ticks_ = WaitingScreen::last_tick - 1;
    screen_.set_progress(update_ticks_);
}
