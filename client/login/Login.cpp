/*
 * Turns a login typed on the login screen into one of four outcomes: a refusal message, the set-up
 * screen, a staff session or a visitor session. log_in blocks a second attempt, marks the window
 * and the screen busy, and hands the database work to the worker. That work runs check_login,
 * then, for an accepted account, a claim on the state epoch with a token taken before the run,
 * then either a staff reservation row or the visitor's credit. The reply clears the busy state,
 * drops any answer whose epoch has moved on, settles the claim, and lets apply choose the path by
 * account kind and by which login screen is shown. Every refusal goes through refuse.
 */
#include "client/login/Login.h"

#include "client/database/DatabaseWorker.h"
#include "client/frame/Duty.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/login/LoginScreen.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/SessionKeeper.h"
#include "client/sessions/SessionStart.h"
#include "client/workstation/DesktopLock.h"
#include "client/workstation/WorkstationState.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"

namespace {

// A database that could not answer says nothing of the login or the password.
constexpr const char *database_unreachable = "Il n'y a pas de connexion à la base de données";
constexpr const char *already_connected_text = "Vous êtes déjà connecté sur un poste";

} // namespace

Login::Login(Parts parts, QObject *parent) : QObject(parent), parts_(parts) {
    connect(&parts_.login_screen, &LoginScreen::login_requested, this, &Login::log_in);
}

void Login::log_in(const QString &login, const QString &password) {
    // Sent twice, or after a workshop or a picked-up session took the workstation.
    if (pending_ || !parts_.modes.login_offered() || !parts_.login_screen.isVisible())
        return;
    // Set before the worker runs and cleared only in the reply, so a second request made meanwhile
    // stops at the guard above.
    pending_ = true;
    parts_.window.set_busy(true);
    parts_.login_screen.set_waiting(true);
    const WorkstationState &state = parts_.state;
    const QDateTime now = parts_.platform.clock->now();
    // Taken here, before the run, so that the worker claims against the epoch as it stood when the
    // attempt began.
    const StateEpoch::Token token = parts_.epoch.token();
    // The lambda copies the identity and flags read now, so the worker uses the state as it was at
    // the request and not later changes. Only the epoch is shared, by reference.
    parts_.worker.run(
        this,
        [login, hash = password_hash(password), id_computer = state.identity().id_computer,
         nom_espace = state.identity().nom_espace, setup_required = state.setup_required(),
         staff_only = state.staff_only_login(), now, &epoch = parts_.epoch, token](Database &db) {
            Answer answer;
            answer.check = check_login(db, login, hash, id_computer, setup_required);
            // A refusal comes back with no claim, no credit and no row.
            if (!std::holds_alternative<SessionAccount>(answer.check))
                return answer;
            // A pick-up that ran first has the workstation: no row is opened.
            answer.claimed = epoch.claim(token, StateEpoch::Claimant::login);
            if (!answer.claimed) {
                answer.superseded = true;
                return answer;
            }
            const SessionAccount &account = answer.account();
            // On the set-up path a staff account opens no row, and staff_id_resa stays empty.
            // Locked visitors and any other kind get neither a row nor a credit.
            if (is_staff(account.status_user) && !setup_required)
                answer.staff_id_resa =
                    open_reservation(db, id_computer, account.id_user, Session::staff_duree_resa, now)
                        .id_resa;
            else if (account.status_user == AccountKind::visitor && !staff_only)
                answer.credit = compute_credit(db, account.id_user, nom_espace, now.date());
            return answer;
        },
        [this, token](const Outcome<Answer> &answer) {
            // Cleared first, on every outcome, so the screen is usable again even when the answer
            // is dropped below.
            pending_ = false;
            parts_.window.set_busy(false);
            parts_.login_screen.set_waiting(false);
            if (!answer.ok()) {
                // The worker failed: the claim made for this token is let go, and nothing is shown
                // or applied.
                parts_.epoch.release(token, StateEpoch::Claimant::login);
                return;
            }
            // A workshop or a session picked up meanwhile has the workstation.
            if (answer->superseded || !parts_.epoch.is_current(answer->claimed.value_or(token)))
                return;
            // Whether or not the login leads to a session, the claim is done with.
            if (answer->claimed)
                parts_.epoch.settle(*answer->claimed);
            apply(answer.value());
        });
}

void Login::apply(const Answer &answer) {
    // staff_only_login is read at reply time to choose the screen's rules.
    if (std::holds_alternative<SessionAccount>(answer.check)) {
        if (parts_.state.staff_only_login())
            accept_on_staff_only_screen(answer);
        else
            accept_on_visitor_screen(answer);
        return;
    }
    // Each refusal maps to its own message. Both already_connected and unreachable reuse texts
    // shared with other paths.
    switch (std::get<LoginRefusal>(answer.check)) {
    case LoginRefusal::already_connected:
        refuse(already_connected_text);
        break;
    case LoginRefusal::occupied:
        refuse("Le poste est déjà occupé");
        break;
    case LoginRefusal::unknown:
        refuse("Identifiant ou mot de passe incorrect");
        break;
    case LoginRefusal::unreachable:
        refuse(database_unreachable);
        break;
    }
}

void Login::accept_on_staff_only_screen(const Answer &answer) {
    // On the staff-only screen, only staff accounts pass. Visitors of any kind are refused here.
    if (!is_staff(answer.account().status_user)) {
        refuse("pas d'autorisation pour se connecter sur ce poste");
        return;
    }
    take_account(answer.account());
    // The account is taken before the signal, and the fields are emptied before the set-up screen
    // or the staff session begins.
    emit staff_only_login_left();
    parts_.login_screen.clear_fields();
    if (parts_.state.setup_required())
        emit setup_requested();
    else
        start_staff_session(answer);
}

void Login::accept_on_visitor_screen(const Answer &answer) {
    // A credit that could not be computed grants nothing, unlimited time least of all.
    if (answer.credit && answer.credit->is_failed()) {
        refuse(database_unreachable);
        return;
    }
    const AccountKind kind = answer.account().status_user;
    // The reservation poll stops only for accounts that go on to a session. A locked visitor
    // leaves it running.
    if (is_staff(kind) || kind == AccountKind::visitor)
        parts_.reservation_poll.stop();
    if (is_staff(kind)) {
        take_account(answer.account());
        parts_.window.set_form_style_normal();
        // The desktop lock stops, and the shell is made to run, before the staff session begins.
        parts_.desktop_lock.stop();
        parts_.desktop_lock.ensure_shell_running();
        parts_.login_screen.clear_fields();
        start_staff_session(answer);
    } else if (kind == AccountKind::visitor) {
        take_account(answer.account());
        start_visitor_session(answer.credit->value());
    } else if (kind == AccountKind::locked_visitor) {
        refuse("Compte verrouillé");
    }
    // Any other kind of account: nothing at all happens.
}

void Login::start_staff_session(const Answer &answer) {
    // The row id may be empty when none was opened by the worker.
    parts_.keeper.begin_staff(answer.staff_id_resa);
    parts_.hand_over.withdraw(Mode::staff_session, true);
}

void Login::start_visitor_session(const TimeCredit &credit) {
    // grant_credit decides whether any time is left. When it reports none, the visitor is refused
    // and nothing starts.
    if (!parts_.keeper.grant_credit(credit)) {
        refuse("Crédit temps épuisé");
        return;
    }
    // Emptied first: emptying puts the focus in the login field, and the
    // survey that follows takes it for its first purpose.
    parts_.login_screen.clear_fields();
    if (parts_.state.settings().page_renseignement_logiciel)
        parts_.session_start.show_survey();
    else
        parts_.session_start.start_session();
}

void Login::show_login_again() {
    // ModeKeeper may refuse the return, and then the screen is left as it is.
    if (!parts_.modes.return_to_login())
        return;
    parts_.login_screen.set_registration_visible(parts_.state.settings().page_inscription_logiciel);
    parts_.login_screen.clear_fields();
}

void Login::refuse_account_in_use() {
    // The message follows the attempt to return, and it is shown even when ModeKeeper refused that
    // return.
    show_login_again();
    refuse(already_connected_text);
}

void Login::refuse(const QString &message) {
    // The message box comes first, then the fields are emptied.
    parts_.platform.messages->show_message(message);
    parts_.login_screen.clear_fields();
}

void Login::take_account(const SessionAccount &account) {
    parts_.keeper.take_account(account);
}
