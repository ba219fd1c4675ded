/*
 * Drives self-registration between the login screen and the form. Signals from LoginScreen and
 * RegistrationScreen reach open, choose_plan, validate and back_to_login. Each database task goes
 * to one of two ScreenWork runners: a lambda that runs against the worker's Database, and a
 * callback that takes its answer back to the screens. opening_ reads the cities and plans.
 * form_work_ reads a plan's details and stores the registration. show_waiting is the progress
 * callback of both runners, and plans_offered_, set when the form opens, later tells the
 * validation whether a plan must be chosen.
 */
#include "client/registration/Registration.h"

#include "client/database/Database.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/login/LoginScreen.h"
#include "client/plans/PlanCatalogue.h"
#include "client/plans/PlanStatuses.h"
#include "client/registration/RegistrationQueries.h"
#include "client/registration/RegistrationScreen.h"
#include "client/registration/RegistrationValidation.h"
#include "client/workstation/WorkstationState.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"

#include <QDate>

#include <utility>
#include <variant>

namespace {

// Shown by show_form when the plan list could not be read, whatever the failed statement was.
constexpr const char *database_unreachable = "Il n'y a pas de connexion à la base de données";

// The plans the espace offers today, with the statuses of today: none listed
// when it does not use plans; failed when a statement failed.
LookUp<QStringList> offered_plans(Database &db, const QString &nom_espace, const QDate &today) {
    // The statuses are refreshed before the plans are read, so that the plans listed are the ones
    // valid today; the error text comes from the refresh's own statement.
    if (!refresh_plan_statuses(db, today))
        return LookUp<QStringList>::failed(db.last_error());
    // A none here means the espace uses no plans; the found empty list it becomes makes show_form
    // hide the plan section.
    const LookUp<std::int32_t> id_espace = check_plans_activated(db, nom_espace);
    if (id_espace.is_failed())
        return LookUp<QStringList>::failed(id_espace.failure());
    if (id_espace.is_none())
        return LookUp<QStringList>::found({});
    return read_offered_plan_names(db, id_espace.value());
}

} // namespace

// Only the opening's progress also marks the login screen as waiting, because the opening is
// started from the login screen while the form is not yet shown.
Registration::Registration(Parts parts, QObject *parent)
    : QObject(parent), parts_(parts), opening_(parts_.worker, parts_.epoch,
                                               [this] {
                                                   parts_.login_screen.set_waiting(opening_.pending());
                                                   show_waiting();
                                               }),
      form_work_(parts_.worker, parts_.epoch, [this] { show_waiting(); }) {
    // The form's buttons and plan box reach the database only through these four slots.
    connect(&parts_.login_screen, &LoginScreen::registration_requested, this, &Registration::open);
    connect(&parts_.screen, &RegistrationScreen::validate_requested, this, &Registration::validate);
    connect(&parts_.screen, &RegistrationScreen::return_requested, this, &Registration::back_to_login);
    connect(&parts_.screen, &RegistrationScreen::plan_chosen, this, &Registration::choose_plan);
}

void Registration::open() {
    // A second "Inscription" pressed while the lists are still being read is ignored, so the form
    // is opened only once.
    if (opening_.pending())
        return;
    // The espace name and today's date are copied on the GUI thread into the worker lambda, so the
    // worker never reads parts_.
    opening_.run(
        this,
        [nom_espace = parts_.state.identity().nom_espace,
         today = parts_.platform.clock->now().date()](Database &db) {
            // In this order: the cities first.
            QStringList cities = read_city_names(db);
            return Lists{std::move(cities), offered_plans(db, nom_espace, today)};
        },
        [this](const Lists &lists) { show_form(lists); });
}

// An empty plan list and an espace without plans both set plans_offered_ to false, so either way
// the form asks for no plan.
void Registration::show_form(const Lists &lists) {
    // Without the plans the form could not tell whether one is to be chosen.
    if (lists.plans.is_failed()) {
        parts_.platform.messages->show_message(database_unreachable);
        return;
    }
    plans_offered_ = !lists.plans.value().isEmpty();
    parts_.screen.open(lists.cities, lists.plans.value(), plans_offered_);
    // The login fields are emptied only once the form is really shown; on a failure the visitor
    // stays on a login screen that keeps what was typed.
    parts_.login_screen.clear_fields();
    parts_.modes.enter(Mode::registration);
}

void Registration::back_to_login() {
    // The mode returns first, so the login screen is already back when both screens are emptied.
    parts_.modes.return_to_login();
    parts_.login_screen.clear_fields();
    parts_.screen.clear_form();
}

void Registration::choose_plan(const QString &nom_forfait) {
    // The plan name is captured twice: once for the query, once to label the grid row when the
    // details come back.
    form_work_.run(
        this, [nom_forfait](Database &db) { return read_plan_details(db, nom_forfait); },
        [this, nom_forfait](const PlanDetails &details) { parts_.screen.show_plan(nom_forfait, details); });
}

void Registration::validate() {
    // The plan id is read from the grid: not before the chosen plan is in it.
    if (pending())
        return;
    // Everything validate does past the pending check runs inside the window's run_guarded.
    parts_.window.run_guarded([this] { check_and_store(); });
}

void Registration::check_and_store() {
    // plans_offered_ is the value of the last opening, so the validation asks for a plan exactly
    // when the form showed the plan section.
    const RegistrationValidation validation(parts_.screen.form(), plans_offered_);
    // Only the first missing field is shown; the form stays open for the visitor to fill it.
    if (const std::optional<QString> gap = validation.first_gap()) {
        parts_.platform.messages->show_message(*gap);
        return;
    }
    // Fields that are present can still be refused when their values are converted: then the
    // variant holds the message to show, not a row.
    std::variant<RegistrationRow, QString> values = validation.values();
    if (const QString *message = std::get_if<QString>(&values)) {
        parts_.platform.messages->show_message(*message);
        return;
    }
    RegistrationRow row = std::get<RegistrationRow>(std::move(values));
    // The espace and the computer come from the workstation identity, never from the form.
    row.nom_espace = parts_.state.identity().nom_espace;
    row.id_computer = parts_.state.identity().id_computer;
    form_work_.run(
        this,
        [validation, row = std::move(row), now = parts_.platform.clock->now()](Database &db) {
            return validation.store(db, row, now);
        },
        [this](const RegistrationStore &store) { apply(store); });
}

void Registration::apply(const RegistrationStore &store) {
    // The other-city fields are emptied before the messages appear, so the form behind the message
    // boxes already shows them empty.
    if (store.other_city_fields_emptied)
        parts_.screen.empty_other_city_fields();
    for (const QString &message : store.messages)
        parts_.platform.messages->show_message(message);
    // Only a stored registration leaves the form; otherwise the visitor's entries stay for
    // correction.
    if (store.stored)
        back_to_login();
}

void Registration::show_waiting() {
    // The window is busy while either runner works, but the form's buttons are disabled only for
    // the form's own work.
    parts_.window.set_busy(pending());
    parts_.screen.set_waiting(form_work_.pending());
}
