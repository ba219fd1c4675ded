// The waiting screen's ticks: the update check on the first tick, a hand-over
// to the updater when the server offers another version, and the end of the
// waiting screen once the database answers, at the latest on tick 15.
#include "client/shell/Tlogiciel.h"

#include "client/update/UpdaterFile.h"

#include "platform/Downloader.h"
#include "platform/Platform.h"
#include "platform/ProgramStarter.h"
#include "platform/ValueFile.h"

#include <QFile>
#include <QProgressBar>
#include <QTimer>

namespace {

constexpr int last_tick = 15;
constexpr const char *downloaded_description = "updates/update.txt";

} // namespace

void Tlogiciel::check_for_update() {
    state.update_available = 0;
    // Versions stay bytes: they must differ exactly when the files' bytes differ.
    const auto hand_over = platform::read_value_file_bytes(updater_file_name, "[updater]", 8);
    if (hand_over &&
        platform_.downloader->download(QString::fromUtf8(hand_over->at(7).left(498)), downloaded_description,
                                       platform_.settings.download_timeout)) {
        const QByteArray local_version = hand_over->at(5).left(49);
        const auto description = platform::read_value_file_bytes(downloaded_description, "[update]", 4);
        QFile::remove(downloaded_description);
        if (description) {
            const QByteArray offered_version = description->at(2).left(49);
            state.update_available = local_version != offered_version ? 1 : 0;
        }
    }
    state.update_check_done = 1;
}

void Tlogiciel::Timer7Timer() {
    ProgressBar1->setValue(++state.update_ticks);
    if (state.update_ticks >= last_tick) {
        state.update_ticks = 0;
        Timer7->stop();
        start_up_sequence();
    } else if (state.update_check_done == 0) {
        check_for_update();
    } else if (state.update_available == 1) {
        skip_to_last_tick();
        platform_.programs->start(client_app_dir() + "relevo", client_app_dir());
    } else if (state.update_ticks % 2 == 0) {
        if (state.acces_bdd.connect() == 0)
            skip_to_last_tick();
        state.acces_bdd.disconnect();
    }
}

void Tlogiciel::skip_to_last_tick() {
    state.update_ticks = last_tick - 1;
    ProgressBar1->setValue(state.update_ticks);
}
