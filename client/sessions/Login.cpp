/*
 * Handles a login from the login screen. log_in() marks the screen busy and runs the check on the
 * database worker, which also claims the state epoch and then opens a staff reservation or
 * computes a visitor's credit. The reply clears the busy state and drops answers superseded by a
 * workshop or pick-up. apply() turns the result into a refusal message or an accepted session. The
 * accepted path depends on whether the staff-only screen is shown.
 */
#include "client/sessions/Login.h"

#include "client/database/DatabaseWorker.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionStart.h"
#include "client/setup/SetupScreen.h"
#include "client/shell/DesktopLock.h"
#include "client/shell/Duty.h"
#include "client/shell/KioskWindow.h"
#include "client/shell/LoginScreen.h"
#include "client/shell/StartUp.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"

namespace {

constexpr const char *staff_hint = "Kiolan Animateur";

} // namespace

Login::Login(Parts parts, QObject *parent) : QObject(parent), parts_(parts) {
    connect(&parts_.login_screen, &LoginScreen::login_requested, this, &Login::log_in);
}

void Login::log_in(const QString &login, const QString &password) {
    // Sent twice, or after a workshop or a picked-up session took the workstation.
    if (pending_ || !parts_.login_screen.isVisible())
        return;
    // Set together here and undone together in the reply, whatever its outcome.
    pending_ = true;
    parts_.window.set_busy(true);
    parts_.login_screen.set_waiting(true);
    const StartUp &start_up = parts_.start_up;
    const QDateTime now = parts_.platform.clock->now();
    const StateEpoch::Token token = parts_.epoch.token();
    // Every input is copied into the capture on this thread, the password only as its hash, so the
    // worker never reads start_up or the screen.
    parts_.worker.run(
        this,
        [login, hash = password_hash(password), id_computer = start_up.identity().id_computer,
         nom_espace = start_up.identity().nom_espace, setup_required = start_up.setup_required(),
         staff_only = start_up.staff_only_login(), now, epoch = parts_.epoch, token](Database &db) {
            Answer answer;
            answer.check = check_login(db, login, hash, id_computer, setup_required);
            if (answer.check.login_result != LoginResult::accepted)
                return answer;
            // A pick-up that ran first has the workstation: no row is opened.
            answer.claimed = epoch.claim(token);
            if (!answer.claimed) {
                answer.superseded = true;
                return answer;
            }
            // A staff row is opened only when setup is not required; a visitor's credit is
            // computed only off the staff-only screen; for other kinds both stay empty.
            const std::uint32_t kind = answer.check.status_user;
            if (account_kind::is_staff(kind) && !setup_required)
                answer.staff_id_resa =
                    open_reservation(db, id_computer, answer.check.id_user, Session::staff_duree_resa, now);
            else if (kind == account_kind::visitor && !staff_only)
                answer.credit = compute_credit(db, answer.check.id_user, nom_espace, now.date());
            return answer;
        },
        [this, token](const Outcome<Answer> &answer) {
            pending_ = false;
            parts_.window.set_busy(false);
            parts_.login_screen.set_waiting(false);
            // A workshop or a session picked up meanwhile has the workstation.
            if (!answer.ok() || answer->superseded ||
                !parts_.epoch.is_current(answer->claimed.value_or(token)))
                return;
            apply(answer.value());
        });
}

void Login::apply(const Answer &answer) {
    switch (answer.check.login_result) {
    case LoginResult::accepted:
        if (parts_.start_up.staff_only_login())
            accept_on_staff_only_screen(answer);
        else
            accept_on_visitor_screen(answer);
        break;
    case LoginResult::already_connected:
        refuse("Vous êtes déjà connecté sur un poste");
        break;
    case LoginResult::occupied:
        refuse("Le poste est déjà occupé");
        break;
    case LoginResult::unknown:
        refuse("Identifiant ou mot de passe incorrect");
        break;
    }
}

// Only staff pass here; the screen leaves staff-only mode before the setup screen or the staff
// session opens.
void Login::accept_on_staff_only_screen(const Answer &answer) {
    if (!account_kind::is_staff(answer.check.status_user)) {
        refuse("pas d'autorisation pour se connecter sur ce poste");
        return;
    }
    take_account(answer.check);
    parts_.start_up.leave_staff_only_login();
    parts_.login_screen.clear_fields();
    if (parts_.start_up.setup_required())
        open_setup_screen();
    else
        start_staff_session(answer);
}

void Login::accept_on_visitor_screen(const Answer &answer) {
    const std::uint32_t kind = answer.check.status_user;
    // The reservation poll stops before the credit is checked.
    if (account_kind::is_staff(kind) || kind == account_kind::visitor)
        parts_.reservation_poll.stop();
    if (account_kind::is_staff(kind)) {
        take_account(answer.check);
        parts_.window.set_form_style_normal();
        // Staff get the real desktop: the lock stops and the shell is started if it is not
        // running.
        parts_.desktop_lock.stop();
        parts_.desktop_lock.ensure_shell_running();
        parts_.session.staff_session_open = true;
        parts_.login_screen.clear_fields();
        start_staff_session(answer);
    } else if (kind == account_kind::visitor) {
        take_account(answer.check);
        // The worker filled the credit for a visitor because the staff-only screen was off when
        // the request was sent.
        start_visitor_session(*answer.credit);
    } else if (kind == account_kind::locked_visitor) {
        refuse("Compte vérouillé");
    }
    // Any other kind of account: nothing at all happens.
}

void Login::open_setup_screen() {
    parts_.window.set_window_mode(WindowMode::staff);
    parts_.window.setWindowTitle("Kiolan - Paramétrage");
    parts_.window.show_screen(&parts_.setup_screen);
    emit setup_screen_opened();
}

// id_resa changes only when the worker opened a staff row; otherwise it keeps its previous value.
void Login::start_staff_session(const Answer &answer) {
    Session &s = parts_.session;
    s.duree_resa = Session::staff_duree_resa;
    if (answer.staff_id_resa)
        s.id_resa = *answer.staff_id_resa;
    parts_.hand_over.withdraw(staff_hint, true);
}

void Login::start_visitor_session(const TimeCredit &credit) {
    Session &s = parts_.session;
    s.credit_minutes = credit.credit_minutes;
    s.unlimited_credit = credit.unlimited_credit;
    // Zero minutes are refused unless the credit is unlimited.
    if (s.credit_minutes == 0 && !s.unlimited_credit) {
        refuse("Crédit temps épuisé");
        return;
    }
    // Emptied first: emptying puts the focus in the login field, and the
    // survey that follows takes it for its first purpose.
    parts_.login_screen.clear_fields();
    // The survey page comes first when the settings ask for it; otherwise the session starts at
    // once.
    if (parts_.start_up.settings().page_renseignement_logiciel)
        parts_.session_start.show_survey();
    else
        parts_.session_start.start_session();
}

// The fields are emptied after each refusal, so the next attempt starts blank.
void Login::refuse(const QString &message) {
    parts_.platform.messages->show_message(message);
    parts_.login_screen.clear_fields();
}

void Login::take_account(const LoginCheck &check) {
    Session &s = parts_.session;
    s.id_user = check.id_user;
    s.nom_user = check.nom_user;
    s.prenom_user = check.prenom_user;
    s.status_user = check.status_user;
}
