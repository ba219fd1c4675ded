#include "client/startup/StartUp.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/login/LoginScreen.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/SessionKeeper.h"
#include "client/setup/SetupScreen.h"
#include "client/startup/StartUpQueries.h"
#include "client/workstation/VisitorCleanup.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/PowerSaving.h"
#include "platform/ScreenInfo.h"

#include <QClipboard>
#include <QGuiApplication>

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Whatever the client's screens put in the clipboard or the selection (a
// login name selected in its field) is not left for the next person to paste.
// Only what the client holds is cleared.
void clear_selections() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
}

// The look-ups of one start-up, or the error that ended them, and the closes
// of reservation rows still to write.
struct Attempt {
    std::optional<StartUpFindings> found;
    QString error;
    std::vector<JournalEntry> unjournaled;
    // A close could not be written, even on a new connection: the row may
    // still be open in the database, so no login comes back over it.
    bool closes_left = false;
    // The journal as read after the replay.
    PendingCharges charges;
};

// Whether the journal still holds a close after the replay, or cannot say.
PendingCharges read_pending_charges(const ChargeJournal &journal) {
    std::optional<std::vector<JournalEntry>> kept;
    {
        const std::lock_guard lock(charge_journal_mutex());
        kept = journal.read();
    }
    return {kept.has_value(), kept && kept->empty()};
}

} // namespace

StartUp::StartUp(Parts parts, QObject *parent) : QObject(parent), parts_(std::move(parts)) {
    connect(&parts_.visitor_cleanup, &VisitorCleanup::workstation_clean, this, &StartUp::start_up_sequence);
}

void StartUp::start_up_sequence() {
    parts_.platform.power->set_low_power_active(false);
    parts_.platform.power->set_power_off_active(false);
    reset();
    parts_.login_screen.hide_buttons();
    parts_.modes.enter(Mode::identifying);

    pending_ = true;
    const StateEpoch::Token attempt = parts_.epoch.advance();
    const platform::Network &network = *parts_.platform.network;
    parts_.worker.run(
        this,
        [&network, replay = parts_.charges.take_replay(),
         identity = parts_.state.identity()](Database &db) mutable {
            Attempt attempt;
            ReplayLeft left = replay.run(db);
            attempt.closes_left = !left.empty();
            attempt.unjournaled = std::move(left.unjournaled);
            if (attempt.closes_left)
                return attempt;
            attempt.charges = read_pending_charges(replay.journal);
            try {
                attempt.found = look_up_workstation(db, network, identity);
            } catch (const std::exception &error) {
                attempt.error = QString::fromUtf8(error.what());
            }
            return attempt;
        },
        [this, attempt](const Outcome<Attempt> &outcome) {
            // Those still to write come before any close kept since.
            if (outcome.ok())
                parts_.charges.give_back(outcome->unjournaled);
            // A later start-up has taken over.
            if (!parts_.epoch.is_current(attempt))
                return;
            pending_ = false;
            charges_found_ = outcome.ok() ? outcome->charges : PendingCharges();
            if (!outcome.ok() || outcome->closes_left)
                enter_setup_path(true);
            else if (outcome->found)
                apply(*outcome->found);
            else
                fail(outcome->error);
            emit finished();
        });
}

void StartUp::end_session_then_start_up() {
    parts_.epoch.advance();
    // The login comes back once nothing of the visitor's is left.
    parts_.visitor_cleanup.clean_up();
}

void StartUp::take_login_down() {
    if (!parts_.modes.login_offered())
        return;
    // A login answered meanwhile finds the state changed and does nothing.
    parts_.epoch.advance();
    parts_.visitor_cleanup.clean_up();
}

void StartUp::reopen_setup_screen() {
    parts_.modes.enter(Mode::setup);
    parts_.state.open_setup_window();
    parts_.state.put_up_login(true);
}

void StartUp::reset() {
    parts_.state.start_over();
    parts_.keeper.start_over();
    parts_.setup_screen.form().reset();
    parts_.login_screen.set_power_menu_allowed(false);
}

void StartUp::apply(const StartUpFindings &found) {
    last_error_.clear();
    parts_.state.identify(found.identity, found.setup_required);
    if (found.name_found)
        parts_.login_screen.set_workstation_name(found.identity.nom_poste);
    if (found.settings_read) {
        parts_.state.read_settings(found.settings);
        parts_.login_screen.set_power_menu_allowed(found.settings.config_menu_logiciel);
        parts_.login_screen.set_registration_visible(found.settings.page_inscription_logiciel);
        parts_.login_screen.set_espace_name(found.identity.nom_espace);
    }
    if (found.setup_required) {
        enter_setup_path(found.db_unreachable);
        return;
    }
    if (found.identity.usage_computer != Usage::visitor && found.identity.usage_computer != Usage::staff)
        return; // Any other usage leaves no screen up.
    // Never over what the last person may have left: the clean-up first.
    std::optional<CleanHandOver> hand_over = parts_.visitor_cleanup.hand_over(charges_found_);
    if (!hand_over)
        return;
    if (found.identity.usage_computer == Usage::visitor)
        show_visitor_login(std::move(*hand_over), found.message.text, found.message.message_present);
    else
        show_staff_login(std::move(*hand_over));
}

void StartUp::fail(const QString &error) {
    // The retry starts the sequence again every few seconds: a data error that
    // stays is shown once, not at every retry.
    if (error != last_error_)
        parts_.platform.messages->show_error(error);
    last_error_ = error;
    enter_setup_path(true);
}

void StartUp::enter_setup_path(bool db_unreachable) {
    parts_.state.take_setup_path(db_unreachable);
    if (db_unreachable) {
        parts_.modes.enter(Mode::setup_offline);
        parts_.state.open_setup_window();
        emit setup_screen_opened();
    } else if (std::optional<CleanHandOver> hand_over = parts_.visitor_cleanup.hand_over(charges_found_)) {
        show_setup_login(std::move(*hand_over));
    }
}

void StartUp::show_setup_login(CleanHandOver hand_over) {
    parts_.state.open_setup_window();
    parts_.state.put_up_login(true);
    clear_selections();
    parts_.modes.offer_login(Mode::setup_login, std::move(hand_over));
    parts_.login_screen.show_staff_only(parts_.window.height());
}

void StartUp::show_staff_login(CleanHandOver hand_over) {
    parts_.window.set_form_style_normal();
    parts_.state.put_up_login(true);
    clear_selections();
    parts_.modes.offer_login(Mode::staff_login, std::move(hand_over));
    parts_.login_screen.show_staff_only(parts_.window.height());
}

void StartUp::show_visitor_login(CleanHandOver hand_over, const QString &message, bool message_present) {
    parts_.state.put_up_login(false);
    clear_selections();
    parts_.modes.offer_login(Mode::visitor_login, std::move(hand_over));
    parts_.login_screen.show_for_visitors(parts_.platform.screen->primary_size(), parts_.window.height(),
                                          parts_.state.settings().page_inscription_logiciel);
    parts_.login_screen.set_space_message(message, message_present);
}
