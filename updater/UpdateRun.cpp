/*
 * Drives one update as a chain of callbacks. Each step shows its position and status on the window
 * and waits pause_ms_ through a single-shot timer. It then either continues directly or hands slow
 * work to background_, whose second function receives the result. Results cross from the
 * background through shared_ptr holders or captured copies, never through members written by the
 * background work. The stopper's none_left signal joins the chain twice, before the backup and
 * before the restart, with restarting_ telling the two apart. Every path ends in finish_update,
 * which emits finished.
 */
#include "updater/UpdateRun.h"

#include "formats/UpdateDescription.h"
#include "platform/Downloader.h"
#include "platform/Platform.h"
#include "platform/ProgramStarter.h"
#include "platform/ScreenInfo.h"
#include "updater/ArchiveExtraction.h"
#include "updater/ArchiveSignature.h"
#include "updater/ClientFolder.h"
#include "updater/RemovalList.h"
#include "updater/UpdateWindow.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
// A signature is 64 bytes; anything much longer is not one.
constexpr qint64 max_signature_bytes = 4096;

// The signed archive and its signature, downloaded; the reason when either
// could not be had or they do not match.
QString fetch_signed_archive(platform::Downloader &downloader, const UpdateOffer &offer,
                             const platform::LocalSettings &settings, const QString &archive,
                             const QString &signature) {
    // Checked first, so nothing is downloaded when the signature could not be verified anyway.
    if (settings.update_public_key.isEmpty())
        return "Aucune clé de vérification des mises à jour n'est configurée";
    const int timeout = settings.archive_download_timeout;
    // The archive limit comes from the settings in MiB; 50 gives 52428800 bytes.
    switch (downloader.download(offer.archive_url, archive, timeout, settings.archive_max_mib * mebibyte)) {
    case platform::DownloadResult::saved:
        break;
    case platform::DownloadResult::too_large:
        return QString("Archive de plus de %1 Mio refusée").arg(settings.archive_max_mib);
    case platform::DownloadResult::failed:
        return "Archive introuvable sur le serveur";
    }
    // Any result other than saved, too_large included, is reported as a missing signature.
    if (downloader.download(offer.signature_url, signature, timeout, max_signature_bytes) !=
        platform::DownloadResult::saved)
        return "Signature de l'archive introuvable sur le serveur";
    if (!signature_matches(archive, signature, settings.update_public_key))
        return "Signature de l'archive invalide";
    return {};
}

// What the extraction step found: the names to remove, or what stops the update.
struct Extracted {
    // The removal list's names; left empty when extraction or the list failed.
    QStringList removed_names;
    // Status text for the failed step: download_error up to the removal list, update_impossible
    // from the target check on.
    QString status;
    // Empty when the update may go on.
    QString reason;
};

Extracted extract_and_check(const QString &archive, const QString &extract_dir, const QString &app_dir) {
    Extracted found;
    found.status = UpdateRun::download_error;
    if (!QDir().mkpath(extract_dir))
        found.reason = QString("Décompression impossible dans %1").arg(extract_dir);
    else
        found.reason = extract_update_archive(archive, extract_dir);
    // The archive is removed whether extraction worked or not; only the extracted files are needed
    // after this.
    QFile::remove(archive);
    if (!found.reason.isEmpty())
        return found;
    const RemovalList list = read_removal_list(extract_dir);
    found.reason = list.problem;
    if (!found.reason.isEmpty())
        return found;
    // A problem found from here on is about the client's folder rather than the download, hence
    // the other status.
    found.status = UpdateRun::update_impossible;
    found.reason = check_update_targets(app_dir, extract_dir, list.names);
    found.removed_names = list.names;
    return found;
}

void log_reason(const QString &reason) {
    std::fprintf(stderr, "relevo: %s\n", reason.toLocal8Bit().constData());
}

} // namespace

// work_dir_ is declared before extract_dir_, so it exists when work_file builds the extraction
// path.
UpdateRun::UpdateRun(const platform::Platform &platform, UpdateWindow &window, int pause_ms, QObject *parent)
    : QObject(parent), platform_(platform), window_(window), pause_ms_(pause_ms),
      work_dir_(QDir::tempPath() + "/relevo-XXXXXX"), extract_dir_(work_file("majtemp") + '/'),
      client_stopper_(*platform.processes) {
    // none_left drives both the step after stopping and the restart; client_stopped tells them
    // apart by restarting_.
    connect(&client_stopper_, &ClientStopper::none_left, this, &UpdateRun::client_stopped);
}

void UpdateRun::start() {
    start(take_updater_file());
}

void UpdateRun::start(const std::optional<UpdaterFile> &handed_over) {
    if (!handed_over)
        return end_without_update(QString("Aucune mise à jour demandée : %1 absent ou illisible dans %2")
                                      .arg(updater_file_name, QDir::currentPath()));
    // Without the temporary folder there is nowhere to download to, so the run ends before any
    // download.
    if (!work_dir_.isValid())
        return end_without_update(
            QString("Dossier de travail impossible à créer dans %1").arg(QDir::tempPath()));
    updater_file_ = *handed_over;
    fetch_update_description();
}

void UpdateRun::fetch_update_description() {
    // Shared holders carry the results from the background function to the completion function,
    // which reads them afterwards.
    auto found = std::make_shared<std::optional<UpdateOffer>>();
    auto downloaded = std::make_shared<bool>(false);
    background_.run(
        [found, downloaded, &downloader = *platform_.downloader, url = updater_file_.update_txt_url,
         file = work_file("update.txt"), timeout = platform_.settings.download_timeout] {
            *downloaded = downloader.download(url, file, timeout, update_description_max_bytes) ==
                          platform::DownloadResult::saved;
            if (*downloaded)
                *found = read_update_offer(file, url);
            // The downloaded description is removed whether it could be read or not.
            QFile::remove(file);
        },
        [this, found, downloaded] {
            const QString url = updater_file_.update_txt_url;
            if (!*downloaded)
                return end_without_update(
                    QString("Description de la mise à jour impossible à télécharger : %1").arg(url));
            if (!*found)
                return end_without_update(QString("Description de la mise à jour invalide : %1").arg(url));
            // Only an exact byte match of the versions counts as installed; any other offer, an
            // older one included, goes ahead.
            if ((*found)->offered_version == updater_file_.application_version)
                return end_without_update(QString("Version %1 déjà installée : rien à mettre à jour")
                                              .arg(QString::fromUtf8(updater_file_.application_version)));
            offer_ = **found;
            prepare_update_screen();
        });
}

void UpdateRun::prepare_update_screen() {
    const QSize screen = platform_.screen->primary_size();
    window_.setPalette(platform_.look.palette(window_.palette()));
    window_.prepare_update_screen(screen,
                                  widgets::ScreenScale::for_screen(screen, platform_.settings.display_scale,
                                                                   platform_.look.text_factor()));
    window_.show();
    show_step_then(1, "Ouverture de l'application", [this] { check_client_folder(); });
}

void UpdateRun::check_client_folder() {
    // The :: prefix calls the free function of the same name, not this member.
    const QString problem = ::check_client_folder(updater_file_.app_dir, updater_file_.downloads_folder);
    if (!problem.isEmpty())
        return refuse_update(update_impossible, problem);
    download_update_archive();
}

void UpdateRun::download_update_archive() {
    step_in_background(
        2, "Téléchargement de la mise à jour",
        [&downloader = *platform_.downloader, offer = offer_, settings = platform_.settings,
         archive = work_file("Kiolan_maj.zip"), signature = work_file("Kiolan_maj.zip.sig")] {
            return fetch_signed_archive(downloader, offer, settings, archive, signature);
        },
        [this](const QString &problem) {
            if (!problem.isEmpty())
                return refuse_update(download_error, problem);
            show_step_then(3, "Fin du téléchargement", [this] { extract_update_archive(); });
        });
}

void UpdateRun::extract_update_archive() {
    show_step_then(4, "Décompression du dossier de mise à jour", [this] {
        auto found = std::make_shared<Extracted>();
        background_.run(
            [found, archive = work_file("Kiolan_maj.zip"), extract_dir = extract_dir_,
             app_dir = updater_file_.app_dir] { *found = extract_and_check(archive, extract_dir, app_dir); },
            [this, found] {
                if (!found->reason.isEmpty())
                    return refuse_update(found->status, found->reason);
                removed_names_ = found->removed_names;
                // Position 5 is shown without its own status text; the stopper then scans each
                // second, and none_left leads to client_stopped.
                window_.show_position(5);
                after_pause([this] { client_stopper_.begin(updater_file_.app_dir); });
            });
    });
}

void UpdateRun::client_stopped() {
    // The second stop, during the restart, goes straight to starting the client instead of to the
    // backup.
    if (restarting_)
        return client_may_start();
    window_.show_position(6);
    after_pause([this] { backup_replaced_files(); });
}

void UpdateRun::backup_replaced_files() {
    step_in_background(
        7, "Sauvegarde de la précédente version en cours ...",
        [app_dir = updater_file_.app_dir, extract_dir = extract_dir_, names = removed_names_,
         backup = backup_dir()] { return ::backup_replaced_files(app_dir, extract_dir, names, backup); },
        [this](const QString &problem) {
            if (!problem.isEmpty())
                return give_back_previous_version(problem);
            show_step_then(8, "Sauvegarde réussie", [this] { install_update_files(); });
        });
}

void UpdateRun::install_update_files() {
    step_in_background(
        9, "Mise à jour en cours ...",
        [extract_dir = extract_dir_, app_dir = updater_file_.app_dir] {
            return ::install_update_files(extract_dir, app_dir);
        },
        [this](const QString &problem) {
            if (!problem.isEmpty())
                return give_back_previous_version(problem);
            show_step_then(10, "Mise à jour réussie", [this] { remove_backup(); });
        });
}

void UpdateRun::give_back_previous_version(const QString &reason) {
    const QString shown = reason + " ; la version précédente est remise en place";
    window_.show_reason(shown);
    log_reason(shown);
    // A failed restore is only logged; either way, the run then removes the backup and restarts
    // the client.
    background_.run(
        [backup = backup_dir(), app_dir = updater_file_.app_dir] {
            if (const QString problem = restore_backup(backup, app_dir); !problem.isEmpty())
                log_reason(problem);
        },
        [this] { remove_backup(); });
}

void UpdateRun::remove_backup() {
    show_step_then(11, "Suppression sauvegarde ...", [this] {
        background_.run(
            [backup = backup_dir(), extract_dir = extract_dir_] {
                // Both the backup and the extraction folder go, whether the update was installed
                // or given back.
                remove_tree(backup);
                remove_tree(extract_dir);
            },
            [this] { restart_client(); });
    });
}

void UpdateRun::restart_client() {
    show_step_then(12, "Relance de Kiolan ...", [this] {
        // A client started meanwhile is stopped as before, until none is left.
        restarting_ = true;
        // With no client running, it starts at once; otherwise the timer scans until none is left.
        if (client_stopper_.stop_running_client(updater_file_.app_dir) > 0)
            return client_stopper_.begin(updater_file_.app_dir);
        client_may_start();
    });
}

void UpdateRun::client_may_start() {
    window_.set_normal_style();
    window_.allow_close();
    finish_update(Finish::start_client);
}

void UpdateRun::finish_update(Finish mode) {
    show_step_then(13, "Fermeture de l'application de mise à jour ...", [this, mode] {
        window_.allow_close();
        const bool start = mode == Finish::start_client;
        if (start)
            // Back in the folder it was started in, the updater's own: the client's
            // working folder, with its configuration files.
            platform_.programs->start(updater_file_.app_dir + ClientStopper::client_executable_name,
                                      QDir::currentPath());
        // client_started is true exactly when the client's start was requested here, whatever that
        // start then did.
        emit finished(start);
    });
}

void UpdateRun::end_without_update(const QString &reason) {
    // The window is not shown yet: the reason goes to the log, and stays on the window for whoever looks.
    window_.show_reason(reason);
    log_reason(reason);
    finish_update(Finish::end_only);
}

void UpdateRun::refuse_update(const QString &status, const QString &reason) {
    window_.show_reason(reason);
    log_reason(reason);
    // A refusal shows position 12 with the failing step's status before the closing step.
    show_step_then(12, status, [this] { finish_update(Finish::end_only); });
}

void UpdateRun::step_in_background(int position, const QString &status, std::function<QString()> work,
                                   std::function<void(const QString &problem)> next) {
    // work and next are moved into the step's closure; problem is shared between the background
    // function and the one that hands it to next.
    show_step_then(position, status, [this, work = std::move(work), next = std::move(next)] {
        auto problem = std::make_shared<QString>();
        background_.run([problem, work] { *problem = work(); }, [problem, next] { next(*problem); });
    });
}

void UpdateRun::show_step_then(int position, const QString &status, std::function<void()> next) {
    window_.show_step(position, status);
    after_pause(std::move(next));
}

void UpdateRun::after_pause(std::function<void()> next) {
    // The timer is bound to this, so a pending step is dropped if the run is destroyed first.
    QTimer::singleShot(pause_ms_, this, std::move(next));
}

QString UpdateRun::work_file(const QString &name) const {
    return work_dir_.filePath(name);
}

QString UpdateRun::backup_dir() const {
    // The backup folder sits directly under the downloads folder, so the path relies on
    // downloads_folder ending with "/".
    return updater_file_.downloads_folder + "oldkiolan/";
}
