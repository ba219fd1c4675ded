#pragma once

#include "formats/UpdaterFile.h"
#include "updater/BackgroundWork.h"
#include "updater/ClientStopper.h"
#include "updater/UpdateOffer.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class UpdateWindow;

namespace platform {
struct Platform;
}

// One run of the updater, from the hand-over file to its end: the preparation
// (hand-over file, update description, versions), then the archive downloaded,
// its signature checked and extracted, the client stopped, the replaced files
// saved, the new ones installed, the saved ones removed and the client started
// again. Each step shows its position and status text, then pauses; the slow
// work runs in the background. Until the client is stopped, any problem ends
// the run and leaves the client as it was; afterwards a failed copy puts the
// saved files back. The downloads and the extraction go to a fresh private
// temporary folder, removed at the end.
class UpdateRun : public QObject {
    Q_OBJECT

public:
    static constexpr int step_pause_ms = 1000;
    static constexpr const char *download_error = "Erreur de téléchargement";
    static constexpr const char *update_impossible = "Mise à jour impossible";

    // The run works in the client's folder, its working folder: the hand-over
    // file is read there. pause_ms is the pause after each step.
    UpdateRun(const platform::Platform &platform, UpdateWindow &window, int pause_ms = step_pause_ms,
              QObject *parent = nullptr);

    // The preparation chain from the hand-over the client gave (nothing: none,
    // or not one to read); the rest follows by itself.
    void start(const std::optional<UpdaterFile> &handed_over);
    // The same, taking the hand-over file of the working folder first.
    void start();

    ClientStopper &client_stopper() { return client_stopper_; }
    BackgroundWork &background() { return background_; }
    // The private folder the archive is extracted into.
    QString extraction_folder() const { return extract_dir_; }

signals:
    // The run is over: the updater may end. client_started tells whether the
    // client was started again.
    void finished(bool client_started);

private:
    enum class Finish { end_only, start_client };

    void fetch_update_description();
    void prepare_update_screen();
    void check_client_folder();
    void download_update_archive();
    void extract_update_archive();
    void client_stopped();
    void backup_replaced_files();
    void install_update_files();
    void give_back_previous_version(const QString &reason);
    void remove_backup();
    void restart_client();
    void client_may_start();
    void finish_update(Finish mode);

    // Ends the run before the client was touched, showing why.
    void refuse_update(const QString &status, const QString &reason);
    // Ends the run before anything was offered to install, saying why.
    void end_without_update(const QString &reason);
    // Shows a step, pauses, runs work in the background and gives next the
    // problem it found (empty when none).
    void step_in_background(int position, const QString &status, std::function<QString()> work,
                            std::function<void(const QString &problem)> next);
    // Shows a step, pauses, then goes on with next.
    void show_step_then(int position, const QString &status, std::function<void()> next);
    void after_pause(std::function<void()> next);
    QString work_file(const QString &name) const;
    QString backup_dir() const;

    const platform::Platform &platform_;
    UpdateWindow &window_;
    const int pause_ms_;
    QTemporaryDir work_dir_;
    QString extract_dir_;
    BackgroundWork background_;
    ClientStopper client_stopper_;
    UpdaterFile updater_file_;
    UpdateOffer offer_;
    QStringList removed_names_;
    bool restarting_ = false;
};
